/*
 * Reads and writes files made of containers, each holding tagged, versioned chunks that can nest
 * in groups. For reading, open, then Scan, which builds the tree of entries from the last
 * container backwards, then EnterChunk, the Read calls and LeaveChunk for an entry. For writing,
 * the Begin calls write a zero length and push its position on m_lengthPositions; the End calls
 * pop it and fill in the real value, so they must pair up in order. The first error stays in
 * m_error, and a failed write also makes CloseWrite drop the new file.
 */
#include "CChunkFile.h"

#include "AnsiCodec.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

constexpr qint64 kCrcBlock = 2048;
constexpr quint32 kCrcPolynomial = 0x0FC22F87;

quint32 be32(const char *p)
{
    return (quint32(quint8(p[0])) << 24) | (quint32(quint8(p[1])) << 16) |
           (quint32(quint8(p[2])) << 8) | quint32(quint8(p[3]));
}

quint32 le32(const char *p)
{
    return quint32(quint8(p[0])) | (quint32(quint8(p[1])) << 8) | (quint32(quint8(p[2])) << 16) |
           (quint32(quint8(p[3])) << 24);
}

quint16 le16(const char *p)
{
    return quint16(quint8(p[0]) | (quint8(p[1]) << 8));
}

} // namespace

int CChunkFile::GetFileKind(const QString &path)
{
    // Both separators count, so a dot in a folder name is not taken for the start of an extension.
    const qsizetype slash =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return KindNone;
    const QString ext = name.mid(dot).toLower();
    if (ext == QLatin1String(".cfg"))
        return KindSource;
    if (ext == QLatin1String(".dfg"))
        return KindProgram;
    if (ext == QLatin1String(".defg"))
        return KindConfig;
    if (ext == QLatin1String(".bl"))
        return KindFirmware;
    return KindNone;
}

CChunkFile::CChunkFile() = default;

CChunkFile::CChunkFile(const QString &path)
{
    OpenRead(path);
}

CChunkFile::~CChunkFile()
{
    // Open chunks and the container get their lengths here, so destroying the object completes a
    // file still being written, and CloseWrite then commits it unless a write failed.
    finishWriting();
    m_entries.clear();
    CloseRead();
    CloseWrite();
}

void CChunkFile::setError(int code)
{
    if (m_error == NoError)
        m_error = code;
}

// ---------------------------------------------------------------- reading

bool CChunkFile::OpenRead(const QString &path)
{
    CloseRead();
    if (path.isEmpty()) {
        setError(IoError);
        return false;
    }
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        setError(IoError);
        return false;
    }
    m_read = std::move(file);
    m_readPath = path;
    return true;
}

bool CChunkFile::OpenReadBytes(const QByteArray &bytes)
{
    // Leaves the path empty, which is how ComputeCrc and GetModificationTime tell bytes in memory
    // from a file.
    CloseRead();
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    m_read = std::move(buffer);
    return true;
}

void CChunkFile::CloseRead()
{
    m_read.reset();
    m_readPath.clear();
    m_curLeft = 0;
}

bool CChunkFile::readAt(qint64 pos, char *buffer, qint64 count)
{
    if (!m_read || pos < 0 || !m_read->seek(pos))
        return false;
    return m_read->read(buffer, count) == count;
}

bool CChunkFile::readHeader8(qint64 pos, quint32 *tag, quint32 *value)
{
    char bytes[8];
    if (!readAt(pos, bytes, sizeof bytes))
        return false;
    *tag = be32(bytes);
    *value = le32(bytes + 4);
    return true;
}

// m_entries owns the entries in the order found, while the links form the tree: with a parent the
// entry joins its children, otherwise the top-level chain that ends at *lastSibling. Links stay
// good as the vector grows because it holds pointers.
ChunkEntry *CChunkFile::addEntry(ChunkEntry *parent, ChunkEntry **lastSibling)
{
    m_entries.push_back(std::make_unique<ChunkEntry>());
    ChunkEntry *entry = m_entries.back().get();
    entry->parent = parent;
    if (parent) {
        if (parent->lastChild)
            parent->lastChild->next = entry;
        else
            parent->firstChild = entry;
        parent->lastChild = entry;
    } else if (lastSibling) {
        if (*lastSibling)
            (*lastSibling)->next = entry;
        *lastSibling = entry;
    }
    return entry;
}

