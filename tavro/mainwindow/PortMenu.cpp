/*
 * Builds the port menu around an existing USB item and keeps it in step with the connection.
 * Clicks on the entries go mostly to MainConnection, while its signals and the opening of the menu
 * lead back to applyState(), which copies the current state into check marks, captions and
 * visibility. The COM and auxiliary entries are thrown away and made anew each time ComPortMenus
 * reports a built list; the other items live as long as the menu.
 */
#include "PortMenu.h"

#include "ComPortMap.h"
#include "KeyState.h"
#include "SerialPortProbe.h"
#include "TavroApp.h"
#include "frmKelvoSettings.h"
#include "frmPortCheck.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>

// The menu is the parent, so this object goes when the menu goes. usbItem must already be in the
// menu: Qt appends an action whose anchor it cannot find, and the order built here would be lost.
PortMenu::PortMenu(TavroApp &app, QMenu *menu, QAction *usbItem, QWidget *dialogParent)
    : QObject(menu)
    , m_app(app)
    , m_menu(menu)
    , m_dialogParent(dialogParent)
    , m_usbItem(usbItem)
{
    // The COM entries go in front of this separator.
    m_comEnd = m_menu->insertSeparator(m_usbItem);
    // Operators on Linux need the device path beside "COM7": it is each
    // entry's tooltip.
    m_menu->setToolTipsVisible(true);
    // Qt stacks override cursors, so each call with true needs one with false, or the wait cursor
    // stays. The function captures nothing and so stays valid after this menu is gone.
    m_app.comPortMenus.busyPointer = [](bool on) {
        if (on)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QGuiApplication::restoreOverrideCursor();
    };
    // Each insertion before the USB item lands below the earlier ones, so the order of these calls
    // is the order on screen. The items added from the disconnect separator on go to the end of
    // the menu instead.
    m_rescanItem = new QAction(QStringLiteral("Refresh serial port list"), m_menu);
    m_rescanItem->setObjectName(QStringLiteral("mnuRescanPorts"));
    m_menu->insertAction(m_usbItem, m_rescanItem);
    m_rescanSep = m_menu->insertSeparator(m_usbItem);
    m_searchItem = new QAction(QStringLiteral("Search for Serial Ports..."), m_menu);
    m_searchItem->setObjectName(QStringLiteral("mnuPortSearch"));
    m_menu->insertAction(m_usbItem, m_searchItem);
    m_searchSep = m_menu->insertSeparator(m_usbItem);
    m_tcpItem = new QAction(QStringLiteral("TCP/UDP..."), m_menu);
    m_tcpItem->setObjectName(QStringLiteral("mnuTcpConnect"));
    m_tcpItem->setCheckable(true);
    m_menu->insertAction(m_usbItem, m_tcpItem);
    m_menu->insertSeparator(m_usbItem);
    m_disconnectSep = m_menu->addSeparator();
    m_disconnectItem = m_menu->addAction(QStringLiteral("Disconnect"));
    m_disconnectItem->setObjectName(QStringLiteral("mnuDisconnect"));
    m_menu->addSeparator();
    m_auxMenu = m_menu->addMenu(QStringLiteral("Au&x Port"));
    m_auxMenu->setObjectName(QStringLiteral("mnuAuxPorts"));
    m_auxMenu->setToolTipsVisible(true);
    m_auxNone = m_auxMenu->addAction(QStringLiteral("&None"));
    m_auxNone->setObjectName(QStringLiteral("mnuCloseAuxPort"));
    m_auxNone->setCheckable(true);
    m_auxMenu->addSeparator();
    m_bccSep = m_menu->addSeparator();
    m_bccItem = m_menu->addAction(QStringLiteral("use &BCC"));
    m_bccItem->setObjectName(QStringLiteral("mnuBcc"));
    m_bccItem->setCheckable(true);
    m_menu->addSeparator();
    m_kelvoItem = m_menu->addAction(QStringLiteral("&Kelvo"));
    m_kelvoItem->setObjectName(QStringLiteral("mnuKelvo"));
    m_kelvoItem->setCheckable(true);
    m_settingsItem = m_menu->addAction(QStringLiteral("Settings..."));
    m_settingsItem->setObjectName(QStringLiteral("mnuBaudrates"));

    MainConnection &c = connection();
    m_app.tcpWindows.parent = m_dialogParent;
    connect(m_rescanItem, &QAction::triggered, &m_app.comPortMenus,
            &ComPortMenus::mnuRescanPortsClick);
    connect(m_searchItem, &QAction::triggered, this, &PortMenu::showPortSearch);
    connect(&m_app.comPortMenus, &ComPortMenus::menusBuilt, this, &PortMenu::refreshPorts);
    connect(m_tcpItem, &QAction::triggered, this, [this] { connection().tcpUdpConnect(); });
    connect(m_usbItem, &QAction::triggered, this, [this] { connection().usbMenuClick(); });
    connect(m_disconnectItem, &QAction::triggered, this, [this] { connection().toggleComPort(); });
    connect(m_auxNone, &QAction::triggered, this, [this] { connection().closeAuxPort(); });
    connect(m_bccItem, &QAction::triggered, this, [this] { connection().mnuBccClick(); });
    connect(m_kelvoItem, &QAction::triggered, this, [this] { connection().mnuKelvoClick(); });
    connect(m_settingsItem, &QAction::triggered, this, &PortMenu::showBusSettings);
    // The state is read again just before the menu appears, so a change that sent no signal still
    // shows correctly.
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
        connection().hidePortClosedImage();
        applyState();
    });
    connect(&c, &MainConnection::portShown, this, &PortMenu::applyState);
    connect(&c, &MainConnection::menusChanged, this, &PortMenu::applyState);
    // The port list may have been built before menusBuilt was connected, so the entries are filled
    // once here.
    refreshPorts();
    applyState();
}

