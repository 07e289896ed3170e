/*
 * Builds tags whose serial number is the start of their memory and copies it again from the memory
 * on request.
 */
#include "UcodeEpcTag.h"

#include "SimDevice.h"

namespace kelvosim::ucodeepc {

TagConfig tag(const QString &name, const QByteArray &memory)
{
    TagConfig t;
    t.name = name;
    t.type = TagType;
    t.blockSize = BlockSize;
    t.blockCount = BlockCount;
    t.memory = memory.left(BlockSize * BlockCount);
    // Short memory is padded: 3 bytes give those 3 and five zeros.
    t.uid = t.memory.leftJustified(SerialBytes, '\0', true);
    return t;
}

void followSerial(TagState &t)
{
    if (t.config.type == TagType && t.memory.size() >= SerialBytes)
        t.uid = t.memory.left(SerialBytes);
}

} // namespace kelvosim::ucodeepc
