// Arbitrary text after a key: the number reader must take any of it and give
// a value in the 32-bit range without overflowing on the way.

#include "AnsiCodec.h"
#include "CIniFile.h"
#include "utl.h"

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        ansi::toText(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    utl::valueAfterKey(text, u"=", -1);
    utl::valueAfterKey(text, u"", -1);
    CIniFile::parseNumber(text);
    return 0;
}