MainConnection &PortMenu::connection()
{
    return m_app.connection;
}

PortMenu::~PortMenu()
{
    // The parent is cleared only while it is still the one set here, so a parent set by someone
    // else since then is kept.
    if (m_app.tcpWindows.parent == m_dialogParent)
        m_app.tcpWindows.parent = nullptr;
}

void PortMenu::refreshPorts()
{
    // Deleting a QAction also takes it out of its menu. qDeleteAll leaves the dangling pointers in
    // the lists, so both are cleared before anything reads them again.
    qDeleteAll(m_comItems);
    qDeleteAll(m_auxItems);
    m_comItems.clear();
    m_auxItems.clear();
    const ComPortMenus &menus = m_app.comPortMenus;
    // Makes one checkable entry. The name pattern takes the entry's index, not its COM number:
    // index 3 with "mnuPort%1" gives "mnuPort3".
    const auto entryAction = [](const ComPortMenus::MenuEntry &e, QMenu *owner,
                                const QString &name) {
        auto *action = new QAction(e.caption, owner);
        action->setObjectName(name.arg(e.index));
        action->setCheckable(true);
        action->setData(e.index);
        action->setToolTip(e.devicePath.isEmpty() ? e.caption : e.devicePath);
        return action;
    };
    // An entry without a port number (the kept first entry when no port is
    // listed) or beyond the menus' range does nothing: the open connection
    // stays.
    const auto inRange = [this](int n) { return n > 0 && n <= m_app.comPortMenus.maxComPort; };
    for (const ComPortMenus::MenuEntry &e : menus.mnuPort()) {
        QAction *com = entryAction(e, m_menu, QStringLiteral("mnuPort%1"));
        m_menu->insertAction(m_comEnd, com);
        // The number is captured by value, so a later click does not depend on the list entry,
        // which may have been rebuilt by then. With n = 0 the click only runs applyState(), which
        // is needed because Qt has already toggled the checkable entry and its mark must be put
        // back.
        const int n = menus.comNumberOf(e);
        connect(com, &QAction::triggered, this, [this, n, inRange] {
            if (inRange(n))
                connection().mnuPortClick(n);
            else
                applyState();
        });
        m_comItems.append(com);
    }
    for (const ComPortMenus::MenuEntry &e : menus.mnuAuxPort()) {
        QAction *aux = entryAction(e, m_auxMenu, QStringLiteral("mnuAuxPort%1"));
        m_auxMenu->addAction(aux);
        const int n = menus.comNumberOf(e);
        connect(aux, &QAction::triggered, this, [this, n, inRange] {
            if (inRange(n))
                connection().openAuxPort(n);
            else
                applyState();
        });
        m_auxItems.append(aux);
    }
    applyState();
}

