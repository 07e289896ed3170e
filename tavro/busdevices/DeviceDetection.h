#pragma once

#include <QList>
#include <QObject>
#include <QString>

class BusPolling;
class BusyView;
class KelvoComm;
class ReaderCommands;
class UsbBaudConverter;
class WaitClock;
struct CancelState;

// One row of the detection list.
struct DetectedDevice
{
    QString adr;             // "adr": the address the reply named, two hex digits
    QString bps;             // "bps": baud text of the pass the reply came in
    QString reader;          // "device": the version line
    QString deviceType;      // "type": upper-case hex without leading zeros
    QString serialNumberHex; // "s# hex"
    int baudRateIndex = 0;   // "bi": the baud code

    bool operator==(const DetectedDevice &) const = default;
};

// The bus window's device detection without the window: sends the version
// request to every address of a range at every chosen baud rate, each
// address taking its full dwell, and lists each device whose version reply
// the version parser hands over meanwhile. The bus control's settings are
// restored at the end, also after a cancel.
class DeviceDetection : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        KelvoComm *dc = nullptr;
        ReaderCommands *commands = nullptr; // requestVersionAt
        CancelState *cancel = nullptr;      // cancelRequested
        const WaitClock *clock = nullptr;   // none: the steady clock
        BusyView *busy = nullptr;
        UsbBaudConverter *usb = nullptr;
        BusPolling *polling = nullptr; // switched off when a scan starts
    };

    static constexpr int DefaultDwellMs = 250;
    static constexpr int DefaultFirstAddress = 0x21;
    static constexpr int DefaultLastAddress = 0x3F;
    // The routed reply's byte 3.
    static constexpr int RoutedMessage = 0x32;

    explicit DeviceDetection(const Services &services, QObject *parent = nullptr);
    void setServices(const Services &services) { m_services = services; }

    // The baud-rate list (cbBaudrate): item data of each entry, "all" first;
    // 230400 only with highBaudrates.
    void setHighBaudrates(bool on);
    const QList<int> &baudCodes() const { return m_baudCodes; }
    static QString baudListText(int baudCode); // "all", "9600bps", ...
    // The item data at a position, 0 outside the list.
    int baudCodeAt(int position) const;
    // The interval list's texts and values.
    static QList<int> dwellChoices();

    int dwell() const { return m_dwell; }
    void setDwell(int ms) { m_dwell = ms; }

    // "&Detect Device(s)" with the lists' values: baud position 0 ("all")
    // runs every rate of the list, another position that rate alone.
    void detect(int firstAddress, int lastAddress, int baudPosition);
    // The scan over the baud positions; a fixed baud code of 0 takes each
    // pass's code from the list.
    void scanDevices(int firstAddress, int lastAddress, int fixedBaudCode, int firstBaudPosition,
                     int lastBaudPosition);

    // From the version parser while detectionRunning: the hand-over members,
    // then the row.
    void pollingShowVersion(qint32 deviceType, qint32 deviceSubType, const QString &serialNumberHex,
                            const QString &serialNumberDec5, const QString &line);

    bool detectionRunning() const { return m_detectionRunning; }
    int currentBaudCode() const { return m_currentBaudCode; }
    const QList<DetectedDevice> &rows() const { return m_rows; }
    void removeRow(int index);
    void clearDetectionList();
    // "Set As Current Device", "Select from Detection List" and
    // "Configure..." are enabled exactly when the list has a row.
    bool detectionButtonsEnabled() const { return !m_rows.isEmpty(); }
    QStringList rowAddresses() const;

    // Hand-over members of the last version reply during a scan.
    qint32 DeviceType = 0;
    qint32 deviceSubType = 0;
    QString serialNumberHex;
    QString SerialNumberDec;

signals:
    void scanStarted();
    // Step 7 of a scan: the main window is enabled again and the bus window
    // comes to the front.
    void scanFinished();
    void rowsChanged();

private:
    void addDetectedDevice(const QString &line);

    Services m_services;
    QList<int> m_baudCodes;
    int m_dwell = DefaultDwellMs;
    bool m_detectionRunning = false;
    int m_currentBaudCode = 0;
    QList<DetectedDevice> m_rows;
};
