/*
 * Supplies the query bytes for two adapter protocols and turns a raw answer into an Adapter.
 * ParseReply refuses oversized answers, takes the protocol from the first four bytes, steps over
 * them and hands a Cursor on the rest to the parser for that protocol. A parser that misses
 * something it needs returns early with the protocol set but the text empty, so the text, not the
 * protocol, tells whether an adapter was recognised. Nothing is kept between calls.
 */
#include "DiscoveryReply.h"

#include <algorithm>
#include <cstring>

namespace discovery {

namespace {

constexpr quint8 LantronixQuery[] = {0x00, 0x00, 0x00, 0xF6};
constexpr quint8 LantronixAnswer[] = {0x00, 0x00, 0x00, 0xF7};
constexpr quint8 DigiQuery[] = {'D',  'I',  'G',  'I',  0x00, 0x01, 0x00,
                                0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr quint8 DigiMagic[] = {'D', 'I', 'G', 'I'};
constexpr quint32 ModelXP1 = 0x00243158; // 58 31 24 00, little-endian
constexpr quint32 ModelXP3 = 0x00243258;
constexpr std::size_t MacBytes = 6;
enum DigiTag : quint8 { TagValue = 0, TagMac = 1, TagNameA = 4, TagNameB = 8, TagNameC = 13 };

// A cursor over the answer: reads never go past its end.
class Cursor
{
public:
    Cursor(const quint8 *bytes, std::size_t length)
        : m_bytes(bytes)
        , m_left(length)
    {}
    std::size_t left() const { return m_left; }
    // Reads little-endian and consumes n bytes, though only the first four reach the value. With
    // fewer bytes left it uses those: 58 31 alone, read as four, gives 0x3158.
    quint32 number(std::size_t n)
    {
        n = std::min(n, m_left);
        quint32 value = 0;
        for (std::size_t i = 0; i < n && i < 4; ++i)
            value |= quint32(m_bytes[i]) << (8 * i);
        skip(n);
        return value;
    }
    QString text(std::size_t n)
    {
        n = std::min(n, m_left);
        // Up to the first NUL: the adapters end their texts with one.
        std::size_t used = 0;
        while (used < n && m_bytes[used] != 0)
            ++used;
        QString s = QString::fromLatin1(reinterpret_cast<const char *>(m_bytes), qsizetype(used));
        // All n bytes are consumed even when a NUL cut the text short, so the cursor lands on the
        // next field.
        skip(n);
        return s;
    }
    const quint8 *at() const { return m_bytes; }
    void skip(std::size_t n)
    {
        n = std::min(n, m_left);
        m_bytes += n;
        m_left -= n;
    }

private:
    const quint8 *m_bytes;
    std::size_t m_left;
};

QString macText(const quint8 *m)
{
    return QString::asprintf("MAC:%02X-%02X-%02X-%02X-%02X-%02X", m[0], m[1], m[2], m[3], m[4],
                             m[5]);
}

Adapter parseLantronix(Cursor c)
{
    Adapter a;
    a.protocol = Protocol::Lantronix;
    c.skip(2);
    // Little-endian: 05 06 gives 0x0605, which the text shows as v6.05.
    const quint16 version = quint16(c.number(2));
    const quint32 tag = c.number(4);
    QString model;
    if (tag == ModelXP1)
        model = QStringLiteral("XP1");
    else if (tag == ModelXP3)
        model = QStringLiteral("XP3");
    else
        return a;
    // Checked first because the unsigned subtraction below would wrap with fewer than six bytes
    // left. The MAC is taken from the last six bytes, whatever lies between it and the model tag.
    if (c.left() < MacBytes)
        return a;
    c.skip(c.left() - MacBytes);
    const quint8 *m = c.at();
    a.text = QString::asprintf("%s v%X.%02X ", model == QLatin1String("XP1") ? "XP1" : "XP3",
                               unsigned(version >> 8), unsigned(version & 0xFF)) +
             macText(m);
    a.version = version;
    a.portSuffix = QString::fromLatin1(LantronixDevicePort);
    return a;
}

Adapter parseDigi(Cursor c)
{
    Adapter a;
    a.protocol = Protocol::Digi;
    quint16 value = 0;
    QString mac, nameA, nameB, nameC;
    // Each field is a tag byte, a length byte and that many value bytes; a repeated tag overwrites
    // the earlier value.
    while (c.left() >= 2) {
        const quint8 tag = quint8(c.number(1));
        const std::size_t length = c.number(1);
        if (tag == TagValue && length == 2) {
            value = quint16(c.number(2));
        } else if (tag == TagMac && length == MacBytes && c.left() >= MacBytes) {
            mac = macText(c.at());
            c.skip(MacBytes);
        } else if (tag == TagNameA) {
            nameA = c.text(length);
        } else if (tag == TagNameB) {
            nameB = c.text(length);
        } else if (tag == TagNameC) {
            nameC = c.text(length);
        } else {
            // Also takes a value or MAC field of unexpected length, so that the loop stays in step
            // with the fields.
            c.skip(length);
        }
    }
    // These three are required, while nameA may be missing.
    if (mac.isEmpty() || nameB.isEmpty() || nameC.isEmpty())
        return a;
    a.text = nameC + QLatin1Char(' ') + nameB + QLatin1Char(' ') + mac;
    a.version = value;
    a.portSuffix = QString::fromLatin1(DigiDevicePort);
    a.displayName = nameA;
    if (!nameA.isEmpty())
        a.text += QLatin1Char('(') + nameA + QLatin1Char(')');
    return a;
}

} // namespace

// Hands out a static array, which the caller must not free; length is written in every case, so it
// must not be null.
const quint8 *Query(Protocol protocol, std::size_t *length)
{
    switch (protocol) {
    case Protocol::Lantronix:
        *length = sizeof LantronixQuery;
        return LantronixQuery;
    case Protocol::Digi:
        *length = sizeof DigiQuery;
        return DigiQuery;
    case Protocol::None:
        break;
    }
    *length = 0;
    return nullptr;
}

Protocol ProtocolOf(const quint8 *bytes, std::size_t length)
{
    if (!bytes || length < 4)
        return Protocol::None;
    if (std::memcmp(bytes, LantronixAnswer, 4) == 0)
        return Protocol::Lantronix;
    if (std::memcmp(bytes, DigiMagic, 4) == 0)
        return Protocol::Digi;
    return Protocol::None;
}

Adapter ParseReply(const quint8 *bytes, std::size_t length)
{
    if (length >= MaxReply)
        return {};
    const Protocol protocol = ProtocolOf(bytes, length);
    Cursor c(bytes, length);
    c.skip(4);
    switch (protocol) {
    case Protocol::Lantronix:
        return parseLantronix(c);
    case Protocol::Digi:
        return parseDigi(c);
    case Protocol::None:
        break;
    }
    return {};
}

} // namespace discovery