int CChunkFile::Scan()
{
    m_entries.clear();
    m_headerReads = 0;
    if (!m_read)
        return 0;
    qint64 end = m_read->size();
    ChunkEntry *lastContainer = nullptr;
    // Starts at the last trailer: its total gives the container's start, and that start is the end
    // of the container before it.
    while (end > TrailerSize) {
        quint32 tag = 0;
        quint32 total = 0;
        if (!readHeader8(end - TrailerSize, &tag, &total))
            break;
        if (tag != TagTrailer || total > end || total < quint32(MinContainerSize))
            break;
        const qint64 start = end - total;
        quint32 headTag = 0;
        quint32 length = 0;
        if (!readHeader8(start, &headTag, &length) || headTag != TagContainer)
            break;
        ChunkEntry *container = addEntry(nullptr, &lastContainer);
        container->dataOffset = start + ContainerHeaderSize;
        container->dataSize = total - ContainerHeaderSize - TrailerSize;
        container->tag = TagContainer;
        // The header's length leaves out the trailer, so the two must differ by exactly its size.
        // The entry is already recorded by now and stays in the list, without children.
        if (quint64(length) + TrailerSize != total)
            break;

        qint64 pos = container->dataOffset;
        qint64 left = container->dataSize;
        bool broken = false;
        while (left >= ChunkHeaderSize) {
            // parseChunks leaves passed-over headers out of its count, so it can return less than
            // it was given and is called again for the rest.
            const qint64 taken = parseChunks(container, pos, left, 0);
            if (taken <= 0 || taken > left) {
                broken = true;
                break;
            }
            pos += taken;
            left -= taken;
        }
        // Stops the scan at a damaged container; the entries found up to here are kept and
        // counted.
        if (broken || left > 0)
            break;
        // The next container must end exactly where this one begins.
        if (start <= TrailerSize)
            break;
        end = start;
    }
    return GetEntryCount();
}

// Returns the bytes accounted for: every recorded chunk with its header. A
// header claiming more data than is left is passed over and not counted.
qint64 CChunkFile::parseChunks(ChunkEntry *parent, qint64 pos, qint64 size, int depth)
{
    qint64 accounted = 0;
    while (size >= ChunkHeaderSize) {
        char header[ChunkHeaderSize];
        // Because of passed-over headers the same bytes can be parsed more than once, so this
        // counter, which runs over the whole scan, bounds the work. Returning 0 makes the callers
        // treat the container as broken.
        if (++m_headerReads > MaxHeaderReads || !readAt(pos, header, sizeof header))
            return 0;
        const quint32 tag = be32(header);
        const quint16 version = le16(header + 4);
        const quint32 dataSize = le32(header + 6);
        size -= ChunkHeaderSize;
        pos += ChunkHeaderSize;
        if (dataSize > size)
            continue;
        if (GetEntryCount() >= MaxEntries)
            return 0;
        ChunkEntry *entry = addEntry(parent, nullptr);
        entry->dataOffset = pos;
        entry->dataSize = dataSize;
        entry->tag = tag;
        entry->version = version;
        accounted += qint64(dataSize) + ChunkHeaderSize;

        if (tag == TagGroup) {
            // A group's text must fit its data and the nested chunks must
            // fill the rest exactly; anything else breaks the container.
            if (depth >= MaxGroupDepth || dataSize < 2)
                return 0;
            char lengthBytes[2];
            if (!readAt(pos, lengthBytes, 2))
                return 0;
            const quint16 nameLength = le16(lengthBytes);
            if (qint64(nameLength) + 2 > qint64(dataSize))
                return 0;
            QByteArray name(nameLength, '\0');
            if (nameLength > 0 && !readAt(pos + 2, name.data(), nameLength))
                return 0;
            entry->name = ansi::toText(name);
            // With 20 data bytes and a 5-byte name, the nested chunks start 7 bytes in and must
            // fill 13.
            qint64 childPos = pos + 2 + nameLength;
            qint64 rest = qint64(dataSize) - 2 - nameLength;
            while (rest > 0) {
                const qint64 taken = parseChunks(entry, childPos, rest, depth + 1);
                if (taken <= 0 || taken > rest)
                    return 0;
                childPos += taken;
                rest -= taken;
            }
        }
        pos += dataSize;
        size -= dataSize;
    }
    return accounted;
}

