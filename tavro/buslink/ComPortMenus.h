#pragma once

#include "ComPortEnumerator.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class CIniFile;

// The COM entries of the Port menu (`mnuPort`) and of its "Au&x Port"
// submenu (`mnuAuxPort`), as data the window shows. Two ways of listing:
//   - by name (`useComportNames`, [Options] "ComportNames", the default): the
//     ports the system lists, each with its friendly name, refreshed on
//     request ("Refresh serial port list");
//   - by number: one entry per COM number the system has, plus the numbers
//     the port scanner stored in [AddComPorts] (captions "*COM&n"), built
//     once at start.
// Element 1 of each menu always exists ("COM&1" until a list names it).
// Every entry carries the device path it opens, since "COM7" alone tells an
// operator on Linux nothing.
class ComPortMenus : public QObject
{
    Q_OBJECT

public:
    // The highest COM number offered, probed and stored: the serial control
    // takes numbers up to 255; one that refuses 255 is held to 16.
    static constexpr int kMaxComPortLarge = 255;
    static constexpr int kMaxComPortSmall = 16;

    struct MenuEntry
    {
        int index = 1;   // the element index: the COM number, or the list position
        QString caption; // "COM&3", "*COM&7" or the friendly name
        QString tag;     // the port name in the list way, else empty
        QString devicePath;
        bool checked = false;
        bool enabled = true;
    };

    ComPortMenus(ComPortEnumerator &enumerator, CIniFile &ini, QObject *parent = nullptr);

    // The one-shot timer of the listing by name: the listing runs once the
    // handler that asked for it has returned.
    static constexpr int kScanDelayMs = 1;
    QTimer TimerScanComPorts;

    bool useComportNames = true;
    int maxComPort = kMaxComPortLarge;
    // The busy pointer for the duration of a listing (on, then off); the
    // window side sets it.
    std::function<void(bool on)> busyPointer;
    // The last port list (getPortList), in listing order.
    QList<ComPortEntry> comPortList;

    const QList<MenuEntry> &mnuPort() const { return m_port; }
    const QList<MenuEntry> &mnuAuxPort() const { return m_aux; }
    // The element of `mnuPort` with that index, or null.
    const MenuEntry *portElement(int index) const;

    // `acceptsPortNumber(255)` is the serial control taking the number.
    void probeMaxComNumber(const std::function<bool(int)> &acceptsPortNumber);
    // At load, after probeMaxComNumber: the listing by name later (the
    // timer), the menus by number at once.
    void prepareMenus();
    // "Refresh serial port list": only in the listing by name.
    void mnuRescanPortsClick();
    // The menus by COM number and [AddComPorts].
    void buildPortMenus();
    // The menus from the port list; entries above maxComPort end the list.
    void buildPortMenusFromList();
    // The list: by name when `useComportNames` is set and the listing gives
    // something, else every number up to maxComPort the system has.
    int getPortList();
    int listPortsBySetupApi();
    int listPortsByProbe();

    // Check marks and enabled states from the open ports. `dcOpen` is the
    // bus control's port: in ASCII mode the plain port holds the COM port
    // and no entry is checked.
    void checkMnuComPort(int comportIndex, bool dcOpen, int auxComportIndex, bool auxOpen);

    // The COM number of an entry: its tag's number in the list way, else its
    // index.
    int comNumberOf(const MenuEntry &entry) const;

    // "COM12" gives 12: the number from the fourth character on, 0 when
    // there is none.
    static int comPortNumberFromComPortName(const QString &name);

signals:
    // The entries were built anew.
    void menusBuilt();

private:
    MenuEntry firstElement() const;
    QList<int> presentNumbers();

    ComPortEnumerator &m_enumerator;
    CIniFile &m_ini;
    QList<MenuEntry> m_port;
    QList<MenuEntry> m_aux;
};
