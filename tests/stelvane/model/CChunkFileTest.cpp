/*
 * Checks CChunkFile in both directions: byte arrays put together by hand are scanned and their
 * entries compared, and what the writer produces is compared with such bytes or read back.
 * chunk(), stringBytes() and container() spell out the layout without using the writer, so a
 * mistake shared by writer and reader would still show. Scanning lists the last container first,
 * each followed by its chunks in file order, and later steps such as EnterChunk() and the
 * iterators work on those entries. Writing goes the other way: open, begin a container, begin and
 * end chunks, then close or let the destructor do it.
 */
#include "CChunkFile.h"
#include "CChunkIterator.h"
#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using testsupport::bytes;

// Lowest byte first: 23 becomes 17 00 00 00 in hex.
QByteArray le32(quint32 v)
{
    return bytes({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)});
}

// The header takes 10 bytes: four for the tag, two for the version and four for the size, which
// counts the data alone. A chunk holding "xyz" is therefore 13 bytes long, with no padding after
// it.
QByteArray chunk(const char *tag, quint16 version, const QByteArray &data)
{
    return QByteArray(tag, 4) + bytes({version & 0xFF, version >> 8}) + le32(data.size()) + data;
}

// A 16-bit length, low byte first, then the text without a terminator: "Saved config: x" has 15
// characters and takes 17 bytes.
QByteArray stringBytes(const QByteArray &text)
{
    return bytes({int(text.size() & 0xFF), int(text.size() >> 8)}) + text;
}

// A container around the given contents, with explicit length and trailer
// values when a test needs them broken.
QByteArray container(const QByteArray &contents, qint64 length = -1, qint64 trailer = -1)
{
    // The length covers the contents and the 8 trailer bytes, and the trailer value adds the 8
    // header bytes as well. For 15 bytes of contents these are 23 and 31. A negative argument asks
    // for the matching value.
    const quint32 l = length < 0 ? quint32(contents.size() + 8) : quint32(length);
    const quint32 t = trailer < 0 ? quint32(contents.size() + 16) : quint32(trailer);
    return "KVBL" + le32(l) + contents + "-LEN" + le32(t);
}

struct Scanned
{
    CChunkFile file;
    explicit Scanned(const QByteArray &data)
    {
        file.OpenReadBytes(data);
        file.Scan();
    }
    // Entry numbers start at 1, so the loop includes GetEntryCount() itself.
    QList<quint32> tags() const
    {
        QList<quint32> out;
        for (int i = 1; i <= file.GetEntryCount(); ++i)
            out << file.GetEntry(i)->tag;
        return out;
    }
};

constexpr quint32 K = CChunkFile::TagContainer;
// The array of five holds four characters and the terminator, so a literal of another length does
// not compile.
constexpr quint32 tagOf(const char (&t)[5])
{
    return CChunkFile::makeTag(t);
}

} // namespace

TEST(ChunkFile, WritesTheThirtyOneByteContainer)
{
    QByteArray out;
    {
        CChunkFile writer;
        ASSERT_TRUE(writer.OpenWriteBytes(&out));
        writer.BeginContainer(CChunkFile::TagContainer);
        writer.BeginWriteChunk(tagOf("ABCD"), 7);
        writer.WriteBytes("\x01\x02\x03\x04\x05", 5);
        writer.EndChunk();
        writer.EndContainer(CChunkFile::TagTrailer);
        EXPECT_TRUE(writer.IsGood());
        writer.CloseWrite();
    }
    // One chunk of 10 + 5 = 15 bytes gives a length of 15 + 8 = 23 and a trailer value of 15 + 16
    // = 31.
    const QByteArray expected = "KVBL" + le32(23) + "ABCD" + bytes({7, 0}) + le32(5) +
                                bytes({1, 2, 3, 4, 5}) + "-LEN" + le32(31);
    EXPECT_EQ(out, expected);
    ASSERT_EQ(out.size(), 31);

    Scanned s(out);
    ASSERT_EQ(s.file.GetEntryCount(), 2);
    const ChunkEntry *c = s.file.GetEntry(1);
    EXPECT_EQ(c->tag, K);
    EXPECT_EQ(c->dataOffset, 8);
    // The container's data is its chunks only: the 8 trailer bytes counted in the stored length of
    // 23 are taken off.
    EXPECT_EQ(c->dataSize, 15u);
    const ChunkEntry *e = s.file.GetEntry(2);
    EXPECT_EQ(e->tag, tagOf("ABCD"));
    EXPECT_EQ(e->version, 7);
    // 8 bytes of container header and 10 of chunk header come before the data.
    EXPECT_EQ(e->dataOffset, 18);
    EXPECT_EQ(e->dataSize, 5u);
    EXPECT_EQ(e->parent, c);
}

