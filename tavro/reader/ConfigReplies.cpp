/*
 * Sorts configuration and channel replies by area byte and reader type and passes them to the
 * window that shows them. The dispatch methods take the raw data bytes of a bus reply, and
 * asciiConfigReply takes the text of an ASCII reply; they acknowledge on the status line, pick the
 * receiver and play a sound. Reader type, flags and lastReply come from ReaderState. The two text
 * functions only format and change no state.
 */
#include "ConfigReplies.h"

#include "BusDeviceReplies.h"
#include "ConfigReplyHost.h"
#include "DiagnosticsAndEpc.h"
#include "HobConfiguration.h"
#include "ReaderConfigWindow.h"
#include "ReaderErrors.h"
#include "ReaderState.h"
#include "ReaderStatusLine.h"
#include "ReplyDataWindow.h"
#include "UhfConfigReplies.h"
#include "modDebugOutput.h"
#include "modDevProps.h"

namespace {

constexpr int SoundDataReceived = 64;
constexpr int SoundMeasurement = 15;
constexpr int SoundConfiguration = 4;
constexpr int SoundConfigUpdated = 5;

} // namespace

ConfigReplies::ConfigReplies(ReaderState &state)
    : m_state(state)
{}

void ConfigReplies::ack(const QString &text, int sound)
{
    if (m_services.statusLine)
        m_services.statusLine->showAck(text, sound);
}

void ConfigReplies::sound(int event)
{
    if (m_services.data)
        m_services.data->playEventSound(event);
}

// Gives every channel a field of three characters, blank when it is not free, so channels keep
// their column. Data 01 03 gives three blanks, " 01", three blanks, " 03" and then blanks. Numbers
// outside the range are ignored, and order and repeats do not matter.
QString ConfigReplies::freeChannelsText(const QByteArray &data)
{
    bool free[ChannelCount] = {};
    for (char c : data)
        if (quint8(c) < ChannelCount)
            free[quint8(c)] = true;
    QString out;
    out.reserve(ChannelCount * 3);
    for (int ch = 0; ch < ChannelCount; ++ch)
        out += free[ch] ? QStringLiteral(" %1").arg(ch, 2, 10, QLatin1Char('0'))
                        : QStringLiteral("   ");
    return out;
}

// Adds one line for each set bit, in the order of the table and not of the bits. Flags 0x14 give
// the calibration error first, then "Impedance << 50"; bits without an entry, such as 0x40, add
// nothing.
QString ConfigReplies::rfDiagText(int flags)
{
    static const struct
    {
        int bit;
        const char *text;
    } texts[] = {{0x01, "RF hardware FAILURE"},
                 {0x02, "TOO NOISY"},
                 {0x10, "RF power calibration error"},
                 {0x04, "Impedance << 50"},
                 {0x08, "Impedance >> 50"},
                 {0x20, "Temperature warning"},
                 {0x80, "Temperature alarm"}};
    QString out;
    for (const auto &t : texts)
        if (flags & t.bit)
            out += QLatin1String(t.text) + QStringLiteral("\r\n");
    return out;
}

void ConfigReplies::dispatchChannelReply(const QByteArray &data)
{
    // Other reader types get no acknowledgement either.
    if (!modDevProps::isUhfReader(m_state.identity.deviceType))
        return;
    ConfigReplyHost *config = m_services.config;
    ack(QStringLiteral("HF Diagnosis received"), SoundDataReceived);
    // The first byte decides what the data is. A diagnosis reply ends here even when its window is
    // closed, so it is not taken for a list of channels.
    if (!data.isEmpty() && quint8(data.at(0)) == HfDiagnosisMarker) {
        if (m_services.diagnosticsAndEpc && m_services.diagnosticsAndEpc->hfDiagnosisOpen()) {
            m_services.diagnosticsAndEpc->hfDiagnosisMeasurement(data);
            sound(SoundMeasurement);
        }
        return;
    }
    if (config && config->readerStatusWindowOption())
        config->showFreeChannels(freeChannelsText(data));
    // Played also when the status window option is off and nothing was shown.
    sound(SoundMeasurement);
}

