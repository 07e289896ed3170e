#include "PortMenu.h"

#include "ComPortMap.h"
#include "KeyState.h"
#include "TavroApp.h"
#include "frmKelvoSettings.h"

#include <QMenu>

#include <algorithm>

PortMenu::PortMenu(TavroApp &app, QMenu *menu, QAction *usbItem, QWidget *dialogParent)
    : QObject(menu)
    , m_app(app)
    , m_menu(menu)
    , m_dialogParent(dialogParent)
    , m_usbItem(usbItem)
{
    // The COM entries go in front of this separator.
    m_comEnd = m_menu->insertSeparator(m_usbItem);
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
    // The TCP/UDP dialog is not built yet: the entry connects with the
    // stored settings, as the controller does without a dialog.
    connect(m_tcpItem, &QAction::triggered, this, [this] { connection().tcpUdpConnect(); });
    connect(m_usbItem, &QAction::triggered, this, [this] { connection().usbMenuClick(); });
    connect(m_disconnectItem, &QAction::triggered, this, [this] { connection().toggleComPort(); });
    connect(m_auxNone, &QAction::triggered, this, [this] { connection().closeAuxPort(); });
    connect(m_bccItem, &QAction::triggered, this, [this] { connection().mnuBccClick(); });
    connect(m_kelvoItem, &QAction::triggered, this, [this] { connection().mnuKelvoClick(); });
    connect(m_settingsItem, &QAction::triggered, this, &PortMenu::showBusSettings);
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
        connection().hidePortClosedImage();
        refreshPorts();
        applyState();
    });
    connect(&c, &MainConnection::portShown, this, &PortMenu::applyState);
    connect(&c, &MainConnection::menusChanged, this, &PortMenu::applyState);
    refreshPorts();
    applyState();
}

MainConnection &PortMenu::connection()
{
    return m_app.connection;
}

void PortMenu::refreshPorts()
{
    qDeleteAll(m_comItems);
    qDeleteAll(m_auxItems);
    m_comItems.clear();
    m_auxItems.clear();
    QList<int> numbers{1};
    for (const ComPortMap::Port &port : m_app.comPortMap.presentPorts())
        if (port.number > 1 && !numbers.contains(port.number))
            numbers.append(port.number);
    std::sort(numbers.begin(), numbers.end());
    for (int n : numbers) {
        const QString caption = QStringLiteral("COM&%1").arg(n);
        auto *com = new QAction(caption, m_menu);
        com->setObjectName(QStringLiteral("mnuPort%1").arg(n));
        com->setCheckable(true);
        com->setData(n);
        m_menu->insertAction(m_comEnd, com);
        connect(com, &QAction::triggered, this, [this, n] { connection().mnuPortClick(n); });
        m_comItems.append(com);
        auto *aux = m_auxMenu->addAction(caption);
        aux->setObjectName(QStringLiteral("mnuAuxPort%1").arg(n));
        aux->setCheckable(true);
        aux->setData(n);
        connect(aux, &QAction::triggered, this, [this, n] { connection().openAuxPort(n); });
        m_auxItems.append(aux);
    }
    applyState();
}

void PortMenu::applyState()
{
    const MainConnection &c = m_app.connection;
    const MainConnectionState &s = c.state;
    const bool comOpen = s.connectionOpen && s.connectionType == ConnectionSerial;
    for (QAction *com : std::as_const(m_comItems))
        com->setChecked(comOpen && com->data().toInt() == s.comportIndex);
    for (QAction *aux : std::as_const(m_auxItems)) {
        const int n = aux->data().toInt();
        aux->setChecked(n == s.auxComportIndex);
        // The port the main connection has open cannot serve as aux port.
        aux->setEnabled(!(comOpen && n == s.comportIndex));
    }
    m_auxNone->setChecked(s.auxComportIndex < 0);

    const MainConnection::PortLabel &label = c.portLabel();
    m_tcpItem->setChecked(label.tcpUdpChecked);
    m_disconnectSep->setVisible(label.disconnectVisible);
    m_disconnectItem->setVisible(label.disconnectVisible);
    m_disconnectItem->setText(label.disconnectCaption);

    const MainConnection::ModeMenus &modes = c.modeMenus();
    m_bccSep->setVisible(!s.busMode);
    m_bccItem->setVisible(!s.busMode);
    m_bccItem->setChecked(modes.bccChecked);
    m_kelvoItem->setVisible(modes.kelvoVisible);
    m_kelvoItem->setChecked(modes.kelvoChecked);
    m_settingsItem->setVisible(modes.settingsVisible);
}

void PortMenu::showBusSettings()
{
    connection().settingsClick(KeyState::isShiftDown());
    frmKelvoSettings dialog(connection(), m_app.iniFile, m_app.settings.busLink.highBaudrates,
                            m_dialogParent);
    dialog.exec();
    connection().showDst();
}