TEST(ChunkFile, ScanFramingCases)
{
    const QByteArray one = chunk("ABCD", 1, "xyz");
    struct Case
    {
        const char *name;
        QByteArray data;
        QList<quint32> tags;
    };
    // The smallest container is 16 bytes of framing plus one empty chunk of 10. The case with
    // trailer 25 has consistent lengths but is one byte short of that. Three stray bytes cannot
    // hold a chunk header and are passed over, and garbage in front does no harm because the
    // container is located from the trailer at the end.
    const Case cases[] = {
        {"empty", QByteArray(), {}},
        {"eight bytes", "-LEN" + le32(8), {}},
        {"no trailer tag", container(one).replace("-LEN", "-LEM"), {}},
        {"trailer 25", "KVBL" + le32(17) + QByteArray(9, 'x') + "-LEN" + le32(25), {}},
        {"smallest, 26", container(chunk("ABCD", 1, {})), {K, tagOf("ABCD")}},
        {"trailer beyond file", container(one, -1, 1000), {}},
        {"no header tag", container(one).replace("KVBL", "KVBX"), {}},
        // A length that disagrees with the trailer: listed, no chunks, and
        // nothing before it is looked for.
        {"length mismatch", container(one) + container(one, 99), {K}},
        {"stray bytes in contents", container(one + "abc"), {K, tagOf("ABCD")}},
        {"garbage before container", QByteArray("garbage!!") + container(one), {K, tagOf("ABCD")}},
    };
    for (const Case &c : cases) {
        Scanned s(c.data);
        EXPECT_EQ(s.tags(), c.tags) << c.name;
    }
}

TEST(ChunkFile, StackedContainersAreFoundFromTheEnd)
{
    const QByteArray a = container(chunk("A001", 1, "a") + chunk("A002", 1, "aa"));
    const QByteArray b = container(chunk("B001", 1, "b") + chunk("B002", 1, "bb"));
    Scanned s(QByteArray("ELF executable bytes") + a + b);
    EXPECT_EQ(s.tags(),
              (QList<quint32>{K, tagOf("B001"), tagOf("B002"), K, tagOf("A001"), tagOf("A002")}));
    // next links entries of the same level, so it leads from one container to the other past B001
    // and B002.
    EXPECT_EQ(s.file.GetEntry(1)->next, s.file.GetEntry(4));

    CChunkIterator it(s.file, CChunkIterator::Chunks);
    QList<quint32> walked;
    while (ChunkEntry *e = it.Next())
        walked << e->tag;
    EXPECT_EQ(walked, (QList<quint32>{tagOf("B001"), tagOf("B002"), tagOf("A001"), tagOf("A002")}));

    CChunkIterator containers(s.file, CChunkIterator::Containers);
    int count = 0;
    while (ChunkEntry *e = containers.Next()) {
        EXPECT_EQ(e->tag, K);
        ++count;
    }
    EXPECT_EQ(count, 2);

    // With a tag given, the iterator skips every other chunk. A002 occurs once, so the second call
    // already returns null.
    CChunkIterator tagged(s.file, CChunkIterator::Chunks, tagOf("A002"));
    ChunkEntry *e = tagged.Next();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->tag, tagOf("A002"));
    EXPECT_EQ(tagged.Next(), nullptr);
}

