/*
 * Checks how the 103-byte configuration register is filled from reader replies, packed for sending
 * and kept in a file. Raw bytes and hex text must load the same values, and neither touches byte
 * 101. The senders place the leading part of the register behind a fixed prefix. In the file, a
 * CRC over the register bytes decides whether a load is accepted, and a refused load leaves the
 * caller's register as it was.
 */
#include "ConfigurationRegister.h"
#include "CalcCrc32.h"
#include "ConfigFile.h"
#include "ConfigSender.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Byte i becomes seed + i modulo 256, so neighbours differ and a shift by one position shows.
// filled(1) holds 102 at index 101.
ConfigurationRegister filled(quint8 seed)
{
    ConfigurationRegister r;
    for (int i = 0; i < ConfigurationRegister::Size; ++i)
        r.set(i, quint8(seed + i));
    return r;
}
} // namespace

TEST(ConfigurationRegister, BusReplyFillsAllButByte101)
{
    ConfigurationRegister r;
    r.set(101, 0x5A);
    QByteArray data(103, char(0x11));
    r.configFromBytes(data);
    for (int i = 0; i < 103; ++i)
        EXPECT_EQ(r.at(i), i == 101 ? 0x5A : 0x11) << i;
}

TEST(ConfigurationRegister, ShortRepliesZeroFillTheRest)
{
    struct Case
    {
        int length;
        // First index that must read zero. The register starts out filled because old contents
        // past the end of a reply must not survive.
        int firstZero;
    };
    for (const Case c : {Case{88, 88}, Case{15, 15}, Case{0, 0}}) {
        ConfigurationRegister r = filled(1);
        r.configFromBytes(QByteArray(c.length, char(0x77)));
        for (int i = 0; i < 103; ++i) {
            const int expected = i == 101 ? 102 : (i < c.firstZero ? 0x77 : 0);
            EXPECT_EQ(r.at(i), expected) << c.length << " byte " << i;
        }
        ConfigurationRegister t = filled(1);
        // Two '7' digits make one byte 0x77, so this text describes the same reply as the raw
        // bytes above.
        t.configFromHexText(QString(c.length * 2, QLatin1Char('7')), false);
        EXPECT_EQ(t, r) << c.length;
    }
}

