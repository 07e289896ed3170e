/*
 * Turns the serial byte stream into text replies and routes each one to the status line, the
 * sounds, the data window or a special parser. assembleAsciiFrame collects bytes in m_buffer,
 * which lives across calls so that a reply may come in pieces; a finished line is stripped and
 * dispatched by its first character. What dispatch doesn't know falls through dataReply,
 * numberedReply and dataBlock, each narrowing the form further. A service pointer may be null: its
 * output is then left out and parsing goes on.
 */
#include "AsciiReplies.h"
#include "AnsiCodec.h"

#include "KelvoComm.h"
#include "ReaderConfigWindow.h"
#include "ReaderHost.h"
#include "ReaderReplyHost.h"
#include "ReaderReplyParsers.h"
#include "ReaderState.h"
#include "ReaderStatusLine.h"
#include "ReaderTexts.h"
#include "ReplyClock.h"
#include "ReplyDataWindow.h"
#include "ReplySettings.h"
#include "VersionReply.h"
#include "modDebugOutput.h"
#include "modDevProps.h"
#include "mox.h"

#include <exception>

namespace {

// Block sizes are counted in characters of the reply text, not in bytes.
constexpr int BlockSizeAscii = 16;
constexpr int BlockSize2036 = 10;
constexpr int NoSound = -1;

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Hexadecimal text to characters, those below a blank shown as ".".
QString hexToPrintable(const QString &hex)
{
    QString out = KelvoComm::asciiHexToBin(hex);
    for (QChar &c : out)
        if (c.unicode() < 32)
            c = QLatin1Char('.');
    return out;
}

} // namespace

AsciiReplies::AsciiReplies(ReaderState &state, ReplyClock &clock, const ReplySettings &settings)
    : m_state(state)
    , m_clock(clock)
    , m_settings(settings)
{}

int AsciiReplies::blockSize() const
{
    return m_state.identity.deviceType == modDevProps::TypeLf10ByteBlocks ? BlockSize2036
                                                                          : BlockSizeAscii;
}

void AsciiReplies::ack(const QString &text, int sound)
{
    if (m_services.statusLine)
        m_services.statusLine->showAck(text, sound);
}

void AsciiReplies::sound(int event)
{
    if (m_services.data)
        m_services.data->playEventSound(event);
}

int AsciiReplies::replyByteAt(QStringView text, int n)
{
    // Leading hexadecimal digits of the pair count ("1Z" is 1); a missing
    // pair is 0.
    const qsizetype at = qsizetype(n) * 2 - 2;
    // Pair n starts at 2n - 2, so n = 2 reads from index 2. A text that ends within the pair gives
    // the value of its one digit.
    if (n < 1 || at >= text.size())
        return 0;
    int value = 0;
    for (QChar c : text.mid(at, 2)) {
        const auto digit = QStringView(u"0123456789ABCDEF").indexOf(c.toUpper());
        if (digit < 0)
            break;
        // "1A" gives 1, then 1 * 16 + 10 = 26. Small letters count as well.
        value = value * 16 + int(digit);
    }
    return value;
}

QString AsciiReplies::ackText(int code)
{
    static const char *const texts[] = {"command failed",         "configuration updated",
                                        "command executed",       "Lesen Block x",
                                        "write command accepted", "write success"};
    // A code outside the table gives a null string.
    return code >= 0 && code <= 5 ? QString::fromLatin1(texts[code]) : QString();
}

QString AsciiReplies::errorFlagsText(int flags)
{
    static const char *const texts[] = {"invalid command ",      "invalid parameter ",
                                        "frame error ",          "BCC Error",
                                        "Invalid configuration", "too many transponders"};
    QString out;
    // The texts of all set bits are joined in bit order without a separator: flags 3 give "invalid
    // command invalid parameter ". Bits above 5 add nothing.
    for (int bit = 0; bit < 6; ++bit)
        if (flags & (1 << bit))
            out += QLatin1String(texts[bit]);
    return out;
}

