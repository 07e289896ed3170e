#pragma once

#include <QObject>

class MainConnection;
class QAction;
class QMenu;
class QWidget;
class TavroApp;

// The main window's "&Port" menu over the connection handling: the COM
// entries (ComPortMenus), "Refresh serial port list" or "Search for Serial
// Ports...", "TCP/UDP...", "USB...",
// "Disconnect", the "Au&x Port" submenu, "use &BCC", "&Kelvo" and
// "Settings...". It only forwards the operator's choices and shows the
// check marks and captions the connection handling keeps.
class PortMenu : public QObject
{
    Q_OBJECT

public:
    // `usbItem` is the window's "USB..." entry, already in `menu`.
    PortMenu(TavroApp &app, QMenu *menu, QAction *usbItem, QWidget *dialogParent);
    ~PortMenu() override;

    QAction *mnuTcpConnect() const { return m_tcpItem; }
    QAction *mnuDisconnect() const { return m_disconnectItem; }
    QMenu *mnuAuxPorts() const { return m_auxMenu; }
    QAction *mnuBcc() const { return m_bccItem; }
    QAction *mnuKelvo() const { return m_kelvoItem; }
    QAction *mnuBaudrates() const { return m_settingsItem; }
    QAction *mnuRescanPorts() const { return m_rescanItem; }
    QAction *mnuPortSearch() const { return m_searchItem; }
    const QList<QAction *> &mnuPort() const { return m_comItems; }
    const QList<QAction *> &mnuAuxPort() const { return m_auxItems; }

    // The COM entries of both menus, as the port lists last built them.
    void refreshPorts();
    // "Search for Serial Ports...": the port scanner, modal.
    void showPortSearch();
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
    QAction *m_rescanItem = nullptr;
    QAction *m_rescanSep = nullptr;
    QAction *m_searchItem = nullptr;
    QAction *m_searchSep = nullptr;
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