TEST(ConfigurationRegister, ReplyByteAtByMode)
{
    struct Case
    {
        const char16_t *text;
        int n;
        bool bus;
        int expected;
    };
    // n counts from 1. In bus mode it picks a character, so "AB" with 2 gives 'B' = 66; otherwise
    // it picks a digit pair, so "0A1F" with 2 gives 0x1F = 31. A bad digit ends the number,
    // leaving 1 for "1Z" and 0 for "Z1"; positions outside the text give 0.
    const Case cases[] = {
        {u"AB", 2, true, 66},    {u"AB", 3, true, 0},    {u"0A1F", 2, false, 31},
        {u"0A1F", 1, false, 10}, {u"0A1F", 3, false, 0}, {u"000000001Z", 5, false, 1},
        {u"0", 1, false, 0},     {u"Z1", 1, false, 0},   {u"ff", 1, false, 255},
        {u"", 1, true, 0},       {u"AB", 0, true, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ConfigurationRegister::replyByteAt(QStringView(c.text), c.n, c.bus), c.expected)
            << QString::fromUtf16(c.text).toStdString() << " " << c.n << " " << c.bus;
}

TEST(ConfigurationRegister, HexTextFillsBytesPairByPair)
{
    ConfigurationRegister r;
    r.set(101, 9);
    QString text;
    for (int i = 0; i < 103; ++i)
        text += QStringLiteral("%1").arg(i, 2, 16, QLatin1Char('0'));
    r.configFromHexText(text, false);
    for (int i = 0; i < 103; ++i)
        EXPECT_EQ(r.at(i), i == 101 ? 9 : i);
}

TEST(ConfigSender, LengthsByDeviceAndOption)
{
    EXPECT_EQ(ConfigSender::configurationLength(0x2026, true), 103);
    EXPECT_EQ(ConfigSender::configurationLength(0x2026, false), 103);
    // For 0x2029 the option decides between 15 and 88 bytes, while 0x2026 takes the whole register
    // either way.
    EXPECT_EQ(ConfigSender::configurationLength(0x2029, true), 15);
    EXPECT_EQ(ConfigSender::configurationLength(0x2029, false), 88);
    const ConfigurationRegister r = filled(0);
    for (int n : {103, 15, 88}) {
        const QByteArray d = ConfigSender::busData(r, n);
        ASSERT_EQ(d.size(), n + 2);
        EXPECT_EQ(d.left(2), QByteArray("\x02\x38", 2));
        EXPECT_EQ(d.mid(2), r.bytes().left(n));
    }
}

TEST(ConfigSender, AsciiCommand)
{
    ConfigurationRegister r;
    r.set(0, 0x00);
    r.set(1, 0x0A);
    r.set(2, 0xFF);
    const QString c = ConfigSender::asciiCommand(r, 88);
    // After C00 each byte takes two upper-case digits with leading zeros kept, so 88 bytes give
    // 176 characters.
    EXPECT_TRUE(c.startsWith(QStringLiteral("C00000AFF")));
    EXPECT_EQ(c.size(), 3 + 176);
}

TEST(ConfigSender, UhfImageByFirmware)
{
    EXPECT_EQ(ConfigSender::zubImageLength(0x101), 52);
    EXPECT_EQ(ConfigSender::zubImageLength(0x102), 76);
    EXPECT_EQ(ConfigSender::zubImageLength(0x105), 76);
    EXPECT_EQ(ConfigSender::zubImageLength(0x106), 117);
}

TEST(CalcCrc32, CheckValue)
{
    // The well-known check value of standard CRC-32. Empty input gives 0 because the start value
    // and the final inversion cancel out.
    EXPECT_EQ(CalcCrc32::crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(CalcCrc32::crc32(""), 0u);
}

TEST(ConfigFile, ZeroRegisterLayout)
{
    const QByteArray f = ConfigFile::fileBytes(ConfigurationRegister{});
    ASSERT_EQ(f.size(), 126);
    EXPECT_EQ(f.left(19), QByteArray("TAVROCONFIGURATION1"));
    EXPECT_EQ(f.mid(19, 103), QByteArray(103, '\0'));
    const quint32 crc = CalcCrc32::crc32(QByteArray(103, '\0'));
    // The CRC follows 19 header and 103 register bytes, lowest byte first.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(quint8(f[122 + i]), (crc >> (8 * i)) & 0xFF);
}

TEST(ConfigFile, RoundTripTamperAndErrors)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("conf.cfg"));
    const ConfigurationRegister saved = filled(3);
    ASSERT_TRUE(ConfigFile::save(path, saved).isEmpty());

    ConfigurationRegister loaded;
    EXPECT_EQ(ConfigFile::load(path, loaded), ConfigFile::LoadResult::Loaded);
    // filled(3) holds 104 at index 101, so a file, unlike a reader reply, restores that byte too.
    EXPECT_EQ(loaded, saved);

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // Another header with a matching CRC still loads.
    bytes.replace(0, 19, QByteArray(19, 'x'));
    // readAll left the position at the end, so without the seek the changed bytes would be
    // appended instead of replacing the old ones.
    f.seek(0);
    f.write(bytes);
    f.close();
    ConfigurationRegister again;
    EXPECT_EQ(ConfigFile::load(path, again), ConfigFile::LoadResult::Loaded);
    EXPECT_EQ(again, saved);

    // First, middle and last register byte, then the lowest CRC byte: one flipped bit in each must
    // be noticed.
    for (int at : {19, 19 + 50, 19 + 102, 122}) {
        QByteArray t = bytes;
        t[at] = char(t[at] ^ 0x01);
        const QString tampered = dir.filePath(QStringLiteral("t.cfg"));
        QFile tf(tampered);
        ASSERT_TRUE(tf.open(QIODevice::WriteOnly | QIODevice::Truncate));
        tf.write(t);
        tf.close();
        ConfigurationRegister keep = filled(9);
        QString text;
        EXPECT_EQ(ConfigFile::load(tampered, keep, &text), ConfigFile::LoadResult::Invalid) << at;
        EXPECT_EQ(text, QStringLiteral("configuration file invalid !"));
        EXPECT_EQ(keep, filled(9));
    }

    ConfigurationRegister keep = filled(4);
    QString text;
    // A path that cannot be opened gives Error, not Invalid, and also leaves the register alone.
    // save has no result code: its text is empty on success and describes the failure otherwise.
    EXPECT_EQ(ConfigFile::load(dir.filePath(QStringLiteral("none/x.cfg")), keep, &text),
              ConfigFile::LoadResult::Error);
    EXPECT_TRUE(text.contains(QStringLiteral("in procedure loadConfig of Modul mox")));
    EXPECT_EQ(keep, filled(4));
    text = ConfigFile::save(dir.filePath(QStringLiteral("none/x.cfg")), saved);
    EXPECT_TRUE(
        text.contains(QStringLiteral("in procedure saveConfig of Formular frmReaderSettings")));
    // A short file reads zeros past its end and fails the CRC.
    QFile shortFile(dir.filePath(QStringLiteral("short.cfg")));
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    shortFile.write("TAVRO");
    shortFile.close();
    EXPECT_EQ(ConfigFile::load(shortFile.fileName(), keep), ConfigFile::LoadResult::Invalid);
}