void ConfigReplies::dispatchParameterReply(const QByteArray &data, int offset, int error)
{
    if (error >= ReaderErrors::FirstReaderError) {
        if (m_services.showErrorCode)
            m_services.showErrorCode(error);
        return;
    }
    // The area byte stands first from here on. A negative offset counts as 0, and one beyond the
    // end leaves d empty, which reads as an acknowledgement.
    const QByteArray d = data.mid(qMax(0, offset));
    if (d.size() <= 1) {
        // At most one byte means the reader confirmed a write and sent no configuration. The flag
        // is set before the test below, so it is there even when a running reader test keeps the
        // message away.
        m_state.flags.configAcknowledged = true;
        if (m_state.readerTestActive ||
            (m_services.diagnosticsAndEpc && m_services.diagnosticsAndEpc->readerTestOpen()))
            return;
        if (m_services.statusLine)
            m_services.statusLine->showSuccess(QStringLiteral("configuration updated"),
                                               SoundConfigUpdated);
        return;
    }
    ack(QStringLiteral("configuration received"), SoundDataReceived);
    m_state.lastReply.configReceived = -1;
    const quint8 area = quint8(d.at(0));
    if (area == PendingMessagesArea) {
        // d holds at least two bytes here, so reading the second is within bounds. The method then
        // goes on to the reader types below.
        const int count = quint8(d.at(1));
        if (m_services.devices)
            m_services.devices->setMaxPendingMessages(count);
        if (m_services.trace)
            m_services.trace->debugPrint(
                QStringLiteral("!Received MaxPendigMessages=%1").arg(count));
    }
    const qint32 type = m_state.identity.deviceType;
    if (modDevProps::inSet(modDevProps::olderUhfSet(), type)) {
        if (area == UhfConfigArea) {
            UhfConfigReplies *uhf = m_services.uhf;
            // Without its area byte the block goes to the UHF handler; if that does not accept it,
            // neither the settings nor the sound follow.
            if (!uhf || !uhf->zubConfigReceived(d.mid(1)))
                return;
            uhf->showZubSettings();
        } else if (area == UhfPowerTableArea && d.size() - 1 >= UhfPowerTableBytes) {
            // The length test before this leaves out the area byte, so a shorter table is ignored
            // and plays no sound.
            if (m_services.uhf)
                m_services.uhf->showZubPowerTable(d.mid(1));
        } else {
            return;
        }
        sound(SoundConfiguration);
    } else if (type == modDevProps::TypeConcentrator) {
        // The index is the message's first data byte; its values follow.
        if (m_services.hob)
            m_services.hob->hobConfigReceived(d.mid(1), 0);
    } else if (type == modDevProps::TypeSpectrum || type == modDevProps::TypeClosesUhfWindows) {
        // These readers' configuration is not shown here.
    } else if (d.size() > MinConfigBytes) {
        // The register starts after the area byte.
        if (m_services.readerConfig)
            m_services.readerConfig->showReaderConfigFromBytes(d.mid(1));
        // The size compared above includes the area byte, while the window gets the register
        // without it.
        sound(SoundConfiguration);
    } else if (m_services.readerConfig) {
        // Too few bytes for a register: the settings window is unloaded and no sound is played.
        m_services.readerConfig->unloadReaderSettings();
    }
}

void ConfigReplies::asciiConfigReply(const QString &reply)
{
    ack(QStringLiteral("configuration received"), SoundDataReceived);
    // Drops one or two leading characters so that whole hex pairs remain: 7 characters leave 6,
    // and 8 leave 6 as well.
    const QString record = reply.mid(reply.size() % 2 == 0 ? 2 : 1);
    bool ok = false;
    const int area = record.left(2).toInt(&ok, 16);
    ReaderConfigWindow *config = m_services.readerConfig;
    // Only area 00 with enough digits after it is shown. An empty or unreadable reply leaves ok
    // false and unloads the settings instead.
    if (ok && area == 0 && record.size() - 2 > MinConfigHexChars) {
        if (config)
            config->showReaderConfigFromHexText(record.mid(2));
        sound(SoundConfiguration);
    } else if (config) {
        config->unloadReaderSettings();
    }
}