TEST(ChunkFile, GroupsNestAndBrokenGroupsBreakTheContainer)
{
    const QByteArray inner = chunk("STLV", 2, "prog") + chunk("MEM2", 1, "mem");
    const QByteArray group = chunk("DIXI", 1, stringBytes("Saved config: x") + inner);
    // Placed in front of each tested container: whether AAAA's container is listed shows if the
    // scan went on past the later one.
    const QByteArray before = container(chunk("AAAA", 1, "1"));
    {
        Scanned s(before + container(group + chunk("ZZZZ", 1, {})));
        EXPECT_EQ(s.tags(), (QList<quint32>{K, tagOf("DIXI"), tagOf("STLV"), tagOf("MEM2"),
                                            tagOf("ZZZZ"), K, tagOf("AAAA")}));
        const ChunkEntry *g = s.file.GetEntry(2);
        EXPECT_EQ(g->name, QStringLiteral("Saved config: x"));
        EXPECT_EQ(g->firstChild, s.file.GetEntry(3));
        EXPECT_EQ(s.file.GetEntry(4)->parent, g);
        // The group's next is entry 5, ZZZZ. Entries 3 and 4 lie inside the group and are reached
        // through firstChild.
        EXPECT_EQ(g->next, s.file.GetEntry(5));
    }
    struct Case
    {
        const char *name;
        QByteArray groupData;
    };
    // A group is held to stricter rules than a container, which tolerates stray bytes at its end.
    // In the second case the length says 10, but the cut to 6 bytes leaves only 4 characters; in
    // the third, one byte stands where the length needs two.
    const Case broken[] = {
        {"five stray bytes", stringBytes("g") + inner + "12345"},
        {"text longer than the group", stringBytes("group name").left(6)},
        {"no room for the text length", QByteArray("x")},
    };
    for (const Case &c : broken) {
        Scanned s(before + container(chunk("DIXI", 1, c.groupData)));
        ASSERT_GE(s.file.GetEntryCount(), 1) << c.name;
        EXPECT_EQ(s.tags().count(K), 1) << c.name << ": the container before must not be found";
    }
}

TEST(ChunkFile, OversizedHeaderIsPassedOver)
{
    // Claims 1000 bytes of data that are not there. The scan resumes right after this 10-byte
    // header instead of giving up, so GOOD is entry 2 with its data at offset 28.
    const QByteArray bad = QByteArray("BADC") + bytes({1, 0}) + le32(1000);
    Scanned s(container(bad + chunk("GOOD", 1, "ok")));
    ASSERT_GE(s.file.GetEntryCount(), 2);
    const ChunkEntry *e = s.file.GetEntry(2);
    EXPECT_EQ(e->tag, tagOf("GOOD"));
    EXPECT_EQ(e->dataOffset, 8 + 10 + 10);
}

TEST(ChunkFile, DeepGroupNestingIsBounded)
{
    QByteArray inner = chunk("LEAF", 1, {});
    // Each turn wraps everything so far in another group with an empty name, so the sizes have to
    // be built from the inside out.
    for (int i = 0; i < 200; ++i)
        inner = chunk("DIXI", 1, stringBytes({}) + inner);
    Scanned s(container(chunk("AAAA", 1, {})) + container(inner));
    EXPECT_LE(s.file.GetEntryCount(), CChunkFile::MaxGroupDepth + 3);
    // Nesting beyond the limit counts as a broken container: the one holding AAAA is not looked
    // for.
    EXPECT_EQ(s.tags().count(K), 1);
}

