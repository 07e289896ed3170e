#pragma once

#include "CommandTable.h"
#include "KeyCommands.h"
#include "MainWindowLayout.h"
#include "PopupModel.h"
#include "ReaderStatusWindowOption.h"
#include "ResizeDebounce.h"
#include "ShortcutKeys.h"
#include "ToolWindowHost.h"
#include "UiStateModel.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class LogFileCommands;
class MainKeyFilter;
class MainMenuBar;
class MainToolbar;
class QMainWindow;
class QMdiArea;
class QMenu;
class QWidget;
class ReaderStatusLine;
class TagDialogKeys;
class TavroApp;
class frmAbout;

// The main window's commands: the menu bar and popups (MainMenuBar), the
// toolbar (MainToolbar), the program-wide keys (ShortcutKeys behind an
// application key filter), the resize handling and the About box. The
// decisions are the headless models'; this object feeds them the program's
// state, runs them at their moments and copies their results onto the
// widgets.
//
// The subsystems' commands come in through `commands` (each registered under
// its menu item's or toolbar key's name), the tool windows through
// `setToolWindows` and the tag dialogs' keys through `setTagDialogKeys`. An
// item whose command is not registered stays disabled and says so.
class MainCommands : public QObject,
                     public UiStateEffects,
                     public LayoutView,
                     public KeyCommands,
                     public ReaderStatusWindowOption
{
    Q_OBJECT

public:
    MainCommands(TavroApp &app, QMainWindow &window, QMdiArea &mdiArea);
    ~MainCommands() override;

    CommandTable commands;
    UiStateModel &model() { return m_model; }
    MainMenuBar &menus() { return *m_menus; }
    MainToolbar &toolbar() { return *m_toolbar; }
    ShortcutKeys &keys() { return m_keys; }
    MainKeyFilter &keyFilter() { return *m_keyFilter; }
    MainWindowLayout &layout() { return m_layout; }

    // Start-up's hooks and the connection side's calls.
    void initMenus();
    void loadToolbarSettings();
    void applyToolbar();
    void updateUiState();
    void applyMenuVisibility();
    void showToolWindows();
    void arrangeWindows() override;
    // After a part registered its commands.
    void refreshAvailability();
    // While the window's parts are still being built and register their
    // commands one after another: refreshAvailability only notes that it is
    // due, and the last release runs it once.
    void holdAvailability();
    void releaseAvailability();

    // The command parts' windows and keys.
    void setToolWindows(ToolWindowHost *host);
    // The log file keys (the AutoLog's owner) and the keys that open the tag
    // dialogs (their wiring).
    // The AutoLog's owner; its popup items ("AutoLog", "Write to
    // Logfile...") are registered with it.
    void setLogCommands(LogFileCommands *log);
    void setTagDialogKeys(TagDialogKeys *keys) { m_tagDialogs = keys; }
    // The routing panel's keys ("R" and the focus of its address list); the
    // panel's part provides them.
    struct RoutingKeys
    {
        std::function<bool()> panelShown;
        std::function<void()> toggleRouting;
        std::function<bool()> addressListEnabled;
        std::function<void()> focusAddressList;
    };
    void setRoutingKeys(RoutingKeys keys) { m_routingKeys = std::move(keys); }
    // Edit Inifile and the caption's start sequence actions.
    std::function<void()> editIniFileAction;
    // timerNoise: the noise monitor window starts it with its period and
    // stops it; each tick asks a reader that reports noise for its status.
    QTimer &timerNoise() { return m_timerNoise; }
    // The status line "Clear All Windows" empties.
    void setStatusLine(ReaderStatusLine *line) { m_statusLine = line; }
    // The clock read by the Esc counter (tests step their own).
    void setClock(std::function<qint64()> clockMs) { m_clockMs = std::move(clockMs); }

    // mox.showAbout: the About box modal, unless it (or the splash) is open.
    void showAbout() override;
    frmAbout *aboutBox() const;
    // View > Monitor: ShowMonitor inverted, written and ticked; the monitor's
    // popup "Hide" comes here too.
    void toggleMonitorWindow();
    // MDIForm1.clearWindows.
    void clearWindows() override;
    // The window's resize event.
    void resized() { m_layout.resized(); }

    // Popups. `showPopUp` for the window named by popUpContext.
    void showPopUp(qint16 popUpContext, const QPoint &globalPos);
    void showViewPopUp(const QPoint &globalPos);
    void popUpExtras(const QPoint &globalPos);
    void showDstPopUp(const QPoint &globalPos);
    // Whether the current log file exists ("&Launch Logfile" follows it
    // when the extras popup opens); AutoLog provides it.
    std::function<bool()> logFileExists;

    // UiStateEffects
    void clearReaderStatus() override;
    void layoutMainWindow() override;
    void setConcentratorFirmware(qint32 firmwareVersion) override;
    void toolbarApplied() override;

    // LayoutView
    void savePlacement() override;
    void layoutToolbarLogo(bool recomputeHeight) override;

    // KeyCommands
    void popUpExtras() override;
    void openHelpFile() override;
    void toggleAutoLog() override;
    bool selectExistingLogFile() override;
    bool createNewLogFile() override;
    void repeatLastCommand() override;
    void writeDataWindowToLog() override;
    void editIniFile() override;
    void launchAutoLogFile() override;
    void toggleSound() override;
    bool connectionOpen() const override;
    void toggleComPort() override;
    bool readerConnectionOpen() const override;
    bool busMode() const override;
    void softTriggerOn() override;
    void softTriggerOff() override;
    void requestReaderStatus() override;
    void requestFreeChannels() override;
    void readConfiguration() override;
    void openReadWindowModal(int readCommand) override;
    void requestInventory() override;
    void requestVersion() override;
    void openWriteWindowModal() override;
    bool routerPanelShown() const override;
    void toggleRouting() override;
    bool routerAddressListEnabled() const override;
    void focusRouterAddressList() override;

    // The reader status window and its menu tick follow the option.
    void applyReaderStatusWindow();
    // ReaderStatusWindowOption: what the version reply does to the option
    // for a reader type (the window goes through the window registry).
    void readerStatusWindowOptionOff() override;
    void closeReaderStatusWindowWhenOff() override;

private:
    void readInputs();
    void registerCommands();
    void registerToolbarCommands();
    void registerDisplayOptions();
    void registerToolWindowCommands();
    void applyMonitorWindow();
    void toggleReaderStatusWindow();
    void bigCounterWindowShowOrHide();
    void applyPollingWindow();
    void tickOptionItems();
    void onViewMenuOpening();
    void onToolbarRightClick(const QPoint &pos);
    void writeOption(const char *section, const char *key, bool value);

    TavroApp &m_app;
    QMainWindow &m_window;
    QMdiArea &m_mdiArea;
    UiStateModel m_model;
    std::function<qint64()> m_clockMs;
    ShortcutKeys m_keys;
    QtDebounceTimer m_resizeTimer;
    MainWindowLayout m_layout;
    std::unique_ptr<MainMenuBar> m_menus;
    MainToolbar *m_toolbar;
    std::unique_ptr<MainKeyFilter> m_keyFilter;
    ToolWindowHost *m_toolWindows = nullptr;
    LogFileCommands *m_log = nullptr;
    TagDialogKeys *m_tagDialogs = nullptr;
    RoutingKeys m_routingKeys;
    ReaderStatusLine *m_statusLine = nullptr;
    QPointer<frmAbout> m_about;
    qint32 m_logoHeight = 0;
    int m_availabilityHolds = 0;
    bool m_availabilityDue = false;
    QTimer m_timerNoise;
};
