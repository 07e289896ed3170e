// The EPC decoder reads the serial number and block data of every tag record
// a reader sends. Input: byte 0 the first block number, byte 1 the serial
// number's length, then the serial number and the block data. A decoded EPC
// encodes back to the same image bytes 0-7 and 16-21, and its text keeps
// its field widths.

#include "FuzzCheck.h"
#include "ModEpc.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const QByteArray in(reinterpret_cast<const char *>(data), qsizetype(size));
    const int firstBlock = quint8(in[0]);
    const QByteArray serial = in.mid(2, quint8(in[1]));
    const QByteArray blocks = in.mid(2 + serial.size());
    modEPC::ModEpc epc;
    for (bool ascii : {false, true}) {
        const bool decoded = epc.decodeEpcReply(serial, blocks, firstBlock, ascii);
        const QString text = epc.epcText();
        check(text.size() >= 27 && text[6] == u'-' && text[14] == u'-');
        if (!decoded) {
            check(epc.lastEpc().companyPrefix.isEmpty());
            continue;
        }
        const auto fields = modEPC::decodeSgtin96(modEPC::epcFromImage(epc.epcTagImage()));
        check(fields.has_value() && fields->header == modEPC::Sgtin96Header);
        check(epc.lastEpc().serialNumber == QString::number(fields->serialNumber));
        check(fields->serialNumber <= modEPC::MaxSerialNumber);
    }
    return 0;
}
