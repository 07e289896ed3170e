#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;

// A tag as the big-endian number of its four characters.
constexpr quint32 chunkTag(const char (&text)[5])
{
    return (quint32(quint8(text[0])) << 24) | (quint32(quint8(text[1])) << 16) |
           (quint32(quint8(text[2])) << 8) | quint32(quint8(text[3]));
}

// One container or chunk found by CChunkFile::Scan. Entries are owned by the
// file object and stay valid until the next Scan or the object's end.
struct ChunkEntry
{
    qint64 dataOffset = 0; // file position of the data (a container: of its contents)
    quint32 dataSize = 0;
    quint32 tag = 0;
    quint16 version = 0; // 0 for a container
    quint8 type = 0;     // always 0; the iterator's type mask tests it
    QString name;        // a "DIXI" group's text, else empty
    ChunkEntry *parent = nullptr;
    ChunkEntry *next = nullptr;
    ChunkEntry *firstChild = nullptr;
    ChunkEntry *lastChild = nullptr; // keeps appending a child cheap
};

// Reads and writes the program's chunk container format: containers framed by
// "KVBL" + u32 length and a "-LEN" + u32 size trailer, found from the end of a
// file (so they can be stacked, e.g. behind the executable), each holding
// chunks of tag, u16 version, u32 size and data. Numbers are little-endian,
// tags four characters in reading order. Errors never throw: they set a sticky
// error code that callers test with IsGood().
//
// The reader works on any random-access bytes: a file (OpenRead) or a byte
// array (OpenReadBytes). Writing goes to a file through QSaveFile, so a failed
// write never replaces the old file, or to a byte array (OpenWriteBytes).
class CChunkFile
{
public:
    enum ErrorCode { NoError = 0, IoError = 1, UnreadBytes = 3 };

    static constexpr quint32 makeTag(const char (&text)[5]) { return chunkTag(text); }
    static constexpr quint32 TagContainer = chunkTag("KVBL");
    static constexpr quint32 TagTrailer = chunkTag("-LEN");
    static constexpr quint32 TagGroup = chunkTag("DIXI");
    static constexpr quint32 TagProgram = chunkTag("STLV");
    static constexpr quint32 TagMemory = chunkTag("MEM2");
    static constexpr quint32 TagOldMemory = chunkTag("DMEM");
    static constexpr quint32 TagArguments = chunkTag("ARGV");

    static constexpr int ChunkHeaderSize = 10;
    static constexpr int ContainerHeaderSize = 8;
    static constexpr int TrailerSize = 8;
    // Header, trailer and one chunk header without data.
    static constexpr int MinContainerSize = ContainerHeaderSize + TrailerSize + ChunkHeaderSize;
    static constexpr int MaxStringLength = 0xFFFF;
    // Bounds that keep a crafted file from exhausting memory or the stack.
    static constexpr int MaxGroupDepth = 64;
    static constexpr int MaxEntries = 1 << 16;
    static constexpr int MaxHeaderReads = 1 << 20;

    // File kinds by extension.
    enum FileKind {
        KindNone = 0,
        KindSource = 1,   // .cfg
        KindProgram = 2,  // .dfg
        KindConfig = 3,   // .defg
        KindFirmware = 4, // .bl
    };
    static int GetFileKind(const QString &path);

    CChunkFile();
    explicit CChunkFile(const QString &path);
    ~CChunkFile();
    CChunkFile(const CChunkFile &) = delete;
    CChunkFile &operator=(const CChunkFile &) = delete;

    // Reading.
    bool OpenRead(const QString &path);
    bool OpenReadBytes(const QByteArray &bytes);
    void CloseRead();
    int Scan();
    int GetEntryCount() const { return int(m_entries.size()); }
    ChunkEntry *GetEntry(int index) const;
    ChunkEntry *PrevEntry(int &index) const;
    ChunkEntry *ValidateEntry(ChunkEntry *entry);
    bool EnterChunk(ChunkEntry *entry);
    bool LeaveChunk(bool skipRest);
    bool IsGood();
    int error() const { return m_error; }
    quint32 currentTag() const { return m_curTag; }
    quint16 currentVersion() const { return m_curVersion; }
    quint32 currentSize() const { return m_curSize; }
    quint32 unreadBytes() const { return m_curLeft; }

    quint8 ReadByte();
    quint16 ReadU16();
    quint32 ReadU32();
    quint32 ReadTag();
    bool ReadBytes(char *buffer, quint32 count);
    QByteArray ReadBlock();
    QString ReadString();
    bool Skip(quint32 count);

    QString GetPath() const;
    qint64 GetLength() const;
    quint32 GetModificationTime() const;
    quint32 ComputeCrc() const;
    static quint32 crc32(QByteArrayView bytes, quint32 value = 0);

    // Writing.
    bool OpenWrite(const QString &path);
    bool OpenWriteBytes(QByteArray *target);
    void CloseWrite();
    void Close();
    void BeginContainer(quint32 tag);
    void BeginWriteChunk(quint32 tag, quint16 version);
    void EndChunk();
    void EndContainer(quint32 trailerTag);
    void WriteByte(quint8 value);
    void WriteU16(quint16 value);
    void WriteU32(quint32 value);
    void WriteTag(quint32 tag);
    void WriteBytes(const char *bytes, qint64 count);
    void WriteBlock(QByteArrayView bytes);
    void WriteString(const QString &text);

private:
    void setError(int code);
    bool readAt(qint64 pos, char *buffer, qint64 count);
    bool readHeader8(qint64 pos, quint32 *tag, quint32 *value);
    ChunkEntry *addEntry(ChunkEntry *parent, ChunkEntry **lastSibling);
    qint64 parseChunks(ChunkEntry *parent, qint64 pos, qint64 size, int depth);
    bool needUnread(quint32 count);
    bool ReadBytesIfAvailable(char *buffer, quint32 count);
    bool writeRaw(const char *bytes, qint64 count);
    bool writeU32At(qint64 pos, quint32 value);
    void finishWriting();

    std::unique_ptr<QIODevice> m_read;
    QString m_readPath;
    std::unique_ptr<QIODevice> m_write;
    QString m_writePath;
    std::vector<std::unique_ptr<ChunkEntry>> m_entries;
    int m_error = NoError;
    int m_headerReads = 0;
    bool m_writeFailed = false;
    QByteArray *m_writeTarget = nullptr;

    quint32 m_curTag = 0;
    quint16 m_curVersion = 0;
    quint32 m_curSize = 0;
    quint32 m_curLeft = 0;

    std::vector<qint64> m_lengthPositions;
    bool m_containerOpen = false;
};