TEST(ChunkFile, ReadsInsideTheCurrentChunkOnly)
{
    const QByteArray data = bytes({0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77});
    // NEXT follows directly, so a read running past DATA would find bytes in the file; it has to
    // fail at the chunk's end all the same.
    Scanned s(container(chunk("DATA", 1, data) + chunk("NEXT", 1, "zz")));
    CChunkFile &f = s.file;
    ASSERT_TRUE(f.EnterChunk(f.GetEntry(2)));
    EXPECT_EQ(f.ReadU32(), 0x44332211u);
    EXPECT_EQ(f.ReadU32(), 0u) << "three bytes left";
    EXPECT_EQ(f.error(), CChunkFile::IoError);
    EXPECT_FALSE(f.IsGood());

    Scanned t(container(chunk("DATA", 1, data)));
    ASSERT_TRUE(t.file.EnterChunk(t.file.GetEntry(2)));
    EXPECT_EQ(t.file.ReadByte(), 0x11);
    EXPECT_EQ(t.file.ReadU16(), 0x3322);
    // Tags are read with the first byte highest, unlike ReadU16() and ReadU32(), which take the
    // lowest byte first.
    EXPECT_EQ(t.file.ReadTag(), 0x44556677u);
    EXPECT_TRUE(t.file.IsGood());

    Scanned u(container(chunk("DATA", 1, data)));
    ASSERT_TRUE(u.file.EnterChunk(u.file.GetEntry(2)));
    EXPECT_TRUE(u.file.Skip(5));
    EXPECT_FALSE(u.file.LeaveChunk(false)) << "two bytes unread";
    EXPECT_EQ(u.file.error(), CChunkFile::UnreadBytes);

    Scanned v(container(chunk("DATA", 1, data)));
    ASSERT_TRUE(v.file.EnterChunk(v.file.GetEntry(2)));
    EXPECT_TRUE(v.file.Skip(2));
    EXPECT_TRUE(v.file.LeaveChunk(true));
    // Filled with ones, so the zeros expected below can only come from the failed read. That read
    // also uses up the two bytes left, which is why none remain unread.
    char buffer[4] = {1, 1, 1, 1};
    // Entering the same chunk again starts at its first byte, whatever was read before.
    ASSERT_TRUE(v.file.EnterChunk(v.file.GetEntry(2)));
    EXPECT_TRUE(v.file.Skip(5));
    EXPECT_FALSE(v.file.ReadBytes(buffer, 4));
    EXPECT_EQ(QByteArray(buffer, 4), QByteArray(4, '\0'));
    EXPECT_EQ(v.file.unreadBytes(), 0u);
}

TEST(ChunkFile, WritesAndReadsFilesWithGroupsAndStrings)
{
    const QString path = testsupport::freshDir(QStringLiteral("chunks")) + "/saved.defg";
    {
        CChunkFile w;
        ASSERT_TRUE(w.OpenWrite(path));
        w.BeginContainer(CChunkFile::TagContainer);
        w.BeginWriteChunk(CChunkFile::TagGroup, 1);
        // A group's name is the first thing in its data, so it is written before any chunk inside
        // the group.
        w.WriteString(QStringLiteral("Saved config: dev\r\nsaved by me \u00e4"));
        w.BeginWriteChunk(CChunkFile::TagProgram, 2);
        w.WriteU32(0xDEADBEEF);
        // Closes the program chunk only. The group stays open and takes in the memory chunk as
        // well.
        w.EndChunk();
        w.BeginWriteChunk(CChunkFile::TagMemory, 1);
        w.WriteBlock("\x01\x02");
        // Left open: the destructor closes the group, the chunk and the container.
    }
    CChunkFile r(path);
    ASSERT_EQ(r.Scan(), 4);
    EXPECT_EQ(r.GetEntry(2)->name, QStringLiteral("Saved config: dev\r\nsaved by me \u00e4"));
    EXPECT_EQ(r.GetEntry(3)->tag, CChunkFile::TagProgram);
    EXPECT_EQ(r.GetEntry(3)->version, 2);
    ASSERT_TRUE(r.EnterChunk(r.GetEntry(4)));
    EXPECT_EQ(r.ReadBlock(), QByteArray("\x01\x02"));
    // Passing false demands that nothing is left, so this also shows that ReadBlock() consumed the
    // whole chunk.
    EXPECT_TRUE(r.LeaveChunk(false));
    EXPECT_EQ(r.GetPath(), path);
    EXPECT_EQ(r.GetLength(), QFile(path).size());
    EXPECT_GT(r.GetModificationTime(), 0u);
}

