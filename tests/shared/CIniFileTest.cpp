/*
 * Tests reading and editing INI text at two levels: CIniFile, which works on a named file, and
 * IniDocument, which parses and edits bytes in memory. Fixture tests get a folder of their own,
 * seed a file with raw bytes, call readers or writers and often compare the bytes left on disk, so
 * that comments, spelling and line endings are covered too. Calls that handle many keys at once
 * are measured against the same work done key by key. The stamp tests cover how a file is
 * recognised as unchanged or replaced.
 */
#include "CIniFile.h"
#include "IniDocument.h"

#include "TestSupport.h"
#include "UserPaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// The marker keeps a file that cannot be opened apart from an empty one. Without the Text flag, CR
// LF arrives untranslated.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

// Opening with WriteOnly cuts the old content first. A failed ASSERT leaves just this helper, and
// the calling test goes on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class IniFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Test names are unique within one fixture, so no two of its tests share a folder.
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = testsupport::freshDir(QString::fromLatin1(info->name()));
        m_path = m_dir + QStringLiteral("/settings.ini");
        // This sets the path and creates no file, so a test can start with the file missing.
        m_ini.setFilename(m_path);
    }

    QString m_dir;
    QString m_path;
    CIniFile m_ini;
};

} // namespace

TEST(IniNumbers, DecimalOrHexUpToTheFirstNonDigit)
{
    // Leading blanks and a sign are accepted, 0x selects hex, and reading stops at the first
    // character that is no digit; with no digits the result is 0. A leading 0 does not mean octal,
    // so 010 is 10. Values wrap to 32 bits: 4294967295 becomes -1.
    const struct
    {
        const char *text;
        qint32 value;
    } cases[] = {
        {"12", 12},
        {"-1", -1},
        {"+7", 7},
        {"  42abc", 42},
        {"0x1F", 31},
        {"0XfF", 255},
        {"-0x10", -16},
        {"0x", 0},
        {"abc", 0},
        {"1.5", 1},
        {"0x7FFFFFFF", 0x7FFFFFFF},
        {"4294967295", -1},
        {"-2147483648", INT32_MIN},
        {"010", 10},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CIniFile::parseNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST_F(IniFileTest, NamesCompareWithoutCaseAndKeepTheirSpelling)
{
    writeBytes(m_path, "[Options]\r\nKelvo=5\r\n");
    EXPECT_EQ(m_ini.GetNumber("OPTIONS", "kelvo", 0), 5);
    // Blanks around the section name are ignored in the lookup as well.
    EXPECT_EQ(m_ini.GetString(" options ", "KELVO", "x"), "5");

    m_ini.WriteNumber("options", "KELVO", 7);
    EXPECT_EQ(readBytes(m_path), "[Options]\r\nKelvo=7\r\n");
    // Name lists start with an empty entry, so the real names begin at index 1 and an empty list
    // still has one element.
    EXPECT_EQ(m_ini.GetAllKeyNames("oPtIoNs"), QStringList({"", "Kelvo"}));
}

TEST_F(IniFileTest, NumbersBooleansAndDefaults)
{
    writeBytes(m_path, "[N]\nhex=0x1F\nempty=\ntext=abc\nquoted=\"12\"\n");
    EXPECT_EQ(m_ini.GetNumber("N", "hex", 0), 31);
    // An empty value counts as missing and gives the default, whereas text without digits is a
    // value and gives 0.
    EXPECT_EQ(m_ini.GetNumber("N", "empty", 9), 9);
    EXPECT_EQ(m_ini.GetNumber("N", "text", 9), 0);
    // The surrounding quotes are removed before the number is parsed.
    EXPECT_EQ(m_ini.GetNumber("N", "quoted", 0), 12);
    EXPECT_EQ(m_ini.GetNumber("N", "missing", -3), -3);
    EXPECT_EQ(m_ini.GetNumber("Missing", "hex", 4), 4);

    m_ini.WriteNumber("B", "on", -1);
    m_ini.WriteNumber("B", "off", 0);
    EXPECT_TRUE(readBytes(m_path).endsWith("[B]\non=-1\noff=0\n"));
    // On is stored as -1, so callers have to test for nonzero and not for 1. The default passed
    // differs from the expected result, so a failed lookup cannot pass for a good one.
    EXPECT_NE(m_ini.GetNumber("B", "on", 0), 0);
    EXPECT_EQ(m_ini.GetNumber("B", "on", 0), -1);
    EXPECT_EQ(m_ini.GetNumber("B", "off", -1), 0);
}

TEST_F(IniFileTest, EmptyFilenameWritesNothingAndReadsDefaults)
{
    writeBytes(m_path, "[Options]\r\nKelvo=5\r\n");
    // An explicitly empty name turns file access off; the constructor without arguments picks a
    // default file instead.
    CIniFile ini(QString{});
    ini.WriteNumber("Options", "Kelvo", 1);
    ini.WriteString("Options", "New", "x");
    ini.DeleteKey("Options", "Kelvo");
    ini.DeleteSection("Options");
    EXPECT_EQ(ini.GetNumber("Options", "Kelvo", 1), 1);
    EXPECT_EQ(ini.GetString("Options", "Kelvo", "d"), "d");
    EXPECT_EQ(ini.GetAllSectionNames(), QStringList({""}));
    EXPECT_EQ(readBytes(m_path), "[Options]\r\nKelvo=5\r\n");
    // Shows that none of the calls created another file in this folder.
    EXPECT_EQ(QDir(m_dir).entryList(QDir::Files), QStringList({"settings.ini"}));
}

TEST_F(IniFileTest, ChangesKeepCommentsOrderAndLineEndings)
{
    const QByteArray before = "; Tavro settings\r\n"
                              "\r\n"
                              "[A]\r\n"
                              "; first\r\n"
                              "x = 1\r\n"
                              "noequals\r\n"
                              "\r\n"
                              "; about B\r\n"
                              "[B]\r\n"
                              "y=2\r\n"
                              "z=3\r\n"
                              "[C]\r\n"
                              "w=4";
    writeBytes(m_path, before);

    // The new line goes behind "noequals" but before the blank line, so the blank line and the
    // comment about B stay next to B.
    m_ini.WriteString("a", "new", "n"); // after the last line of A
    m_ini.WriteString("B", "Y", "two"); // in place, spelling kept
    m_ini.DeleteKey("B", "z");
    // The text ends in "w=4" without a line break, so one has to be added before the new header.
    m_ini.WriteString("D", "k", "v"); // new section at the end
    m_ini.DeleteKey("A", "missing");  // changes nothing
    // Removes the header and its entries up to the next header, so D behind it stays.
    m_ini.DeleteSection("c");

    EXPECT_EQ(readBytes(m_path), "; Tavro settings\r\n"
                                 "\r\n"
                                 "[A]\r\n"
                                 "; first\r\n"
                                 "x = 1\r\n"
                                 "noequals\r\n"
                                 "new=n\r\n"
                                 "\r\n"
                                 "; about B\r\n"
                                 "[B]\r\n"
                                 "y=two\r\n"
                                 "[D]\r\n"
                                 "k=v\r\n");
    EXPECT_EQ(m_ini.GetAllSectionNames(), QStringList({"", "A", "B", "D"}));
    EXPECT_EQ(m_ini.GetAllKeyNames("A"), QStringList({"", "x", "new"}));
    EXPECT_EQ(m_ini.GetString("A", "x", ""), "1");
    // A line without "=" is kept in the file but is no key, so it is not listed and its lookup
    // gives the default.
    EXPECT_EQ(m_ini.GetString("A", "noequals", "dflt"), "dflt");
}

TEST_F(IniFileTest, FileWithoutLineBreakOrWithLfKeepsItsForm)
{
    // The one line break present decides the form of the new ones. The unfinished last line is
    // closed first; otherwise "y=2" would run into "x=1".
    writeBytes(m_path, "[A]\nx=1");
    m_ini.WriteString("A", "y", "2");
    EXPECT_EQ(readBytes(m_path), "[A]\nx=1\ny=2\n");

    QFile::remove(m_path);
    m_ini.WriteString("A", "x", "1"); // a new file gets CR LF
    EXPECT_EQ(readBytes(m_path), "[A]\r\nx=1\r\n");
}

TEST_F(IniFileTest, MissingFileReadsEmpty)
{
    EXPECT_EQ(m_ini.GetString("A", "x", "dflt"), "dflt");
    EXPECT_EQ(m_ini.GetAllSectionNames(), QStringList({""}));
    EXPECT_EQ(m_ini.GetAllKeyNames("A"), QStringList({""}));
    // Deleting from a missing file must not create it.
    m_ini.DeleteSection("A");
    EXPECT_FALSE(QFileInfo::exists(m_path));
}

TEST_F(IniFileTest, LongValuesAndLongNameListsReadWhole)
{
    QString longValue;
    for (int i = 0; i < 2000; ++i)
        longValue += QChar(u'a' + i % 26);
    m_ini.WriteString("Long", "value", longValue);
    EXPECT_EQ(m_ini.GetString("Long", "value", ""), longValue);

    // 300 sections of 20 characters: far beyond a 4096-character list.
    QByteArray bytes;
    QStringList expected{""};
    for (int i = 0; i < 300; ++i) {
        // The number is padded to three digits, as in Section_007_padding; the list must come back
        // in file order.
        const QString name = QStringLiteral("Section_%1_padding").arg(i, 3, 10, QChar(u'0'));
        expected.append(name);
        bytes += "[" + name.toLatin1() + "]\r\nk=v\r\n";
    }
    writeBytes(m_path, bytes);
    EXPECT_EQ(m_ini.GetAllSectionNames(), expected);
}

TEST_F(IniFileTest, ValuesKeepTheirText)
{
    // Reading strips outer blanks and a matching pair of quotes, so the writer has to protect
    // values that have them. The empty text must come back as empty and not as the default.
    const QString values[] = {"  padded  ", "\"quoted\"",       "'single'", "a=b;c",
                              "\"open",     "caf\u00e9 \u20ac", ""};
    for (const QString &v : values) {
        m_ini.WriteString("V", "k", v);
        EXPECT_EQ(m_ini.GetString("V", "k", "dflt"), v) << v.toStdString();
    }
    // A line break cannot add lines (or sections) of its own.
    m_ini.WriteString("V", "k", "a\r\n[Injected]\r\nx=1");
    EXPECT_EQ(m_ini.GetAllSectionNames(), QStringList({"", "V"}));
    // CR and LF each become one blank, hence two blanks in each place.
    EXPECT_EQ(m_ini.GetString("V", "k", ""), "a  [Injected]  x=1");
    // The code page: one byte per character.
    m_ini.WriteString("V", "k", "\u20ac");
    EXPECT_EQ(readBytes(m_path), "[V]\r\nk=\x80\r\n");
}

TEST_F(IniFileTest, UnreadableFileIsNeitherReadNorOverwritten)
{
    QDir().mkpath(m_path); // a folder where the file should be
    // A file that exists but cannot be read must not be taken for an empty one, or the next write
    // would replace its content with a single key.
    EXPECT_EQ(m_ini.GetString("A", "x", "dflt"), "dflt");
    m_ini.WriteString("A", "x", "1");
    EXPECT_TRUE(QFileInfo(m_path).isDir());

    const QString big = m_dir + QStringLiteral("/big.ini");
    {
        // The block closes the file, so its buffered bytes are on disk before the reader opens it.
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[A]\r\nx=1\r\n");
        // One byte over the limit. The first lines stay valid, so size is the one reason for the
        // default below.
        f.resize(IniDocument::kMaxFileBytes + 1);
    }
    CIniFile ini(big);
    EXPECT_EQ(ini.GetString("A", "x", "dflt"), "dflt");
    ini.WriteString("A", "x", "2");
    EXPECT_EQ(QFileInfo(big).size(), IniDocument::kMaxFileBytes + 1);
}

// The bytes go straight into the result, sized by the file's stated size; a
// file that holds more than it states (as the kernel's files do, stated as
// empty) is still read whole.
TEST(IniDocumentRead, AFileHoldingMoreThanItsStatedSizeIsReadWhole)
{
    const QString path = QStringLiteral("/proc/self/maps");
    // Guards the premise: with any other stated size the test would not reach the case it is meant
    // for.
    ASSERT_EQ(QFileInfo(path).size(), 0);
    QByteArray bytes;
    ASSERT_EQ(IniDocument::readFile(path, &bytes), IniDocument::LoadResult::Loaded);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray all = file.readAll();
    // The maps of this process: more than a few blocks, the same first line.
    EXPECT_GT(bytes.size(), 4096);
    // The memory map can change between the two reads, so only the first lines are compared and
    // not the whole texts.
    EXPECT_EQ(bytes.left(bytes.indexOf('\n')), all.left(all.indexOf('\n')));
    EXPECT_TRUE(bytes.endsWith('\n'));
}

TEST(IniFileNames, DefaultAndBareNames)
{
    CIniFile ini;
    EXPECT_EQ(ini.Filename(), userpaths::programDir() + u'/' + userpaths::programName() + ".ini");

    // A name without a folder is placed in the configuration folder and not in the working
    // directory.
    CIniFile bare(QStringLiteral("bare-name-test.ini"));
    bare.WriteString("S", "k", "v");
    const QString expected = userpaths::configDir() + QStringLiteral("/bare-name-test.ini");
    EXPECT_EQ(bare.resolvedPath(), expected);
    EXPECT_EQ(readBytes(expected), "[S]\r\nk=v\r\n");
    // This file lies outside the per-test folders, so the test removes it itself.
    QFile::remove(expected);
}

TEST(IniDocument, ReadsLinesAsTheProfileFunctionsDo)
{
    const QByteArray input("\xEF\xBB\xBF[First]\n"
                           "=novalue\n"
                           ";k=comment\n"
                           "bare\n"
                           "q1='one'\n"
                           "q2=\"\n"
                           "  spaced  =  v  \r\n"
                           "[unclosed\n"
                           "[ Second ] trailing]\n"
                           "dup=1\n"
                           "DUP=2\n"
                           "[first]\n"
                           "late=3\n");
    const IniDocument doc = IniDocument::parse(input);
    // The leading byte order mark is skipped. "[unclosed" is no header, so "First" continues past
    // it; a header runs to the last bracket of its line, which leaves the inner one in the name.
    EXPECT_EQ(doc.sectionNames(), QStringList({"First", "Second ] trailing"}));
    // Not listed are the line with no name before "=", the comment and the line without "=".
    EXPECT_EQ(doc.keyNames(u"first"), QStringList({"q1", "q2", "spaced"}));
    EXPECT_EQ(doc.value(u"First", u"q1"), "one");
    // A lone quote has no partner and stays part of the value.
    EXPECT_EQ(doc.value(u"First", u"q2"), "\"");
    EXPECT_EQ(doc.value(u"First", u"spaced"), "v");
    EXPECT_FALSE(doc.value(u"First", u"k").has_value());
    EXPECT_FALSE(doc.value(u"First", u"late").has_value()); // the first section counts
    EXPECT_EQ(doc.keyNames(u"Second ] trailing"), QStringList({"dup"}));
    // Of keys that differ only in case the first one counts; the second is neither listed nor
    // read.
    EXPECT_EQ(doc.value(u"Second ] trailing", u"dup"), "1");
    EXPECT_EQ(doc.toBytes(), input); // every byte kept
}

TEST_F(IniFileTest, NamesWithLineBreaksOrZeroCharactersFindWhatTheyWrote)
{
    // A name with a line break is stored with a blank in its place; it must
    // find that entry again instead of adding a new one on every write.
    for (int i = 0; i < 3; ++i) {
        m_ini.WriteString("Sec\ntion", "ke\r\ny", QString::number(i));
        m_ini.WriteNumber("Sec\ntion", "n", i);
    }
    // Three rounds leave one section and one entry per key, since the lookup replaces line breaks
    // just as the writer does.
    EXPECT_EQ(m_ini.GetAllSectionNames(), QStringList({"", "Sec tion"}));
    EXPECT_EQ(m_ini.GetAllKeyNames("Sec\ntion"), QStringList({"", "ke  y", "n"}));
    EXPECT_EQ(m_ini.GetString("Sec\ntion", "ke\r\ny", "dflt"), "2");
    EXPECT_EQ(m_ini.GetNumber("Sec\ntion", "n", -5), 2);
    m_ini.DeleteKey("Sec\ntion", "ke\r\ny");
    EXPECT_EQ(m_ini.GetAllKeyNames("Sec tion"), QStringList({"", "n"}));

    // Texts pass as C strings: a zero character ends a name or a value, as it
    // would have ended the text handed to the profile functions.
    m_ini.WriteString(QStringLiteral("Z"), QStringLiteral("name"),
                      QStringLiteral("Reader") + QChar(0) + QStringLiteral("junk"));
    EXPECT_EQ(m_ini.GetString("Z", "name", "dflt"), "Reader");
    m_ini.WriteString(QStringLiteral("Z"), QStringLiteral("k") + QChar(0) + QStringLiteral("x"),
                      "1");
    EXPECT_EQ(m_ini.GetString("Z", "k", "dflt"), "1");
    EXPECT_FALSE(readBytes(m_path).contains('\0'));

    // The same rules for what the file holds: every listed name reads.
    const IniDocument doc = IniDocument::parse(QByteArray("[S\0x]\nk\rey=v\0w\n", 15));
    // The length is passed with the bytes because the text contains zeros and would otherwise end
    // at the first one. Name and value stop at the zero, and the CR inside the key reads as a
    // blank.
    EXPECT_EQ(doc.sectionNames(), QStringList({"S"}));
    EXPECT_EQ(doc.keyNames(u"S"), QStringList({"k ey"}));
    EXPECT_EQ(doc.value(u"S", u"k\rey"), "v");
}

TEST_F(IniFileTest, ReadsSeeEveryChangeMadeElsewhereAtOnce)
{
    CIniFile other(m_path);
    m_ini.WriteString("A", "x", "1");
    EXPECT_EQ(other.GetString("A", "x", ""), "1");
    // Changes of the same length in quick succession, through another
    // instance and behind the instances' backs.
    for (int i = 2; i <= 9; ++i) {
        m_ini.WriteString("A", "x", QString::number(i));
        EXPECT_EQ(other.GetString("A", "x", ""), QString::number(i));
        // The length stays the same and the times may fall into one clock tick, so neither is
        // enough to notice the change. With i = 2 the file goes from 2 back to 1, and both
        // instances must see it.
        writeBytes(m_path, "[A]\r\nx=" + QByteArray::number(i - 1) + "\r\n");
        EXPECT_EQ(m_ini.GetString("A", "x", ""), QString::number(i - 1));
        EXPECT_EQ(other.GetNumber("A", "x", 0), i - 1);
    }
    QFile::remove(m_path);
    // Once the file is gone, text read earlier must not be returned.
    EXPECT_EQ(other.GetString("A", "x", "gone"), "gone");
    EXPECT_EQ(other.GetAllSectionNames(), QStringList({""}));
}

// A section read in one call gives what a key list and a lookup per key
// give; a section written in one call leaves the bytes a deletion and a write
// per entry leave, for files an operator may have edited.
TEST_F(IniFileTest, ASectionReadOrWrittenInOneCallMatchesOneCallPerKey)
{
    // The third file gathers the awkward forms: a header in other case, a quoted value, the same
    // key twice, a line without "=" and a last line without a break.
    const QByteArray files[] = {
        "",
        "[List]\r\n1=a\r\n",
        "; note\r\n[Other]\r\nk=v\r\n\r\n[list]\r\n2 = \"b\" \r\nTWO=dup\r\n2=second\r\n; c\r\n"
        "x\r\n[Tail]\r\nt=1",
        "[List]\nA=1\n[Other]\nk=v\n",
    };
    // No results are spelled out for the repeated key, the empty key or the line break; whatever
    // the single calls leave is the reference.
    const CIniFile::Entries writes[] = {
        {},
        {{"1", "x,y,z"}, {"2", " padded "}, {"3", "\"quoted\""}, {"1", "again"}, {"", "no"}},
        {{"Key", "line\r\nbreak"}, {"key", "same key"}},
    };
    int n = 0;
    for (const QByteArray &file : files) {
        const QString path = m_dir + QStringLiteral("/case%1.ini").arg(n++);
        writeBytes(path, file);
        CIniFile ini(path);
        CIniFile::Entries expected;
        const QStringList keys = ini.GetAllKeyNames("LIST");
        // Starts at 1 to pass over the empty first entry.
        for (qsizetype i = 1; i < keys.size(); ++i)
            expected.emplace_back(keys[i], ini.GetString("LIST", keys[i], "<none>"));
        EXPECT_EQ(ini.GetSectionEntries("LIST"), expected) << file.constData();

        for (const CIniFile::Entries &entries : writes) {
            writeBytes(path, file);
            // The section is deleted first because WriteSectionEntries replaces it as a whole; old
            // keys that are not in the list do not survive.
            ini.DeleteSection("List");
            for (const auto &[key, value] : entries)
                ini.WriteString("List", key, value);
            const QByteArray oneByOne = readBytes(path);
            // Restores the starting bytes so that both ways work on the same input.
            writeBytes(path, file);
            ini.WriteSectionEntries("List", entries);
            EXPECT_EQ(readBytes(path), oneByOne) << file.constData();
        }
    }
    CIniFile none{QString()};
    EXPECT_TRUE(none.GetSectionEntries("List").empty());
}

TEST_F(IniFileTest, KeysWrittenInOneCallMatchOneCallPerKeyAndUnchangedKeysWriteNothing)
{
    const QByteArray files[] = {
        "",
        "[Kelvo]\r\npAddress1=21\r\npReader1=1\r\nother=x\r\n",
        "; note\r\n[kelvo]\r\nPREADER2=1\r\n\r\n[Tail]\r\nt=1",
    };
    // A value writes the key and nullopt deletes it, in list order: the third list writes pReader1
    // and then removes it again. Keys not named, such as "other", stay, unlike with
    // WriteSectionEntries.
    const CIniFile::KeyChanges changes[] = {
        {},
        {{"pAddress1", "22"}, {"pReader1", std::nullopt}, {"pAddress2", "23"}},
        {{"pReader2", std::nullopt}, {"pReader1", "1"}, {"pReader1", std::nullopt}},
        {{"pAddress1", "21"}, {"pReader1", "1"}},
    };
    int n = 0;
    for (const QByteArray &file : files) {
        for (const CIniFile::KeyChanges &keys : changes) {
            const QString path = m_dir + QStringLiteral("/keys%1.ini").arg(n++);
            writeBytes(path, file);
            CIniFile ini(path);
            for (const auto &[key, value] : keys) {
                if (value)
                    ini.WriteString("Kelvo", key, *value);
                else
                    ini.DeleteKey("Kelvo", key);
            }
            const QByteArray oneByOne = readBytes(path);
            writeBytes(path, file);
            // Taken after the file is restored, so that a different inode can only come from the
            // WriteKeys call below.
            const quint64 inode = CIniFile::FileStamp::of(path).inode;
            ini.WriteKeys("Kelvo", keys);
            EXPECT_EQ(readBytes(path), oneByOne) << file.constData();
            // A file that would not change is not written again (a write
            // replaces the file).
            if (oneByOne == file) {
                // Reached, for example, by the last list on the second file, where 21 and 1 are
                // already stored, and by the empty list.
                EXPECT_EQ(CIniFile::FileStamp::of(path).inode, inode) << file.constData();
            }
        }
    }
}

TEST(IniDocument, ValuesWrittenInOneCallMatchOneCallPerKey)
{
    const QByteArray files[] = {
        "",
        "[List]\r\n1=a\r\n",
        "; note\r\n[Other]\r\nk=v\r\n\r\n[list]\r\n2 = \"b\" \r\nTWO=dup\r\n2=second\r\n; c\r\n"
        "x\r\n\r\n; before tail\r\n[Tail]\r\nt=1",
        "[List]\nA=1\n[Other]\nk=v\n",
        "[List]\r\n; only a comment",
        "[List]\r\nA=1",
    };
    // Some entries read back as something else than they were written as: "a=b" with 1 reads as
    // key "a", ";c" becomes a comment, and "[f" with "x]" forms the header line "[f=x]", which
    // changes the section that "g" falls into. Setting all values at once has to follow these
    // shifts exactly as single calls do.
    const std::vector<IniDocument::Entry> writes[] = {
        {},
        {{"1", "x,y,z"}, {"2", " padded "}, {"3", "\"quoted\""}, {"1", "again"}, {"", "no"}},
        {{"Key", "line\r\nbreak"}, {"key", "same key"}, {"a", "changed"}, {"A", "1"}},
        {{"2", "changed"}, {"2", "\"b\""}, {"new", "1"}, {"NEW", "2"}},
        {{"a=b", "1"}, {";c", "2"}, {"[d]", "3"}, {"e", "4"}},
        {{"[f", "x]"}, {"g", "5"}},
        // The Kelvin sign folds to "k" but has no byte of its own.
        {{"k", "1"}, {QString(QChar(0x212A)), "2"}, {QString(QChar(0x212A)) + "x", "3"}},
    };
    for (const QByteArray &file : files) {
        for (const std::vector<IniDocument::Entry> &entries : writes) {
            IniDocument oneByOne = IniDocument::parse(file);
            for (const IniDocument::Entry &e : entries)
                oneByOne.setValue(u"List", e.key, e.value);
            IniDocument together = IniDocument::parse(file);
            together.setValues(u"List", entries);
            EXPECT_EQ(together.toBytes(), oneByOne.toBytes()) << file.constData();
            // The document reads as the file it writes.
            EXPECT_EQ(IniDocument::parse(together.toBytes()).toBytes(), together.toBytes());
            // Equal bytes do not prove that both documents hold the same entries in memory, so
            // their number is compared too.
            EXPECT_EQ(together.entries(u"List").size(), oneByOne.entries(u"List").size());
        }
    }
}

TEST(IniFileInMemory, ReadsAndChangesBytesWithoutAFile)
{
    CIniFile ini = CIniFile::inMemory("[A]\r\nn=0x10\r\nt=text\r\n");
    EXPECT_EQ(ini.GetNumber("a", "N", -1), 16);
    EXPECT_EQ(ini.GetString("A", "t", "<none>"), "text");
    EXPECT_EQ(ini.GetAllSectionNames(), QStringList({"", "A"}));
    // Unlike with an empty file name, where writes are dropped, the changes are kept in the object
    // and later reads see them.
    ini.WriteString("B", "k", "v");
    ini.DeleteKey("A", "t");
    EXPECT_EQ(ini.GetString("B", "k", "<none>"), "v");
    EXPECT_EQ(ini.GetString("A", "t", "<none>"), "<none>");
    EXPECT_TRUE(ini.resolvedPath().isEmpty());
    EXPECT_TRUE(ini.readError().isEmpty());
}

// A file whose times lie well before it was read is known unchanged by its
// stamp alone; times close to the read (a write may have come in the same
// clock tick) or kept coarsely by the file system are not.
TEST(IniFileStamp, SettledOnlyWhenTheTimesLieWellBeforeTheRead)
{
    using Stamp = CIniFile::FileStamp;
    constexpr qint64 second = 1'000'000'000;
    // The odd fraction makes times derived from this value look finely kept; wholeSecond ends in
    // nine zeros and stands for a file system that keeps full seconds.
    const qint64 read = 1'700'000'000 * second + 123'456'789;
    const qint64 wholeSecond = 1'699'999'990 * second;
    const struct
    {
        // Both times must be old enough: one of them closer to the read than FineTimesNs leaves
        // the stamp unsettled. For whole seconds, +9 lies about 1.1 seconds before the read and is
        // too close, while +7 lies about 3.1 seconds before it and settles.
        qint64 modified, changed;
        bool exists, settled;
    } cases[] = {
        {read - 10 * second, read - 10 * second, true, true},
        {read - 10 * second, read - 10 * second, false, false},
        {read - Stamp::FineTimesNs + 1, read - second, true, false},
        {read - second, read - Stamp::FineTimesNs + 1, true, false},
        {read - Stamp::FineTimesNs - 1, read - Stamp::FineTimesNs - 1, true, true},
        {read, read, true, false},
        // Times in whole seconds: settled only two seconds on.
        {wholeSecond + 9 * second, wholeSecond + 9 * second, true, false},
        {wholeSecond + 7 * second, wholeSecond + 7 * second, true, true},
    };
    for (const auto &c : cases) {
        Stamp stamp;
        stamp.exists = c.exists;
        stamp.modifiedNs = c.modified;
        stamp.changedNs = c.changed;
        // The pointer difference prints the row number of the failing case.
        EXPECT_EQ(stamp.settledAt(read), c.settled) << (&c - cases);
    }
}

// What the stamp of a settled file must catch: a rewrite in place of the same
// length whose modification time differs by a millisecond, and a file put in its place with
// the same length and the same times.
TEST_F(IniFileTest, StampSeesSameLengthRewritesAndReplacedFiles)
{
    using Stamp = CIniFile::FileStamp;
    EXPECT_FALSE(Stamp::of(m_path).exists);
    writeBytes(m_path, "[A]\r\nx=1\r\n");
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-3600);
    // ReadWrite keeps the content, which WriteOnly would cut to nothing before the time is set.
    auto setTime = [](const QString &path, const QDateTime &when) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    };
    setTime(m_path, old);
    const Stamp before = Stamp::of(m_path);
    EXPECT_TRUE(before.exists);
    EXPECT_EQ(before, Stamp::of(m_path));

    {
        // Writing through ReadWrite keeps the same file and length. The block ends before the time
        // is set, as bytes flushed later would move the modification time again.
        QFile f(m_path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write("[A]\r\nx=2\r\n");
    }
    setTime(m_path, old.addMSecs(1));
    EXPECT_NE(before, Stamp::of(m_path));

    const QString other = m_dir + QStringLiteral("/other.ini");
    // Created while the first file still exists, so the two cannot share an inode.
    writeBytes(other, "[A]\r\nx=3\r\n");
    setTime(other, old);
    ASSERT_TRUE(QFile::remove(m_path));
    ASSERT_TRUE(QFile::rename(other, m_path));
    const Stamp replaced = Stamp::of(m_path);
    EXPECT_EQ(replaced.size, before.size);
    EXPECT_EQ(replaced.modifiedNs, before.modifiedNs);
    // Size and modification time agree here, so another part of the stamp has to tell the two
    // files apart.
    EXPECT_NE(replaced, before);
    EXPECT_EQ(m_ini.GetString("A", "x", ""), "3");
}
