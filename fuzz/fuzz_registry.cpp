// An arbitrary machine-wide registry file: reading any value must neither
// crash nor read far, must give a type the notation allows, and text read
// through Registry must fit the fixed buffer. The file's bytes are parsed in
// memory as the store parses what it reads, so no input touches a file.

#include "FuzzCheck.h"
#include "IniDocument.h"
#include "Registry.h"
#include "RegistryStore.h"

#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const IniDocument doc = IniDocument::parse(
        QByteArrayView(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));

    // Every value the file holds (the first 32), read by its key path and
    // name the way the store reads them.
    int read = 0;
    for (const QString &path : doc.sectionNames()) {
        for (const QString &name : doc.keyNames(path)) {
            if (read++ >= 32)
                break;
            const RegistryStore::Value v = RegistryStore::machineValueIn(doc, path, name);
            check(v.type != RegistryStore::Type::Binary || v.text.isEmpty());
            const QString text = Registry::machineText(v);
            check(text.size() < 1024);
            check(!text.contains(QChar(0)));
        }
    }
    Registry::machineText(RegistryStore::machineValueIn(
        doc, QString::fromLatin1(Registry::programKey), QStringLiteral("user")));
    return 0;
}
