#include "MonitorOutput.h"

#include "KelvoComm.h"
#include "ReaderTexts.h"

#include <cmath>

namespace {

const QString CrLf = QStringLiteral("\r\n");

} // namespace

MonitorOutput::MonitorOutput(MonitorBuffer &buffer, const MonitorSettings &settings,
                             QObject *parent)
    : QObject(parent)
    , m_buffer(buffer)
    , m_settings(settings)
{}

void MonitorOutput::trimMonitorText()
{
    const qsizetype length = m_buffer.length();
    if (length <= m_settings.maxLen)
        return;
    // Normally the text is at most one insert above the limit and loses
    // EraseLen characters. A text further above it than that (a tiny or
    // missing EraseLen, a long status text) is cut back to the limit, so the
    // text stays bounded whatever the settings.
    const qsizetype erase =
        m_settings.eraseLen > 0 ? m_settings.eraseLen : MonitorSettings::DefaultEraseLen;
    const qsizetype above = length - std::max<qsizetype>(m_settings.maxLen, 0);
    m_buffer.removeFront(std::max(erase, above));
}

void MonitorOutput::insert(const QString &text, QRgb colour)
{
    trimMonitorText();
    m_buffer.append(text, colour);
    emit changed();
}

void MonitorOutput::monitorEchoAscii(const QString &text, bool sent)
{
    if (!m_settings.showMonitor)
        return;
    insert(mox::escapeControlChars(text), sent ? SentColour : ReceivedColour);
}

void MonitorOutput::monitorAppendBusByte(quint8 b, bool sent, bool plainText)
{
    if (!m_settings.showMonitor)
        return;
    insert(KelvoComm::monStringB(b, plainText), sent ? SentColour : ReceivedColour);
}

void MonitorOutput::monitorAppendBusBytes(QByteArrayView bytes, bool sent, bool plainText)
{
    if (!m_settings.showMonitor || bytes.isEmpty())
        return;
    QString text;
    text.reserve(bytes.size() * 4);
    for (char c : bytes)
        text += KelvoComm::monStringB(static_cast<quint8>(c), plainText);
    trimMonitorText();
    m_buffer.append(text, sent ? SentColour : ReceivedColour);
    // A long run is cut back at once, so the text stays bounded.
    trimMonitorText();
    emit changed();
}

void MonitorOutput::monitorAppendAuxByte(quint8 b)
{
    if (!m_settings.showMonitor)
        return;
    if (b == StopByte && m_services.auxHalt)
        m_services.auxHalt();
    QString text = KelvoComm::monStringB(b, false);
    if (m_settings.showTimeInMonitor && m_services.auxTimestamps && m_services.auxTimestamps() &&
        text.contains(CrLf)) {
        const double ms = m_services.auxRunTimeMs ? m_services.auxRunTimeMs() : 0.0;
        text.replace(CrLf, QStringLiteral("[%1]").arg(std::llround(ms)) + CrLf);
    }
    insert(text, AuxColour);
}

void MonitorOutput::monitorAppendStatus(const QString &text, QRgb colour)
{
    if (!m_settings.showMonitor)
        return;
    QString s = m_settings.showStatusInMonitor ? text : QString();
    if (m_settings.showTimeInMonitor) {
        const qint64 ms = m_services.lastReplyTimeMs ? m_services.lastReplyTimeMs() : 0;
        if (ms != 0)
            s += QStringLiteral(":%1 ms").arg(ms);
    }
    if (s.isEmpty())
        return;
    // Only at the end of a finished line: in the middle of a frame the
    // annotation would split it.
    if (!m_buffer.endsWithCrLf())
        return;
    // Status texts without bytes in between would otherwise grow the text
    // past its limit.
    trimMonitorText();
    m_buffer.replaceEnd(2, QStringLiteral(" [") + s + QStringLiteral("]") + CrLf, colour);
    emit changed();
}

void MonitorOutput::clearWindow()
{
    m_buffer.clear();
    emit changed();
}

void MonitorOutput::attachBus(KelvoComm &dc)
{
    connect(&dc, &KelvoComm::ByteSent, this,
            [this](quint8 b) { monitorAppendBusByte(b, true, false); });
    connect(&dc, &KelvoComm::BytesSent, this,
            [this](const QByteArray &bytes) { monitorAppendBusBytes(bytes, true, false); });
    connect(&dc, &KelvoComm::ByteReceived, this,
            [this](quint8 b, bool inMessage) { monitorAppendBusByte(b, false, !inMessage); });
}

void MonitorOutput::attachAux(KelvoComm &aux)
{
    connect(&aux, &KelvoComm::ByteReceived, this,
            [this](quint8 b, bool) { monitorAppendAuxByte(b); });
}
