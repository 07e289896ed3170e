/*
 * Decodes a binary reader status message into fields and prints them as a table followed by status
 * lines. fillStatusInfos limits the message length and storeStatusBytes unpacks the bytes, marking
 * each field it reaches as received. The text getters and showStatus read those fields later, so a
 * message has to be stored first for anything but placeholders to appear. Shorter messages are
 * accepted: a field they do not reach keeps its earlier value and received mark.
 */
#include "CKIV20.h"

#include "DiagnosticsText.h"

#include <span>
#include <utility>

namespace {

const QString NotReceived = QStringLiteral("---");

// In FlagsA and FlagsB, bit is a mask and several entries can match at once; in RfModes it is the
// complete mode value and at most one entry matches.
struct FlagText
{
    int bit;
    const char *text;
};

constexpr FlagText FlagsA[] = {
    {0x01, "PLL not locked"},
    {0x02, "Reverse power too high"},
    {0x04, "Antenna resistance too high or too low"},
    {0x08, "Regulation execution failed -> no free channel"},
    {0x10, "Transmit power exceeded limit"},
};

constexpr FlagText FlagsB[] = {
    {0x01, "Configuration invalid -> operation impossible"},
    {0x02, "RF Transceiver communication error"},
    {0x04, "Temperature too high"},
    {0x08, "Temperature warning"},
    {0x10, "Message Generation Error -> out of memory in polling mode"},
};

constexpr FlagText RfModes[] = {
    {0, "None -> carrier off"},
    {1, "Mode 1 -> triggered by digital input, edge controlled with timeout"},
    {2, "Mode 2 -> triggered by digital input, edge controlled with timeout"},
    {4, "Mode 3 -> triggered by digital input, level controlled without timeout"},
    {8, "Manual -> triggered by trigger command"},
    {16, "Testmode"},
    {32, "HOB -> HOB controlled read"},
    {64, "Continuous -> continuous read without trigger"},
    {128, "Autotrigger"},
};

// The smallest width of the PA temperature column.
constexpr int PaColumnWidth = 10;

} // namespace

void CKIV20::fillStatusInfos(const QByteArray &bytes)
{
    // An empty message changes nothing, so the values of the previous one stay on display.
    if (bytes.isEmpty())
        return;
    // Bytes beyond MessageBytes are cut off, and the length passed on never exceeds the size of
    // the array, which the at() calls below rely on.
    const int length = int(qMin<qsizetype>(bytes.size(), MessageBytes));
    storeStatusBytes(bytes.left(length), length);
}

void CKIV20::storeStatusBytes(const QByteArray &bytes, int length)
{
    // The cast through quint8 is needed because char may be signed. With s8 the byte 0xF6 becomes
    // -10, with u8 it becomes 246.
    auto u8 = [&bytes](int i) { return qint32(quint8(bytes.at(i))); };
    auto s8 = [&bytes](int i) { return qint32(qint8(bytes.at(i))); };
    // Low byte first, then narrowed to 16 bits to restore the sign: 0x13 0x01 gives 275, and 0xFB
    // 0xFF gives -5.
    auto s16 = [&u8](int i) { return qint32(qint16(quint16(u8(i) | (u8(i + 1) << 8)))); };
    // The bytes are widened to quint32 before shifting, so a top byte of 0x80 or more does not
    // overflow a signed integer.
    auto s32 = [&u8](int i) {
        return qint32(quint32(u8(i)) | (quint32(u8(i + 1)) << 8) | (quint32(u8(i + 2)) << 16) |
                      (quint32(u8(i + 3)) << 24));
    };
    // A field is taken when the message reaches its last byte (the second
    // argument names it).
    auto take = [](Field &f, int, qint32 value) { f = {value, true}; };
    if (length > 0)
        take(m_status, 0, u8(0));
    if (length > 1)
        take(m_flagsA, 1, u8(1));
    if (length > 2)
        take(m_flagsB, 2, u8(2));
    if (length > 3)
        take(m_rfMode, 3, u8(3));
    if (length > 4)
        take(m_byte4, 4, u8(4));
    if (length > 5)
        take(m_io, 5, u8(5));
    if (length > 6)
        take(m_ambient, 6, s8(6));
    if (length > 7)
        take(m_pa, 7, s8(7));
    if (length > 8)
        take(m_transceiver, 8, s8(8));
    // Needs bytes 9 and 10. A message of 10 bytes ends at byte 9, so the half value is not taken.
    if (length > 10)
        take(m_transmitPower, 10, s16(9));
    if (length > 12)
        take(m_reversePower, 12, s16(11));
    if (length > 16)
        take(m_resistance, 16, s32(13));
    if (length > 18)
        take(m_jammer, 18, s16(17));
}