void AsciiReplies::assembleAsciiFrame(QByteArrayView received)
{
    if (received.isEmpty())
        return;
    // The monitor gets the chunk at once rather than character by character.
    if (m_services.host)
        m_services.host->monitorEchoAsciiReceived(received.toByteArray());
    // start is the first byte not yet taken into m_buffer. It moves past each STX and LF, so the
    // slices neither overlap nor leave gaps within a reply.
    qsizetype start = 0;
    for (qsizetype i = 0; i < received.size(); ++i) {
        const char c = received[i];
        if (c == Stx) {
            // An STX replaces the buffer, so an unfinished reply or stray bytes before it are
            // dropped and collecting starts afresh.
            m_buffer = ansi::toText(received.sliced(i, 1));
            start = i + 1;
        } else if (c == Lf) {
            // The slice includes the LF, because stripAsciiReply looks for CR and LF together.
            m_buffer += ansi::toText(received.sliced(start, i - start + 1));
            start = i + 1;
            m_clock.stopUhr();
            if (m_settings.showTimeInMonitor)
                m_clock.startUhr(false);
            const QString reply = m_buffer;
            // The buffer is emptied before the dispatch, so the handlers run on a copy and find no
            // old reply in it.
            m_buffer.clear();
            // A line that doesn't begin with STX is dropped without a message, though it has
            // already stopped the clock.
            if (reply.startsWith(QLatin1Char(Stx)))
                dispatchAsciiReply(stripAsciiReply(reply.mid(1)));
        }
    }
    // The unfinished rest waits for the next call.
    if (start < received.size())
        m_buffer += ansi::toText(received.sliced(start));
    if (m_buffer.size() > MaxReplyLength) {
        // No box: the port stays open and the next STX starts a new reply.
        if (m_services.trace)
            m_services.trace->debugPrint(
                QStringLiteral("ASCII receive buffer overflow: %1 characters without a line end "
                               "dropped")
                    .arg(m_buffer.size()));
        m_buffer.clear();
    }
}

QString AsciiReplies::stripAsciiReply(const QString &text)
{
    QString kept = text;
    const qsizetype crlf = text.indexOf(QLatin1String("\r\n"));
    // A line end at the very start is left in place, so the result isn't emptied by this cut.
    if (crlf >= 1)
        kept = text.left(crlf);
    // One trailing character above 127 is removed, so "Q1" followed by such a character becomes
    // "Q1". The size test keeps a reply of a single character.
    if (kept.size() > 1 && kept.back().unicode() > 127)
        kept.chop(1);
    return kept;
}

void AsciiReplies::dispatchAsciiReply(const QString &reply)
{
    try {
        // A std::exception from any parser ends here, and the reply is shown as hexadecimal text.
        // Whatever the parser had already put out stays.
        dispatch(reply);
    } catch (const std::exception &) {
        if (m_services.replyHost)
            m_services.replyHost->showUnexpectedData(mox::hexFromText(reply));
    }
}

void AsciiReplies::dispatch(const QString &reply)
{
    // front() needs at least one character, so an empty reply takes the data path, which ends in
    // dataAddItem.
    if (reply.isEmpty())
        return dataReply(reply);
    const QChar first = reply.front();
    if (first == QLatin1Char(Can)) {
        ack(QStringLiteral("no read"), NoSound);
        sound(12);
    } else if (first == QLatin1Char('S')) {
        ack(QStringLiteral("reader ready received"), SoundDataReceived);
    } else if (first == QLatin1Char('E')) {
        errorFlags(reply.mid(1));
    } else if (first == QLatin1Char('Q')) {
        acknowledgement(reply.mid(1));
    } else if (first == QLatin1Char('G')) {
        // The configuration and status parsers get the reply with its letter; the version, error
        // and acknowledgement handlers get it without.
        if (m_services.parsers)
            m_services.parsers->asciiConfigReply(reply);
    } else if (first == QLatin1Char('V')) {
        if (m_services.version)
            m_services.version->versionAnzeigen(reply.mid(1));
    } else if (first == QLatin1Char('D')) {
        if (m_services.parsers)
            m_services.parsers->asciiStatusReply(reply);
    } else {
        dataReply(reply);
    }
}

