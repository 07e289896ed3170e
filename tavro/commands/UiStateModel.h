#pragma once

#include "ToolbarModel.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <initializer_list>

// What the enabling rules read. Each value is owned elsewhere (connection,
// version reply, start switches, settings); the window copies them in
// before it runs a rule procedure.
struct UiInputs
{
    bool busMode = true;
    bool open = false; // the connection state's open flag
    qint32 deviceType = 0;
    qint32 deviceSubType = 0;
    qint32 firmwareVersion = 0;
    bool stelvaneAvailable = false;
    bool fftAllowed = false;
    bool bEnableDowserWindow = false;
    bool useComportNames = true;
    bool showToolbarLogo = true; // [Options] "ShowToolbarLogo", read by initMenus
};

// One menu item or toolbar button as the rules leave it.
struct ItemState
{
    bool enabled = true;
    bool visible = true;
    bool checked = false;
    bool operator==(const ItemState &) const = default;
};

// Side effects of the rules on things that are not menu items: the reader
// status panel, the concentrator object, the toolbar and the window layout.
// The window implements them.
class UiStateEffects
{
public:
    virtual ~UiStateEffects() = default;
    virtual void clearReaderStatus() = 0;
    virtual void layoutMainWindow() = 0;
    virtual void setConcentratorFirmware(qint32 firmwareVersion) = 0;
    // The toolbar settings and states were applied to the model; the window
    // mirrors them (icons, captions, edge, shown or hidden, layout).
    virtual void toolbarApplied() = 0;
};

// The menu and toolbar enabling rules, headless. The states are written,
// not derived: each procedure writes a fixed list of properties in a fixed
// order onto the state the previous runs left, a later write winning over
// an earlier one, exactly as the window's menu controls would hold them.
// The window only copies the states onto its actions after each run.
//
// Items are named by their control names ("mnuVersion", "mnuButton(5)",
// "mnuAlignToolbar(2)"); toolbar buttons by their keys ("inventory").
class UiStateModel
{
public:
    static constexpr int ToolbarCommands = ToolbarModel::Commands;

    explicit UiStateModel(UiStateEffects *effects = nullptr);

    void setEffects(UiStateEffects *effects) { m_effects = effects; }
    UiInputs inputs;
    ToolbarModel toolbar;

    // The rule procedures.
    void initMenus();
    void applyModeDeviceMenus();
    void applyMenuVisibility();
    void applyStatusMenus(bool enabled);
    void applyDeviceRules(bool enabled);
    void updateUiState();

    // The toolbar procedures (they read `toolbar`'s settings).
    void applyToolbar();
    void refreshButtonMenu();

    // States as the rules left them; a name never written reads as a
    // fresh control (enabled, visible, not ticked).
    ItemState item(const QString &name) const;
    bool enabled(const QString &name) const { return item(name).enabled; }
    bool visible(const QString &name) const { return item(name).visible; }
    bool checked(const QString &name) const { return item(name).checked; }
    ItemState button(const QString &key) const;
    // Captions the rules set (empty: the builder's caption stays).
    QString caption(const QString &name) const { return m_captions.value(name); }
    // 1 to ToolbarCommands; other numbers read false.
    bool toolbarAllowed(int n) const;
    // The toolbar as a whole.
    bool toolbarVisible() const { return m_toolbarVisible; }
    bool captionsShown() const { return m_captionsShown; }
    bool largeIcons() const { return m_largeIcons; }
    int dockEdge() const { return m_dockEdge; }

    // Every item and button any procedure wrote so far.
    QStringList itemNames() const;
    QStringList buttonKeys() const;
    // For tests and traces: the names among itemNames() in that state.
    QSet<QString> enabledItems() const;
    QSet<QString> visibleItems() const;
    QSet<int> allowedCommands() const;

    // Writes (public for the window's own handlers, e.g. "noisemon" pressed).
    void setEnabled(const QString &name, bool on) { m_items[name].enabled = on; }
    void setVisible(const QString &name, bool on) { m_items[name].visible = on; }
    void setChecked(const QString &name, bool on) { m_items[name].checked = on; }
    void setButtonEnabled(const QString &key, bool on) { m_buttons[key].enabled = on; }
    void setButtonVisible(const QString &key, bool on) { m_buttons[key].visible = on; }
    void setButtonChecked(const QString &key, bool on) { m_buttons[key].checked = on; }

    // The list procedures of the rules.
    void allowToolbarButtons(std::initializer_list<int> numbers);
    void disallowToolbarButtons(std::initializer_list<int> numbers);
    void enableMenuItems(std::initializer_list<const char *> items);
    void disableMenuItems(std::initializer_list<const char *> items);

    static QString buttonItem(int n) { return QStringLiteral("mnuButton(%1)").arg(n); }

private:
    void setEnabledAll(std::initializer_list<const char *> items, bool on);
    void setVisibleAll(std::initializer_list<const char *> items, bool on);
    void setAllowed(int n, bool on);
    void applyDeviceRow(bool enabled);
    void applyToolbarButtons();

    UiStateEffects *m_effects;
    QHash<QString, ItemState> m_items;
    QHash<QString, ItemState> m_buttons;
    QHash<QString, QString> m_captions;
    std::array<bool, ToolbarCommands + 1> m_allowed{};
    bool m_toolbarVisible = false; // hidden until the toolbar is applied
    bool m_captionsShown = false;
    bool m_largeIcons = false;
    int m_dockEdge = ToolbarModel::AlignTop;
};
