#pragma once

#include <QObject>

class MainConnection;
class QAction;
class QMenu;
class QWidget;
class TavroApp;

// The main window's "&Port" menu over the connection handling: the COM
// entries of the ports the machine has, "TCP/UDP...", "USB...",
// "Disconnect", the "Au&x Port" submenu, "use &BCC", "&Kelvo" and
// "Settings...". It only forwards the operator's choices and shows the
// check marks and captions the connection handling keeps.
class PortMenu : public QObject
{
    Q_OBJECT

public:
    // `usbItem` is the window's "USB..." entry, already in `menu`.
    PortMenu(TavroApp &app, QMenu *menu, QAction *usbItem, QWidget *dialogParent);

    QAction *mnuTcpConnect() const { return m_tcpItem; }
    QAction *mnuDisconnect() const { return m_disconnectItem; }
    QMenu *mnuAuxPorts() const { return m_auxMenu; }
    QAction *mnuBcc() const { return m_bccItem; }
    QAction *mnuKelvo() const { return m_kelvoItem; }
    QAction *mnuBaudrates() const { return m_settingsItem; }

    // The COM entries of both menus, from the ports present now.
    void refreshPorts();
    // Check marks, captions and visibility from the connection handling.
    void applyState();
    // "Settings...": the bus settings dialog, then the destination again.
    void showBusSettings();

private:
    MainConnection &connection();

    TavroApp &m_app;
    QMenu *m_menu;
    QWidget *m_dialogParent;
    QAction *m_comEnd = nullptr; // the separator after the COM entries
    QAction *m_tcpItem = nullptr;
    QAction *m_usbItem = nullptr;
    QAction *m_disconnectSep = nullptr;
    QAction *m_disconnectItem = nullptr;
    QMenu *m_auxMenu = nullptr;
    QAction *m_auxNone = nullptr;
    QAction *m_bccSep = nullptr;
    QAction *m_bccItem = nullptr;
    QAction *m_kelvoItem = nullptr;
    QAction *m_settingsItem = nullptr;
    QList<QAction *> m_comItems;
    QList<QAction *> m_auxItems;
};