void AsciiReplies::errorFlags(const QString &text)
{
    const int flags = replyByteAt(text, 1);
    ack(errorFlagsText(flags), NoSound);
    // The text names every set flag it knows, but only one sound plays, and the first match wins.
    // "03" shows two texts and plays 9; flags without a test here, and no flag at all, play 14.
    if (flags & 0x01)
        sound(9);
    else if (flags & 0x02)
        sound(10);
    else if (flags & 0x10)
        sound(11);
    else
        sound(14);
}

void AsciiReplies::acknowledgement(const QString &text)
{
    // Only the first character counts. A missing or non-digit code is taken as 0, which reports
    // "command failed".
    const int code = !text.isEmpty() && isDigit(text.front()) ? text.front().digitValue() : 0;
    ReaderStatusLine *line = m_services.statusLine;
    // Code 1 runs through this block and its case below: the settings window is called for before
    // the success message is shown.
    if (code == 1) {
        ack(ackText(1), NoSound);
        if (m_services.readerConfig)
            m_services.readerConfig->showReaderSettingsWindow();
    }
    switch (code) {
    case 0:
        if (line)
            line->showError(ackText(0), 1);
        break;
    case 1:
        if (line)
            line->showSuccess(ackText(1), 5);
        break;
    case 2:
        ack(ackText(2), NoSound);
        sound(0);
        break;
    case 4:
        ack(ackText(4), NoSound);
        sound(3);
        break;
    case 5:
        if (line)
            line->showSuccess(ackText(5), 7);
        break;
    // Code 3 and those above 5 show nothing.
    default:
        break;
    }
}

void AsciiReplies::dataReply(const QString &reply)
{
    const QChar first = reply.isEmpty() ? QChar() : reply.front();
    if (first == QLatin1Char('@')) {
        showSerialNumberRecords(reply);
    } else if (first == QLatin1Char('L')) {
        blockReply(reply.mid(1), false);
    } else if (first == QLatin1Char('T')) {
        // The total length decides how much of the head goes: 12 characters lose 2 and 13 lose 1.
        // An even number is left either way, so replyByteAt reads the pairs in step. The M reply
        // below does the same.
        const QString text = reply.mid(reply.size() % 2 == 0 ? 2 : 1);
        if (text.startsWith(QLatin1Char('@')))
            showSerialNumberRecords(text);
        else
            blockReply(text, true);
    } else if (first == QLatin1Char('M')) {
        const QString text = reply.mid(reply.size() % 2 == 0 ? 2 : 1);
        // The first pair is the tag type and the rest is data.
        showAsciiBlockLine(text.mid(2), replyByteAt(text, 1), true);
    } else {
        numberedReply(reply);
    }
}

void AsciiReplies::numberedReply(const QString &reply)
{
    // Text without a leading digit goes to the data window unchanged.
    if (reply.isEmpty() || !isDigit(reply.front())) {
        if (m_services.data)
            m_services.data->dataAddItem(reply);
        return;
    }
    const QChar second = reply.size() > 1 ? reply.at(1) : QChar();
    if (second == QLatin1Char('G')) {
        // The leading digit is cut off, so the parser sees the same form as in an unnumbered
        // reply.
        if (m_services.parsers)
            m_services.parsers->asciiConfigReply(reply.mid(1));
    } else if (second == QLatin1Char('D')) {
        if (m_services.parsers)
            m_services.parsers->asciiStatusReply(reply.mid(1));
    } else if (mox::isNotHex(reply)) {
        if (m_services.version)
            m_services.version->versionAnzeigen(reply);
    } else {
        dataBlock(reply);
    }
}

