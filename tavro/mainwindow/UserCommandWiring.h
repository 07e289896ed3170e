#pragma once

#include "ConfigurationProgram.h"
#include "DestinationMenu.h"
#include "UserCommandSender.h"

#include <QList>
#include <QObject>

#include <memory>

class BusDevicesWindows;
class MainCommands;
class MainStelvaneHost;
class QAction;
class QDockWidget;
class QMainWindow;
class QMenu;
class QPushButton;
class QToolButton;
class QWidget;
class RoutingPanel;
class StartSteps;
struct MainSettings;
class TavroApp;
class UserButtons;

// The main window's user commands: the strip of user command buttons on the
// right (pages, captions, the button dialog on a right click), the Command
// Builder, the stress test, the routing panel at the top and the start of
// the configuration program. The logic is tavro/usercommands'; this object
// builds the widgets, registers the menu commands and answers the start
// steps for them. The main window owns it (not as a child).
class UserCommandWiring : public QObject, public UserCommandSenderHost, public ConfigurationProgram
{
public:
    UserCommandWiring(TavroApp &app, QMainWindow &window, MainCommands &commands,
                      BusDevicesWindows &busWindows);
    ~UserCommandWiring() override;

    // The start steps it takes part in.
    void addStartSteps(StartSteps &steps);
    void loadUserCommandList();
    // `count` is the highest button index ("numUserButtons" - 1).
    void createUserButtons(qint16 count);
    void showToolWindows(const MainSettings &settings);
    void loadUserButtons();
    void showRouterPanel(bool busMode);
    void loadStelvaneSettings();
    void reloadToolbarChoices();
    void unloadToolWindows();
    void saveUserCommandList();

    // The strip: cmdShortCut(0 .. n-1) and the paging buttons.
    QWidget *userButtonStrip() const;
    QPushButton *cmdShortCut(int index) const;
    int userButtonCount() const { return int(m_buttonWidgets.size()); }
    QToolButton *cmdPrevButtons() const { return m_prev; }
    QToolButton *cmdMoreButtons() const { return m_more; }
    const UserButtons *userButtons() const { return m_buttons.get(); }
    void layoutUserButtons();
    // "Show user buttons".
    void toggleUserButtons();
    // The strip, its paging buttons and the stress-test item follow
    // "ShowShortCuts".
    void applyUserButtonsVisibility();
    // A right click on a button: the button dialog, modal.
    void editUserButton(int index);
    UserCommandSender &sender() { return m_sender; }

    // "Command Builder...", modal.
    void showCommandBuilder();

    // The routing panel, built on first use: it is hidden at start, so the
    // program builds it after the start's connection unless something shows
    // or asks for it before.
    RoutingPanel *routerPanel();
    // MDIForm1.switchRouterPanel.
    void switchRouterPanel(bool on);
    // "Show &Routing Panel" clicked (its tick already flipped).
    void showRouterPanelClicked();
    bool routerPanelChecked() const;
    // MDIForm1.switchOffRouting: unticks "activate routing".
    void switchOffRouting();
    QMenu *routerPanelPopup() const { return m_routerPopup; }

    // ConfigurationProgram: MDIForm1.startStelvane, found at start, and its
    // "not found" message.
    bool stelvaneAvailable() const override;
    // From the configuration program's start until its way back has ended
    // (a second start waits for it).
    bool stelvaneRunning() const { return m_stelvaneRunning; }
    // The configuration program runs, or its way back has asked for an
    // activation and Qt has not yet told that the keyboard came to a window
    // of ours: nothing else asks for the main window's activation meanwhile.
    bool stelvaneHoldsTheKeyboard() const { return m_stelvaneRunning || m_wayBackActivating; }
    void startStelvane() override;
    bool showConfigToolMissing() override;
    MainStelvaneHost &stelvaneHost() { return *m_stelvaneHost; }
    // The command line of the last start (as the trace shows it).
    QString lastStelvaneCommandLine() const { return m_lastStelvaneCommandLine; }

    // UserCommandSenderHost
    bool busMode() const override;
    void clearAck() override;
    void sendAsciiCommand(const QString &text) override;
    void startUhr() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyAnimateRouting();
    void buildStrip();
    void buildRouterPopup();
    void registerCommands();
    void addUserButton(int index);
    void showButton(int index);
    QAction *action(const char *name) const;

    TavroApp &m_app;
    QMainWindow &m_window;
    MainCommands &m_commands;
    UserCommandSender m_sender;
    std::unique_ptr<UserButtons> m_buttons;
    QDockWidget *m_stripDock = nullptr;
    QWidget *m_strip = nullptr;
    QList<QPushButton *> m_buttonWidgets;
    QToolButton *m_prev = nullptr;
    QToolButton *m_more = nullptr;
    QDockWidget *m_routerDock = nullptr;
    RoutingPanel *m_routerPanel = nullptr;
    // The address list as the start read it, for a panel built later.
    QList<RouterAddressList::Entry> m_routerAddresses;
    QMenu *m_routerPopup = nullptr;
    std::unique_ptr<MainStelvaneHost> m_stelvaneHost;
    bool m_stelvaneRunning = false;
    bool m_wayBackActivating = false;
    QMetaObject::Connection m_wayBackWatch;
    QString m_lastStelvaneCommandLine;
};