ChunkEntry *CChunkFile::GetEntry(int index) const
{
    // Indexes run from 1, so the count is itself the last valid index.
    if (index < 1 || index > GetEntryCount())
        return nullptr;
    return m_entries[size_t(index - 1)].get();
}

// Gives the entry at index, then steps index down; starting from GetEntryCount() it walks
// backwards until it gives null with index 0.
ChunkEntry *CChunkFile::PrevEntry(int &index) const
{
    ChunkEntry *entry = GetEntry(index);
    index = entry ? index - 1 : 0;
    return entry;
}

ChunkEntry *CChunkFile::ValidateEntry(ChunkEntry *entry)
{
    // Data follows a header, so offset 0 marks an invalid entry. The seek also moves the read
    // position.
    if (!entry || !m_read || !m_read->seek(entry->dataOffset) || m_read->pos() == 0)
        return nullptr;
    return entry;
}

// Limits the following reads to this entry's data through m_curLeft. The chunk entered before is
// not remembered; after visiting a nested entry, the outer one must be entered again.
bool CChunkFile::EnterChunk(ChunkEntry *entry)
{
    m_curLeft = 0;
    if (!entry || !m_read || !m_read->seek(entry->dataOffset)) {
        setError(IoError);
        return false;
    }
    m_curTag = entry->tag;
    m_curVersion = entry->version;
    m_curSize = entry->dataSize;
    m_curLeft = entry->dataSize;
    return true;
}

bool CChunkFile::LeaveChunk(bool skipRest)
{
    // Without skipRest, leftover bytes turn into UnreadBytes: a 10-byte chunk with 6 read makes
    // this return false, and the error then stays for later chunks.
    if (skipRest && m_curLeft > 0)
        Skip(m_curLeft);
    const bool good = IsGood();
    m_curLeft = 0;
    m_curSize = 0;
    return good;
}

bool CChunkFile::IsGood()
{
    if (m_error == NoError && m_curLeft > 0)
        m_error = UnreadBytes;
    return m_error == NoError;
}

// Leaves m_curLeft alone on failure: a ReadU32 with 3 bytes left gives 0 and the 3 stay readable,
// whereas a ReadBytes that comes up short gives up the rest of the chunk.
bool CChunkFile::needUnread(quint32 count)
{
    if (m_curLeft < count) {
        setError(IoError);
        return false;
    }
    return true;
}

quint8 CChunkFile::ReadByte()
{
    char b = 0;
    return ReadBytesIfAvailable(&b, 1) ? quint8(b) : 0;
}

quint16 CChunkFile::ReadU16()
{
    char b[2] = {0, 0};
    return ReadBytesIfAvailable(b, 2) ? le16(b) : 0;
}

quint32 CChunkFile::ReadU32()
{
    char b[4] = {0, 0, 0, 0};
    return ReadBytesIfAvailable(b, 4) ? le32(b) : 0;
}

quint32 CChunkFile::ReadTag()
{
    char b[4] = {0, 0, 0, 0};
    return ReadBytesIfAvailable(b, 4) ? be32(b) : 0;
}

// The small reads return 0 without reading when the chunk has too few bytes.
bool CChunkFile::ReadBytesIfAvailable(char *buffer, quint32 count)
{
    if (!needUnread(count))
        return false;
    return ReadBytes(buffer, count);
}

bool CChunkFile::ReadBytes(char *buffer, quint32 count)
{
    if (!buffer) {
        setError(IoError);
        return false;
    }
    qint64 got = -1;
    if (count <= m_curLeft && m_read)
        got = m_read->read(buffer, count);
    if (got != qint64(count)) {
        // The caller gets zeros rather than a partial read, and with m_curLeft at 0 further reads
        // in this chunk fail too.
        std::fill(buffer, buffer + count, '\0');
        setError(IoError);
        m_curLeft = 0;
        return false;
    }
    m_curLeft -= count;
    return true;
}

