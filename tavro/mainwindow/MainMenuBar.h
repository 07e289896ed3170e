#pragma once

#include <QHash>
#include <QKeySequence>
#include <QPointer>
#include <QString>

class CommandTable;
class QAction;
class QMainWindow;
class QMenu;
class UiStateModel;

// The main window's menu bar and popups, built once: every item is a QAction
// whose objectName is its control name ("mnuVersion", "mnuButton(5)"), so
// the enabling rules reach it by name. Choosing an item runs the command of
// that name in the CommandTable; an item whose command no part of the
// program has registered yet stays disabled and says so in its status tip.
class MainMenuBar
{
public:
    // Extends the window's existing "&File", "&Port" and "E&xtras" menus:
    // the log-file items go before "E&xit", the Reader to Help menus after
    // "&Port", and the extras menu leaves the menu bar to be the popup it is
    // meant to be (mnuPopUpExtras).
    MainMenuBar(QMainWindow &window, CommandTable &commands);

    QAction *action(const QString &name) const { return m_actions.value(name).data(); }
    QMenu *menu(const QString &name) const { return m_menus.value(name); }
    const QHash<QString, QPointer<QAction>> &actions() const { return m_actions; }

    // Copies the rules' states onto the actions: visible as the rules say,
    // enabled when the rules say so and the command exists, ticked where the
    // rules tick (the toolbar's View items). Captions the rules set replace
    // the built ones.
    void apply(const UiStateModel &model);
    // Re-reads which commands exist (after commands were registered or
    // removed).
    void refreshAvailability();
    // The rules' Enabled word for an item (true for items the rules do not
    // write).
    bool ruleEnabled(const QString &name) const { return m_ruleEnabled.value(name, true); }

    // Items whose tick the rules write.
    static bool ruleTicked(const QString &name);

private:
    QMenu *addMenu(QMenu *parent, const QString &name, const QString &caption);
    QAction *addItem(QMenu *menu, const QString &name, const QString &caption,
                     const QKeySequence &shortcut = {}, bool checkable = false);
    QAction *addSeparator(QMenu *menu, const QString &name = {});
    // An item the design names but never shows: hidden from the start, no
    // command behind it (the rules keep it hidden for every reader).
    QAction *addNeverShownItem(QMenu *menu, const QString &name, const QString &caption);
    void buildMenuBar(QMainWindow &window);
    void buildPopups(QMainWindow &window);
    void registerExisting(QMainWindow &window);
    void updateEnabled(const QString &name, QAction *action);

    CommandTable &m_commands;
    // Guarded: the Port menu rebuilds its COM entries, so an item another
    // part built may go away.
    QHash<QString, QPointer<QAction>> m_actions;
    QHash<QString, QMenu *> m_menus;
    QHash<QString, bool> m_ruleEnabled;
};