void PortMenu::showPortSearch()
{
    ComPortMenus &menus = m_app.comPortMenus;
    // Declared before the dialog that uses it, so it is destroyed after the dialog.
    SerialPortProbe probe(&m_app.comPortMap);
    frmPortCheck dialog(
        m_app.iniFile, probe, menus.maxComPort,
        [&menus](int n) { return menus.portElement(n) != nullptr; }, m_dialogParent);
    // Must be set before exec(), which returns only once the dialog has closed.
    dialog.savedNotice = [this] {
        m_app.presenter(QStringLiteral("Changes will take effect at the next start of Tavro."),
                        QStringLiteral("Tavro"), MsgBox::Information);
    };
    dialog.exec();
}

// Copies state one way, from the connection and ComPortMenus to the menu items. setChecked() does
// not emit triggered, so updating a mark here never opens or closes a port.
void PortMenu::applyState()
{
    const MainConnection &c = m_app.connection;
    const MainConnectionState &s = c.state;
    ComPortMenus &menus = m_app.comPortMenus;
    // The check marks follow the bus control's port: in ASCII mode the plain
    // port holds the COM port and no entry is checked.
    MainConnection &mc = m_app.connection;
    // This has to come before the two loops, which copy the checked and enabled flags it works
    // out.
    menus.checkMnuComPort(s.comportIndex, mc.dcBus().transports().PortOpen(), s.auxComportIndex,
                          mc.auxBus().transports().PortOpen());
    // Actions and entries are paired by position. The loop stops at the shorter list, since this
    // can run while the two differ: with 4 actions and 3 entries only positions 0 to 2 are
    // touched.
    for (qsizetype i = 0; i < m_comItems.size() && i < menus.mnuPort().size(); ++i) {
        m_comItems[i]->setChecked(menus.mnuPort()[i].checked);
        m_comItems[i]->setEnabled(menus.mnuPort()[i].enabled);
    }
    for (qsizetype i = 0; i < m_auxItems.size() && i < menus.mnuAuxPort().size(); ++i) {
        m_auxItems[i]->setChecked(menus.mnuAuxPort()[i].checked);
        m_auxItems[i]->setEnabled(menus.mnuAuxPort()[i].enabled);
    }
    // A negative index means that no auxiliary port is chosen, so "None" carries the mark.
    m_auxNone->setChecked(s.auxComportIndex < 0);
    // Refresh and search exclude each other: with port names in use the list can be refreshed,
    // otherwise the search is offered. Each separator follows its item.
    m_rescanItem->setVisible(menus.useComportNames);
    m_rescanSep->setVisible(menus.useComportNames);
    m_searchItem->setVisible(!menus.useComportNames);
    m_searchSep->setVisible(!menus.useComportNames);

    const MainConnection::PortLabel &label = c.portLabel();
    m_tcpItem->setChecked(label.tcpUdpChecked);
    m_disconnectSep->setVisible(label.disconnectVisible);
    m_disconnectItem->setVisible(label.disconnectVisible);
    m_disconnectItem->setText(label.disconnectCaption);

    const MainConnection::ModeMenus &modes = c.modeMenus();
    // The BCC item and its separator show only outside bus mode.
    m_bccSep->setVisible(!s.busMode);
    m_bccItem->setVisible(!s.busMode);
    m_bccItem->setChecked(modes.bccChecked);
    m_kelvoItem->setVisible(modes.kelvoVisible);
    m_kelvoItem->setChecked(modes.kelvoChecked);
    m_settingsItem->setVisible(modes.settingsVisible);
}

void PortMenu::showBusSettings()
{
    // Shift is read at the click, before the dialog's own event loop runs and the key may be
    // released.
    connection().settingsClick(KeyState::isShiftDown());
    frmKelvoSettings dialog(connection(), m_app.iniFile, m_app.settings.busLink.highBaudrates,
                            m_dialogParent);
    dialog.exec();
    // Runs after the dialog closes, however it was closed, as the result of exec() is not looked
    // at.
    connection().showDst();
}