TEST(ChunkFile, TooLongStringIsRefusedAndKeepsTheOldFile)
{
    const QString path = testsupport::freshDir(QStringLiteral("long")) + "/x.dfg";
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    {
        CChunkFile w;
        ASSERT_TRUE(w.OpenWrite(path));
        w.BeginContainer(CChunkFile::TagContainer);
        w.BeginWriteChunk(CChunkFile::TagArguments, 1);
        // The 16-bit length of a string ends at 65535, so 70000 characters cannot be stored.
        w.WriteString(QString(70000, QLatin1Char('x')));
        EXPECT_FALSE(w.IsGood());
        // Once the writer has failed, this call must not touch its null source. The file is looked
        // at only after the block, when the destructor has finished with the writer.
        w.WriteBytes(nullptr, 3);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
}

TEST(ChunkFile, EntryNavigationAndFailedOpens)
{
    Scanned s(container(chunk("ABCD", 1, "x")));
    // PrevEntry() returns the entry at the index and then lowers the index, so a backward walk
    // starts at the entry count and ends with null at 0.
    int index = 2;
    EXPECT_EQ(s.file.PrevEntry(index), s.file.GetEntry(2));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(s.file.PrevEntry(index), s.file.GetEntry(1));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(s.file.PrevEntry(index), nullptr);
    EXPECT_EQ(s.file.GetEntry(3), nullptr);

    CChunkFile missing;
    EXPECT_FALSE(missing.OpenRead(QStringLiteral("/nonexistent/file.dfg")));
    EXPECT_EQ(missing.error(), CChunkFile::IoError);
    EXPECT_EQ(missing.Scan(), 0);
    CChunkFile empty;
    EXPECT_FALSE(empty.OpenRead(QString()));
}

TEST(ChunkFile, Crc32)
{
    // This is not the common CRC-32, which gives 0xCBF43926 for the same nine digits, so a library
    // routine cannot stand in for it.
    EXPECT_EQ(CChunkFile::crc32("123456789"), 0x2DFA4B78u);
    EXPECT_EQ(CChunkFile::crc32(QByteArray()), 0u);
    EXPECT_EQ(CChunkFile::crc32(bytes({0x01})), 0x0FC22F87u);

    const QString dir = testsupport::freshDir(QStringLiteral("crc"));
    QFile empty(dir + "/empty.dfg");
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_EQ(CChunkFile(dir + "/empty.dfg").ComputeCrc(), 0u);
    // Larger than one read block.
    QByteArray big(5000, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    QFile file(dir + "/big.dfg");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(big);
    // Closing flushes what QFile still buffers. Without it ComputeCrc(), which opens the path on
    // its own, could see a shorter file.
    file.close();
    EXPECT_EQ(CChunkFile(dir + "/big.dfg").ComputeCrc(), CChunkFile::crc32(big));
    EXPECT_EQ(CChunkFile().ComputeCrc(), 0u);
}

TEST(ChunkFile, FileKinds)
{
    // Only the last extension of the last path part counts, in either case, and both slash and
    // backslash separate parts. A dot in a directory name or an earlier extension gives 0.
    const std::pair<const char *, int> cases[] = {
        {"a.cfg", 1},         {"dir/A.DFG", 2},
        {"x/y/z.DEFG", 3},    {"fw.bl", 4},
        {"x.txt", 0},         {"noext", 0},
        {"dir.defg/file", 0}, {"dir.cfg\\file", 0},
        {"C:\\a\\b.Defg", 3}, {"archive.defg.bak", 0},
    };
    for (const auto &[path, kind] : cases)
        EXPECT_EQ(CChunkFile::GetFileKind(QString::fromLatin1(path)), kind) << path;
}
