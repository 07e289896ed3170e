#pragma once

#include "ConnectionType.h"

#include <QList>
#include <QObject>
#include <QString>

class BusyView;
class KelvoComm;
class ReaderCommands;
class UsbBaudConverter;
class WaitClock;
struct CancelState;
struct ReaderState;

// What the quick detection needs of the main window and its own window.
class QuickSearchHost
{
public:
    virtual ~QuickSearchHost() = default;
    virtual bool connectionOpen() const = 0;
    virtual ConnectionType connectionType() const = 0;
    virtual QString portToolTip() const = 0;
    virtual void switchOffRouting() {}
    // ModFehlerAnzeigen's boxes.
    virtual void showNoPortSelected() {}
    virtual void showNoAnswer() {}
    virtual void showQuickDetectError() {}
    // The "device detected" message window (frmMessage), modal.
    virtual void announceDevice(const QString & /*title*/, const QString & /*text*/,
                                const QString & /*moreText*/)
    {}
    // The quick detection window itself.
    virtual void hideSearchWindow() {}
    virtual void showSearchWindow() {}
    virtual void closeSearchWindow() {}
    virtual void bringMainWindowToFront() {}
};

// One device that answered.
struct QuickSearchDevice
{
    qint32 deviceType = 0;
    qint32 deviceSubType = 0;
    int address = 0;
    QString version;
    QString baudText;
};

// The quick device detection without its window: the version request to
// address 0 (every device answers it) at each rate from the fastest down,
// 1 s each (2 s once on TCP), stopping at the first rate with an answer.
// One device becomes the destination (and its rate the bus rate); more than
// one is an error, since they all answered address 0.
class QuickSearch : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        KelvoComm *dc = nullptr;
        ReaderCommands *commands = nullptr;
        ReaderState *state = nullptr;
        CancelState *cancel = nullptr;
        const WaitClock *clock = nullptr;
        BusyView *busy = nullptr;
        UsbBaudConverter *usb = nullptr;
        QuickSearchHost *host = nullptr;
    };

    static constexpr int WaitMs = 1000;
    static constexpr int TcpWaitMs = 2000;
    static constexpr int EveryDevice = 0;

    explicit QuickSearch(QObject *parent = nullptr)
        : QObject(parent)
    {}
    explicit QuickSearch(const Services &services, QObject *parent = nullptr);
    void setServices(const Services &services) { m_services = services; }

    // The rates in the order they are tried; 230400 first with scan high
    // baud rates.
    static QList<int> rates(bool scanHighBaudrates);

    // Options kept while the program runs.
    bool autoStart = false;
    bool scanHighBaudrates = false;

    void Clear() { m_devices.clear(); }
    int NumDevices() const { return int(m_devices.size()); }
    const QList<QuickSearchDevice> &devices() const { return m_devices; }
    // From the version parser while the search runs.
    void AddDevice(qint32 deviceType, qint32 deviceSubType, int address, const QString &version);

    bool quickSearchRunning() const { return m_running; }

    // The window was activated: at the first activation after a load, with
    // auto start on, the search starts by itself. `loaded` marks a new load.
    void windowLoaded() { m_activated = false; }
    void windowActivated();

    // "Start detection".
    void start();

signals:
    void deviceAdded();

private:
    void search(ConnectionType type);
    void requestAndWait(int ms);
    void takeOver(const QuickSearchDevice &device, bool withRate);
    void announce(const QuickSearchDevice &device, bool withRate);

    Services m_services;
    QList<QuickSearchDevice> m_devices;
    QString m_currentBaudText;
    bool m_running = false;
    bool m_activated = false;
};