void AsciiReplies::dataBlock(const QString &reply)
{
    // An odd length means one extra character in front; dropping it brings the pairs into step.
    const QString text = reply.size() % 2 == 0 ? reply : reply.mid(1);
    const qsizetype len = text.size();
    if (len < 10)
        return;
    if (text.startsWith(QLatin1Char('@')))
        return showSerialNumberRecords(text);
    // The length alone tells the layout. A is a block number and data, B has two more characters
    // between them that are skipped, and C is a tag type and data. With 8-character units, 10 is 2
    // + 8 and so A, 12 is 4 + 8 and so B, and 14 fits neither and is C. With 10-character units,
    // 12 is A, 14 is B and 22 is C.
    enum { A, B, C } kind;
    if (m_state.identity.deviceType == modDevProps::TypeLf10ByteBlocks)
        kind = len == 12 ? A : ((len - 4) % 10 == 0 ? B : C);
    else
        kind = (len == 10 || len == 18) ? A : ((len - 4) % 8 == 0 ? B : C);
    ack(QStringLiteral("block received"), SoundDataReceived);
    const int number = replyByteAt(text, 1);
    if (kind == A)
        showAsciiBlockLine(text.mid(2), number, false);
    else if (kind == B)
        showAsciiBlockLine(text.mid(4), number, false);
    else
        showAsciiBlockLine(text.mid(2), number, true);
}

void AsciiReplies::blockReply(const QString &text, bool withTagType)
{
    ack(QStringLiteral("block received"), SoundDataReceived);
    const int number = replyByteAt(text, 1);
    // With a tag type, the second pair is skipped too. The data goes out as it came, without the
    // ASCII display that showAsciiBlockLine applies.
    const QString data = text.mid(withTagType ? 4 : 2);
    if (m_services.data)
        m_services.data->dataToList(data + QStringLiteral(" [BLOCK ") + QString::number(number) +
                                    QLatin1Char(']'));
}

QString AsciiReplies::blockDataDisplay(const QString &data) const
{
    if (!m_settings.showAscii)
        return data;
    const bool snr = m_services.readerConfig && m_services.readerConfig->configSnrOption();
    // With the SNR option the first block stays hexadecimal and only the rest becomes characters:
    // of 24 characters at block size 16, 16 stay, then "-" and the last 8 converted.
    if (data.size() > 16 && snr) {
        const int size = blockSize();
        return data.left(size) + QLatin1Char('-') + hexToPrintable(data.mid(size));
    }
    return hexToPrintable(data);
}

void AsciiReplies::showAsciiBlockLine(const QString &data, int number, bool isTagType)
{
    if (!m_services.data)
        return;
    QString line = blockDataDisplay(data);
    // number is a tag type or a block number, depending on isTagType.
    if (isTagType)
        line += QStringLiteral(" [") + mox::tagTypeName(number, m_state.identity.deviceType) +
                QLatin1Char(']');
    else
        line += QStringLiteral(" [BLOCK ") + QString::number(number) + QLatin1Char(']');
    m_services.data->dataToList(line);
}

void AsciiReplies::showSerialNumberRecords(const QString &reply)
{
    ReplyDataWindow *host = m_services.data;
    const int size = blockSize();
    // The short form holds one serial number after two characters and carries no tag type, so the
    // family is derived from the first four characters of the serial.
    if (reply.size() == size + 2) {
        const QString serial = reply.mid(2);
        if (host)
            host->showSerialNumber(host->uidPrefixToFamily(serial.left(4)), serial, QString());
        ack(QStringLiteral("serialnumber received"), SoundDataReceived);
        return;
    }
    int count = 0;
    const qsizetype step = size + 4;
    if (reply.size() >= step) {
        // Each record is "@", one character, two for the tag type and then the serial: 20
        // characters at block size 16. The walk ends at the first step without "@", so 40
        // characters with "@" at 0 and 20 give two serial numbers.
        for (qsizetype p = 0; p < reply.size() && reply.at(p) == QLatin1Char('@'); p += step) {
            const QString record = reply.mid(p, step);
            const int tagType = replyByteAt(QStringView(record).mid(2), 1);
            if (host)
                host->showSerialNumber(tagType, record.mid(4, size), QString());
            ++count;
        }
    }
    // No record found: the status line gets an empty text and no received sound.
    if (count == 0)
        ack(QString(), NoSound);
    else if (count == 1)
        ack(QStringLiteral("serialnumber received"), SoundDataReceived);
    else
        ack(QStringLiteral("%1 serialnumbers received").arg(count), SoundDataReceived);
}
