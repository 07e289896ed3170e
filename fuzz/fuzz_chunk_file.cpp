// Arbitrary bytes as a chunk container file (as appended to the program or
// saved as .dfg/.defg): the scan must stay inside the bytes, every entry must
// lie inside its parent, the walk must end, and reading a chunk's strings must
// never read past the chunk.

#include "CChunkFile.h"
#include "CChunkIterator.h"
#include "FuzzCheck.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    CChunkFile file;
    file.OpenReadBytes(bytes);
    const int count = file.Scan();
    check(count == file.GetEntryCount());
    check(count <= CChunkFile::MaxEntries + 64);
    for (int i = 1; i <= count; ++i) {
        const ChunkEntry *e = file.GetEntry(i);
        check(e->dataOffset >= 0 && e->dataOffset + qint64(e->dataSize) <= qint64(size));
        if (e->parent) {
            const ChunkEntry *p = e->parent;
            check(e->dataOffset >= p->dataOffset &&
                  e->dataOffset + qint64(e->dataSize) <= p->dataOffset + qint64(p->dataSize));
        }
    }

    int walked = 0;
    CChunkIterator it(file, CChunkIterator::Chunks);
    while (ChunkEntry *e = it.Next()) {
        check(e->parent != nullptr);
        ++walked;
    }
    check(walked <= count);

    // Read every chunk as preset arguments are read: strings until an empty
    // one or an error.
    for (int i = 1; i <= count; ++i) {
        ChunkEntry *e = file.GetEntry(i);
        CChunkFile reader;
        reader.OpenReadBytes(bytes);
        if (!reader.EnterChunk(e))
            continue;
        quint32 before = reader.unreadBytes();
        for (;;) {
            const QByteArray block = reader.ReadBlock();
            check(reader.unreadBytes() <= before);
            before = reader.unreadBytes();
            if (reader.error() != CChunkFile::NoError || block.isEmpty())
                break;
        }
        reader.ReadU32();
        reader.Skip(3);
        reader.LeaveChunk(true);
        check(reader.unreadBytes() == 0);
    }
    check(file.ComputeCrc() == CChunkFile::crc32(bytes));
    return 0;
}
