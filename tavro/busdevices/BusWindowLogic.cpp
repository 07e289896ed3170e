/*
 * Makes the bus window's decisions on baud rate, current device and device configuration, without
 * any window code. The bus control holds the settings text and the destination address; status
 * texts are built from it, and choices are written to the ini file as well as applied. The ini
 * file and the host are optional, and steps that need a missing one are skipped. Row numbers refer
 * to the detection list as it stands at the call.
 */
#include "BusWindowLogic.h"

#include "BusDevices.h"
#include "CIniFile.h"
#include "KelvoComm.h"
#include "ProgramTitle.h"
#include "ReaderHost.h"
#include "modPolling.h"

namespace {
const QString kKelvo = QStringLiteral("Kelvo");

// The settings text up to its first comma (all of it without one).
QString rateOf(const QString &settings)
{
    // "19200,n,8,1" gives "19200".
    const qsizetype comma = settings.indexOf(QLatin1Char(','));
    return comma < 0 ? settings : settings.left(comma);
}
} // namespace

BusWindowLogic::BusWindowLogic(BusDevices &devices, const Services &services)
    : m_devices(devices)
    , m_services(services)
{}

QStringList BusWindowLogic::speedCaptions(bool highBaudrates)
{
    QStringList out{QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400"),
                    QStringLiteral("57600"), QStringLiteral("115200")};
    if (highBaudrates)
        out << QStringLiteral("230400");
    return out;
}

QStringList BusWindowLogic::addressCaptions()
{
    QStringList out;
    // 0x21 to 0x3F without 0x30 makes 30 entries.
    for (int a = 0x21; a <= 0x3F; ++a)
        if (a != 0x30)
            out << modPolling::addressText(a);
    return out;
}

BusWindowLogic::Status BusWindowLogic::showBusStatus() const
{
    KelvoComm &dc = m_devices.dc();
    Status s;
    const QString settings = dc.settings();
    const qsizetype comma = settings.indexOf(QLatin1Char(','));
    QString head;
    // A comma at the first character (or none) leaves the marks as they are.
    if (comma >= 1) {
        head = settings.left(comma);
        s.checkedSpeed = head;
        s.speedChecksChange = true;
    }
    // When the settings text has no rate, head is empty and the label shows no number.
    s.baudLabel = QStringLiteral("baud rate : ") + head + QStringLiteral("bps");
    const QString current = modPolling::addressText(dc.txDST());
    s.deviceLabel = QStringLiteral("current device : ") + current;
    s.checkedAddress = current;
    return s;
}

void BusWindowLogic::chooseSpeed(const QString &caption)
{
    const QString s = modPolling::settingsTextForRate(caption);
    if (m_services.ini)
        m_services.ini->WriteString(kKelvo, QStringLiteral("settings"), s);
    // Set before showBusPortText, which reads the settings back from the bus control for the tool
    // tip.
    m_devices.dc().setSettings(s);
    showBusPortText();
}

void BusWindowLogic::setCurrentDevice(int address)
{
    if (m_services.ini)
        m_services.ini->WriteNumber(kKelvo, QStringLiteral("dst"), address);
    // The destination changes before the host is told to show it.
    m_devices.dc().setTxDST(address);
    if (m_services.host)
        m_services.host->showDst();
}

void BusWindowLogic::showBusPortText()
{
    if (!m_services.host)
        return;
    m_services.host->setPortToolTip(m_devices.dc().settings() + QStringLiteral(" [Kelvo]"));
    m_services.host->showPort();
}

QString BusWindowLogic::baudConflictText(const QString &rowBaud, const QString &current)
{
    return QStringLiteral("The selected device uses a baudrate of ") + rowBaud +
           QStringLiteral(" bps.") + QStringLiteral("\t\t") + QStringLiteral("\r\n") +
           programTitle() + QStringLiteral(" currently uses ") + current + QStringLiteral(" bps.") +
           QStringLiteral("\r\n\r\n") + QStringLiteral("Change baudrate of ") + programTitle() +
           QStringLiteral(" to ") + rowBaud + QStringLiteral(" ?");
}

void BusWindowLogic::setAsCurrentDevice(int row)
{
    const QList<DetectedDevice> &rows = m_devices.detection.rows();
    if (row < 0 || row >= rows.size())
        return;
    // A copy, so that the row's values stay usable while the message box is open, whatever happens
    // to the list meanwhile.
    const DetectedDevice device = rows.at(row);
    const QString current = rateOf(m_devices.dc().settings());
    // The rates are compared as text: settings starting with "9600," match a row whose bps is
    // "9600", and no question is asked.
    if (current != device.bps) {
        const MsgBox::Presenter &show =
            m_services.presenter ? m_services.presenter : MsgBox::defaultPresenter();
        const int answer = show(baudConflictText(device.bps, current),
                                QStringLiteral("warning : baudrate conflict"),
                                MsgBox::YesNoCancel | MsgBox::Question);
        // Cancel leaves both rate and destination as they are. No keeps the rate but still goes on
        // to make the device current.
        if (answer == MsgBox::Cancel)
            return;
        if (answer == MsgBox::Yes) {
            // Stored before the host is asked to load the settings. Unlike in chooseSpeed, the
            // text is not set on the bus control directly here.
            if (m_services.ini)
                m_services.ini->WriteString(kKelvo, QStringLiteral("settings"),
                                            modPolling::settingsTextForRate(device.bps));
            if (m_services.host)
                m_services.host->loadKelvoSettings();
            showBusPortText();
        }
    }
    setCurrentDevice(device.adr.toInt(nullptr, 16));
}

// Fills the shared configure-reader change from a row, runs the dialog on it and returns its bOk.
// The caller must have checked the row.
bool BusWindowLogic::openConfigReader(int row, const std::function<void()> &runDialog)
{
    const DetectedDevice device = m_devices.detection.rows().at(row);
    ConfigReaderChange &cfg = m_devices.configReader;
    // Comes first, so that the row's values are put in after whatever load() sets.
    cfg.load();
    cfg.ReaderInfo = device.reader;
    // The row holds its address as hexadecimal text: "2A" becomes 42.
    cfg.currentAddress = device.adr.toInt(nullptr, 16);
    cfg.currentBaudrate = device.baudRateIndex;
    cfg.DeviceType = device.deviceType;
    cfg.serialNumberHex = device.serialNumberHex;
    if (runDialog)
        runDialog();
    const bool result = cfg.bOk;
    // The address is read after the dialog has run, so an address changed there is the one made
    // current.
    if (cfg.SetAsCurrent)
        setCurrentDevice(cfg.currentAddress);
    return result;
}

bool BusWindowLogic::configureDevice(int row, const std::function<void()> &runDialog)
{
    if (row < 0 || row >= m_devices.detection.rows().size())
        return false;
    if (!openConfigReader(row, runDialog))
        return false;
    // The row describes the device as it was before the change, so it goes before the new search.
    m_devices.detection.removeRow(row);
    const ConfigReaderChange &cfg = m_devices.configReader;
    // First and last address are the same, so only the device's present address is searched, at
    // its present rate. Both come from the change object, not from the removed row.
    m_devices.detection.scanDevices(cfg.currentAddress, cfg.currentAddress, cfg.currentBaudrate, 1,
                                    1);
    return true;
}
