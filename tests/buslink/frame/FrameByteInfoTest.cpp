// The monitor tooltip's description of the frame byte under the pointer,
// for a table of frames and pointer positions.

#include "FrameByteInfo.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The monitor text of a line of tokens ("FD 21 11 02" -> "<FD><21><11><02>"),
// a line break after each FE.
QString tokens(const char *spaced)
{
    // Every token becomes four characters, brackets included, which at() relies on when it turns a
    // token number into a position.
    QString out;
    for (const QString &t : QString::fromLatin1(spaced).split(' ', Qt::SkipEmptyParts)) {
        out += QLatin1Char('<') + t + QLatin1Char('>');
        if (t == QLatin1String("FE"))
            out += QStringLiteral("\r\n");
    }
    return out;
}

// The description with the pointer on character `offset` (0-3) of token
// number `token` (counted from 0) of the last line.
QString at(const QString &text, int token, int offset = 1)
{
    // The search starts three characters before the end, so the break that follows a closing FE is
    // passed over and the one found, if there is one, ends the line before. A single-line text
    // gives -1 and the line starts at 0.
    const qsizetype lineStart = text.lastIndexOf(QStringLiteral("\r\n"), text.size() - 3);
    const qsizetype start = lineStart < 0 ? 0 : lineStart + 2;
    // Token 3 with offset 1 is start + 13, the first hex digit of the fourth token.
    return utl::monitorByteInfoAt(text, start + 4 * token + offset);
}

struct InfoCase
{
    // Becomes the suffix of the test's name, so it has to be unique in the table and made of
    // letters, digits or underscores.
    const char *name;
    const char *frame;
    // Counts every token on the line, dummy and shift bytes included.
    int token;
    const char *expected;
};

class FrameByteInfo : public ::testing::TestWithParam<InfoCase>
{};

TEST_P(FrameByteInfo, DescribesTheByte)
{
    const InfoCase &c = GetParam();
    EXPECT_EQ(at(tokens(c.frame), c.token), QString::fromLatin1(c.expected));
}

constexpr const char *Version = "FD 21 11 02 3C 7A FE";
constexpr const char *VersionReply = "FB 11 21 02 00 12 34 56 78 20 26 01 02 03 04 AA BB FE";
// Counted from 0, token 7 (03) is the block count, token 9 (01) the data type and token 11 (08)
// the block size.
constexpr const char *TagData = "FB 11 21 41 00 01 00 03 04 01 05 08 AA BB FE";

// The start byte decides the wording: after FD token 3 reads "cmd=", after FB it reads "msg=".
// Codes without a name stay hexadecimal (40, 99), while lengths and counts are decimal, so 0C
// gives "len=12". In the shifted case F8 02 stands for FD, and the text sits on the second byte of
// the pair.
INSTANTIATE_TEST_SUITE_P(
    Table, FrameByteInfo,
    ::testing::Values(InfoCase{"start", Version, 0, "start of command"},
                      InfoCase{"dst", Version, 1, "dst=21"}, InfoCase{"src", Version, 2, "src=11"},
                      InfoCase{"cmd", Version, 3, "cmd=version"}, InfoCase{"crc", Version, 4, "3C"},
                      InfoCase{"end", Version, 6, "end of message"},
                      InfoCase{"dstNoLeadingZero", "FD 05 11 02 05 FE", 1, "dst=5"},
                      InfoCase{"dataKeepsTwoDigits", "FD 05 11 02 05 FE", 4, "05"},
                      InfoCase{"shifted", "FD 21 11 84 00 F8 02 FE", 6, "(SHIFTED:) FD"},
                      InfoCase{"shiftByte", "FD 21 11 84 00 F8 02 FE", 5, "shift character"},
                      InfoCase{"dummyAtStart", "FF FF FD 21 FE", 1, "dummy byte"},
                      InfoCase{"ffInFrame", "FD 21 11 FF FE", 3, "FF"},
                      InfoCase{"msg", VersionReply, 3, "msg=version"},
                      InfoCase{"err", VersionReply, 4, "err=no error"},
                      InfoCase{"serial0", VersionReply, 5, "serial# 0=12"},
                      InfoCase{"serial3", VersionReply, 8, "serial# 3=78"},
                      InfoCase{"hwMajor", VersionReply, 14, "HW major=04"},
                      InfoCase{"beyondTable", VersionReply, 15, "AA"},
                      InfoCase{"msg40", "FB 11 21 40 00 01 FE", 3, "msg=40"},
                      InfoCase{"len40", "FB 11 21 40 00 01 02 03 04 05 0C FE", 10, "len=12"},
                      InfoCase{"blocks", TagData, 7, "number of blocks=3"},
                      InfoCase{"dataType", TagData, 9, "data type=serial numer"},
                      InfoCase{"blockSize", TagData, 11, "block size=8"},
                      InfoCase{"errName", "FB 11 21 84 83 FE", 4, "err=write failed"},
                      InfoCase{"cmdByValue", "FD 21 11 99 FE", 3, "cmd=99"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FrameByteInfoText, AnyCharacterOfTheTokenGivesTheSameText)
{
    const QString text = tokens(Version);
    // Offsets 0 and 3 are the angle brackets, 1 and 2 the digits.
    for (int offset = 0; offset < 4; ++offset)
        EXPECT_EQ(at(text, 2, offset), "src=11") << offset;
}

TEST(FrameByteInfoText, DummyBytesAfterAFrame)
{
    // The text has two lines and at() counts from the second, so token 0 is an FF and token 3 is
    // the 21 after FD. The finished frame above must not make those FF bytes count as frame
    // content.
    const QString text = tokens("FD 21 11 02 3C 7A FE") + tokens("FF FF FD 21 FE");
    EXPECT_EQ(at(text, 0), "dummy byte");
    EXPECT_EQ(at(text, 3), "dst=21");
}

TEST(FrameByteInfoText, NothingWithoutAToken)
{
    // Position 4 is a letter with no bracketed token around it.
    EXPECT_EQ(utl::monitorByteInfoAt(QStringLiteral("hello world"), 4), "");
    EXPECT_EQ(utl::monitorByteInfoAt(QStringLiteral(""), 0), "");
    EXPECT_EQ(utl::monitorByteInfoAt(QStringLiteral("<41>"), -1), "");
    // A token at the very start with nothing before it.
    EXPECT_EQ(utl::monitorByteInfoAt(QStringLiteral("<41>"), 1), "");
    // A start byte describes itself, whereas the lone 41 above has no start byte to give it a
    // place in a frame.
    EXPECT_EQ(utl::monitorByteInfoAt(QStringLiteral("<FD>"), 1), "start of command");
}

TEST(FrameByteInfoText, EscapedAddressShiftsTheMessageCode)
{
    // The fourth token is the escape pair's second byte, not the code.
    const QString text = tokens("FB F8 01 21 41 00 01");
    // F8 01 spends two tokens on one address byte, so the source 21 and the code 41 sit at tokens
    // 3 and 4 instead of 2 and 3.
    EXPECT_EQ(at(text, 6), "01");
    EXPECT_EQ(at(text, 2), "(SHIFTED:) dst=FB");
}

} // namespace
