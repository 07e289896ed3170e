/*
 * Joins four bytes into a 32-bit number through two 16-bit halves.
 */
#include "modDataTypes.h"

#include "mox.h"

namespace modDataTypes {

qint32 makeLongFromBytes(quint8 b0, quint8 b1, quint8 b2, quint8 b3)
{
    return makeLong(mox::bytesToInt16(b0, b1), mox::bytesToInt16(b2, b3));
}

} // namespace modDataTypes
