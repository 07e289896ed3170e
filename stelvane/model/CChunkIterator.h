#pragma once

#include "CChunkFile.h"

// A depth-first walk over a scanned CChunkFile's entries with a filter. Each
// entry is met twice, on the way down and on the way up; the flags choose
// which meetings return it:
//   top byte     0x01000000 on the way down, 0x02000000 on the way up
//   second byte  passed on as it stands
//   third byte   0x100 admits containers, 0x200 or 0x400 every chunk
//   lowest byte  type mask (0: any entry; else the entry's type byte must share a bit)
// Missing bytes are completed (see completeFlags), so 0x600 walks every chunk,
// nested or not, on the way down, and never a container.
class CChunkIterator
{
public:
    static constexpr quint32 Down = 0x01000000;
    static constexpr quint32 Up = 0x02000000;
    static constexpr quint32 Containers = 0x100;
    static constexpr quint32 Chunks = 0x600;

    CChunkIterator(CChunkFile &file, quint32 flags, quint32 tag = 0);

    // The next matching entry (validated: the file is positioned at its
    // data), or none at the end of the walk.
    ChunkEntry *Next();

    static quint32 completeFlags(quint32 flags);

private:
    bool advance();
    bool matches() const;

    CChunkFile &m_file;
    quint32 m_flags;
    quint32 m_tag;
    ChunkEntry *m_entry = nullptr;
    bool m_up = false;
    bool m_started = false;
};
