// Arbitrary bytes as a settings file: the reader must take any of them, keep
// every byte of lines it does not change, and read back what it writes.

#include "IniDocument.h"

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    IniDocument doc = IniDocument::parse(input);
    if (doc.toBytes() != input)
        std::abort();

    const QStringList sections = doc.sectionNames();
    for (const QString &section : sections)
        for (const QString &key : doc.keyNames(section))
            if (!doc.value(section, key).has_value())
                std::abort();

    // Edit the first section and a new one; both must read back exactly.
    const QString section = sections.isEmpty() ? QStringLiteral("S") : sections.first();
    const QString value = QStringLiteral(" \"v\"=1 ");
    doc.setValue(section, u"fuzzKey", value);
    doc.setValue(u"FuzzNew", u"k", u"x");
    const IniDocument again = IniDocument::parse(doc.toBytes());
    if (again.value(section, u"fuzzKey") != value || again.value(u"FuzzNew", u"k") != u"x")
        std::abort();
    doc.removeSection(section);
    doc.removeKey(u"FuzzNew", u"k");
    return 0;
}