QByteArray CChunkFile::ReadBlock()
{
    const quint16 length = ReadU16();
    QByteArray bytes(length, '\0');
    // A failed read gives an empty array, just as a zero length does; only the error state tells
    // them apart.
    if (length > 0 && !ReadBytes(bytes.data(), length))
        return QByteArray();
    return bytes;
}

QString CChunkFile::ReadString()
{
    return ansi::toText(ReadBlock());
}

bool CChunkFile::Skip(quint32 count)
{
    if (count == 0)
        return true;
    if (count > m_curLeft || !m_read || !m_read->seek(m_read->pos() + count)) {
        setError(IoError);
        m_curLeft = 0;
        return false;
    }
    m_curLeft -= count;
    return true;
}

QString CChunkFile::GetPath() const
{
    if (!m_readPath.isEmpty())
        return m_readPath;
    return m_writePath;
}

qint64 CChunkFile::GetLength() const
{
    return m_read ? m_read->size() : 0;
}

quint32 CChunkFile::GetModificationTime() const
{
    if (m_readPath.isEmpty())
        return 0;
    const QDateTime time = QFileInfo(m_readPath).lastModified();
    return time.isValid() ? quint32(time.toSecsSinceEpoch()) : 0;
}

// Takes the highest bit first. Passing the last result as value continues the sum, so a file read
// in blocks gives the same result as one pass over all its bytes.
quint32 CChunkFile::crc32(QByteArrayView bytes, quint32 value)
{
    for (const char c : bytes) {
        value ^= quint32(quint8(c)) << 24;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 0x80000000u) ? (value << 1) ^ kCrcPolynomial : value << 1;
    }
    return value;
}

