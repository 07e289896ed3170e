#include "SerialNumberOutput.h"

#include "DataWindowModel.h"
#include "ReaderTexts.h"
#include "SoundEvents.h"
#include "modBigCounter.h"
#include "mox.h"

SerialNumberOutput::SerialNumberOutput(DataWindowModel &data, modBigCounter &counter,
                                       SoundEvents &sounds, const Settings &settings)
    : m_data(data)
    , m_counter(counter)
    , m_sounds(sounds)
    , m_settings(settings)
{}

QString SerialNumberOutput::formatReaderAddressDisplay() const
{
    const int source = m_services.rxSource ? m_services.rxSource() : 0;
    return QLatin1Char(':') + mox::hex2(static_cast<qint16>(source & 0xFF)) +
           QStringLiteral(": > ");
}

void SerialNumberOutput::dataToList(const QString &text, qint16 compareLength)
{
    QString line = text;
    // The compare length stays: it counts from the start of the prefix.
    if (m_services.busPollingRunning && m_services.busPollingRunning())
        line = formatReaderAddressDisplay() + line;
    m_data.addItem(line, compareLength);
    if (m_services.logData)
        m_services.logData(line, true);
    else
        m_data.setCaption();
    m_sounds.playEventSound(SoundEvents::DataReceived);
}

void SerialNumberOutput::showSerialNumber(int tagType, const QString &serial, const QString &suffix)
{
    const int status = m_services.rxStatusByte ? (m_services.rxStatusByte() & 0xFF) : 0;
    const QString shown = mox::formatTagNumber(tagType, serial, m_settings.formatSerialNo);
    lastSerialNumber = shown;
    m_counter.incrementReadCounter();
    if (m_services.addSerialNumber)
        m_services.addSerialNumber(shown, tagType);
    // The list of the data window's serial numbers feeds the capture list,
    // whose reads are counted by the serial number as received: it takes the
    // number unformatted, while the data window shows the formatted one.
    if (m_services.addSerialNumberToDataWindow)
        m_services.addSerialNumberToDataWindow(serial, tagType);
    const qint32 deviceType = m_services.deviceType ? m_services.deviceType() : 0;
    const QString line =
        shown + QStringLiteral(" [") + mox::tagTypeName(tagType, deviceType) + QLatin1Char(']');
    // A repeated read counts whatever its suffix; the line shows the newest.
    const qsizetype length = std::min<qsizetype>(line.size(), 32767);
    dataToList(line + suffix, static_cast<qint16>(length));
    const int source = m_services.rxSource ? (m_services.rxSource() & 0xFF) : 0;
    if (m_services.countTagInBox)
        m_services.countTagInBox(serial, status, source, suffix);
}

int SerialNumberOutput::uidPrefixToFamily(const QString &serial)
{
    const QStringView head = QStringView(serial).left(4);
    if (head == QLatin1String("0100"))
        return 1;
    if (head == QLatin1String("E002"))
        return 2;
    if (head == QLatin1String("0000"))
        return 3;
    if (head == QLatin1String("E004"))
        return 4;
    if (head == QLatin1String("6005") || head == QLatin1String("E005"))
        return 5;
    if (head == QLatin1String("E016"))
        return 6;
    if (head == QLatin1String("E007"))
        return 7;
    return 1;
}