QString CKIV20::degrees(const Field &f) const
{
    return f.received ? QString::number(f.value) + QStringLiteral("\u00B0C") : NotReceived;
}

QString CKIV20::tenthsDbm(const Field &f) const
{
    if (!f.received)
        return NotReceived;
    // Shortest decimal form: 27.5, 27, -0.5.
    return m_locale.toString(f.value / 10.0, 'g', 12) + QStringLiteral("dBm");
}

QString CKIV20::AmbientTemperature() const
{
    return degrees(m_ambient);
}

QString CKIV20::PATemperature() const
{
    return degrees(m_pa);
}

QString CKIV20::RfTransceiverTemperature() const
{
    return degrees(m_transceiver);
}

QString CKIV20::transmitPower() const
{
    return tenthsDbm(m_transmitPower);
}

QString CKIV20::ReversePower() const
{
    return tenthsDbm(m_reversePower);
}

QString CKIV20::AntennaDcResistance() const
{
    return m_resistance.received ? QString::number(m_resistance.value) + QStringLiteral("Ohms")
                                 : NotReceived;
}

QString CKIV20::JammerLevel() const
{
    return tenthsDbm(m_jammer);
}

QString CKIV20::rfModeText(int mode)
{
    // Compares for equality, not by bit, so that 0 finds its entry and combinations are not
    // mistaken for one mode: 24 matches nothing and is returned as hexadecimal "18".
    for (const FlagText &m : RfModes)
        if (m.bit == mode)
            return QLatin1String(m.text);
    return QString::number(mode, 16).toUpper();
}

// The upper four bits are the outputs and the lower four the inputs, with number 4 leftmost and an
// underscore for a cleared bit. 0x25 gives "IO status out:__2_ in:_3_1".
QString CKIV20::ioStatusText(quint8 io)
{
    QString out = QStringLiteral("IO status out:");
    for (int n = 4; n >= 1; --n)
        out += (io & (0x10 << (n - 1))) ? QChar(u'0' + n) : QChar(u'_');
    out += QStringLiteral(" in:");
    for (int n = 4; n >= 1; --n)
        out += (io & (1 << (n - 1))) ? QChar(u'0' + n) : QChar(u'_');
    return out;
}

void CKIV20::showStatus(DiagnosticsText &text) const
{
    text.clear();
    // The tab stops, the headings and the values all test m_jammer.received; a column added to one
    // must be added to the others or the table shifts.
    text.setTabStops(m_jammer.received ? 7 : 6);
    for (const char *h : {"Ambient temp.", "PA temp.", "RF transc. temp.", "Transmit power",
                          "Reverse power", "Antenna DC resistance"})
        text.append(QLatin1String(h) + QLatin1Char('\t'));
    if (m_jammer.received)
        text.append(QStringLiteral("Jammer level\t"));
    text.append(QString::fromLatin1(DiagnosticsText::CrLf));

    text.append(AmbientTemperature());
    // Padded with blanks to ten characters, so "45°C" gains six; leftJustified does not cut longer
    // text.
    text.appendTab(PATemperature().leftJustified(PaColumnWidth, u' '));
    text.appendTab(RfTransceiverTemperature());
    text.appendTab(transmitPower());
    text.appendTab(ReversePower());
    text.appendTab(AntennaDcResistance());
    if (m_jammer.received)
        text.appendTab(JammerLevel());

    if (m_status.received && (m_status.value & StatusTestMode))
        text.appendLine(QStringLiteral("Test Mode"), true);
    if (m_rfMode.received)
        text.appendLine(QStringLiteral("RF mode : ") + rfModeText(m_rfMode.value));
    if (m_io.received)
        text.appendLine(ioStatusText(quint8(m_io.value)));
    // The span keeps each table's length; a plain array would decay to a pointer inside the pair
    // and could not be looped over. A flags value of 0x05 prints two lines, and a bit without a
    // table entry prints none.
    for (const auto &[field, table] : {std::pair{&m_flagsA, std::span<const FlagText>(FlagsA)},
                                       std::pair{&m_flagsB, std::span<const FlagText>(FlagsB)}})
        if (field->received)
            for (const FlagText &f : table)
                if (field->value & f.bit)
                    text.appendLine(QLatin1String(f.text), true);
}