quint32 CChunkFile::ComputeCrc() const
{
    if (m_readPath.isEmpty()) {
        // Bytes held in memory have no path to open again; their checksum
        // is taken straight from the buffer.
        if (auto *buffer = dynamic_cast<QBuffer *>(m_read.get()))
            return crc32(buffer->data());
        return 0;
    }
    // Opened a second time, so the position of m_read stays where it is.
    QFile file(m_readPath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    quint32 value = 0;
    char block[kCrcBlock];
    for (;;) {
        const qint64 got = file.read(block, kCrcBlock);
        if (got <= 0)
            break;
        value = crc32(QByteArrayView(block, got), value);
    }
    return value;
}

// ---------------------------------------------------------------- writing

bool CChunkFile::OpenWrite(const QString &path)
{
    CloseWrite();
    // The data goes to a temporary file that replaces the one at path only when CloseWrite
    // commits.
    auto file = std::make_unique<QSaveFile>(path);
    if (path.isEmpty() || !file->open(QIODevice::WriteOnly)) {
        setError(IoError);
        return false;
    }
    m_write = std::move(file);
    m_writePath = path;
    m_writeFailed = false;
    return true;
}

bool CChunkFile::OpenWriteBytes(QByteArray *target)
{
    CloseWrite();
    if (!target) {
        setError(IoError);
        return false;
    }
    target->clear();
    // The buffer writes straight into target, which must therefore live until CloseWrite.
    auto buffer = std::make_unique<QBuffer>(target);
    buffer->open(QIODevice::ReadWrite);
    m_write = std::move(buffer);
    m_writeTarget = target;
    m_writeFailed = false;
    return true;
}

void CChunkFile::finishWriting()
{
    if (!m_write)
        return;
    // The lowest position belongs to the container, so the chunks above it are ended first and
    // EndContainer takes the last one.
    while (m_lengthPositions.size() > 1)
        EndChunk();
    if (m_containerOpen)
        EndContainer(TagTrailer);
}

void CChunkFile::CloseWrite()
{
    if (m_write) {
        finishWriting();
        if (auto *save = dynamic_cast<QSaveFile *>(m_write.get())) {
            // A failed write keeps the old file in place.
            if (m_writeFailed)
                save->cancelWriting();
            if (!save->commit() && !m_writeFailed)
                setError(IoError);
        }
    }
    m_write.reset();
    m_writePath.clear();
    m_writeTarget = nullptr;
    m_lengthPositions.clear();
    m_containerOpen = false;
}

void CChunkFile::Close()
{
    CloseRead();
    CloseWrite();
}

bool CChunkFile::writeRaw(const char *bytes, qint64 count)
{
    if (!m_write || m_write->write(bytes, count) != count) {
        setError(IoError);
        m_writeFailed = true;
        return false;
    }
    return true;
}

bool CChunkFile::writeU32At(qint64 pos, quint32 value)
{
    if (!m_write)
        return false;
    // Remembers the end of the data, because writing goes on there after the length is filled in.
    const qint64 here = m_write->pos();
    if (!m_write->seek(pos)) {
        setError(IoError);
        m_writeFailed = true;
        return false;
    }
    WriteU32(value);
    return m_write->seek(here);
}

void CChunkFile::BeginContainer(quint32 tag)
{
    // EndContainer takes the top of m_lengthPositions, so the chunks of the earlier container must
    // be ended before this.
    if (m_containerOpen)
        EndContainer(TagTrailer);
    WriteTag(tag);
    m_lengthPositions.push_back(m_write ? m_write->pos() : 0);
    WriteU32(0);
    m_containerOpen = true;
}

void CChunkFile::BeginWriteChunk(quint32 tag, quint16 version)
{
    WriteTag(tag);
    WriteU16(version);
    // The data size is not known yet; EndChunk replaces the zero at this position.
    m_lengthPositions.push_back(m_write ? m_write->pos() : 0);
    WriteU32(0);
}

void CChunkFile::EndChunk()
{
    if (m_lengthPositions.empty() || !m_write)
        return;
    const qint64 at = m_lengthPositions.back();
    m_lengthPositions.pop_back();
    // The 4 is the length field itself: a field at 14 and data ending at 38 give 20. Nested chunks
    // count in full towards their group.
    writeU32At(at, quint32(m_write->pos() - at - 4));
}

void CChunkFile::EndContainer(quint32 trailerTag)
{
    if (m_lengthPositions.empty() || !m_write) {
        m_containerOpen = false;
        return;
    }
    const qint64 at = m_lengthPositions.back();
    m_lengthPositions.pop_back();
    const qint64 here = m_write->pos();
    // Counts from the tag, 4 bytes before the length field, to the end of the data; the trailer's
    // total adds its own 8 bytes. With 100 data bytes here - at is 104, so the two are 108 and
    // 116, the difference Scan checks.
    writeU32At(at, quint32(here - at + 4));
    if (trailerTag != 0) {
        WriteTag(trailerTag);
        WriteU32(quint32(here - at + 12));
    }
    m_containerOpen = false;
}

void CChunkFile::WriteByte(quint8 value)
{
    const char b = char(value);
    writeRaw(&b, 1);
}

void CChunkFile::WriteU16(quint16 value)
{
    const char b[2] = {char(value & 0xFF), char(value >> 8)};
    writeRaw(b, 2);
}

void CChunkFile::WriteU32(quint32 value)
{
    const char b[4] = {char(value & 0xFF), char((value >> 8) & 0xFF), char((value >> 16) & 0xFF),
                       char(value >> 24)};
    writeRaw(b, 4);
}

void CChunkFile::WriteTag(quint32 tag)
{
    // High byte first, so that ReadTag and be32 get the same value back.
    const char b[4] = {char(tag >> 24), char((tag >> 16) & 0xFF), char((tag >> 8) & 0xFF),
                       char(tag & 0xFF)};
    writeRaw(b, 4);
}

void CChunkFile::WriteBytes(const char *bytes, qint64 count)
{
    if (!bytes) {
        setError(IoError);
        m_writeFailed = true;
        return;
    }
    writeRaw(bytes, count);
}

void CChunkFile::WriteBlock(QByteArrayView bytes)
{
    // The u16 length cannot describe more; writing a cut value would corrupt
    // what the reader sees, so the write is refused as an error.
    if (bytes.size() > MaxStringLength) {
        setError(IoError);
        m_writeFailed = true;
        return;
    }
    // An empty block is still written, as two zero bytes, which ReadBlock needs to stay in step.
    WriteU16(quint16(bytes.size()));
    if (!bytes.isEmpty())
        writeRaw(bytes.data(), bytes.size());
}

void CChunkFile::WriteString(const QString &text)
{
    WriteBlock(ansi::fromText(text));
}
