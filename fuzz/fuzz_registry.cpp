// An arbitrary machine-wide registry file: reading any value must neither
// crash nor read far, must give a type the notation allows, and text read
// through Registry must fit the fixed buffer.

#include "FuzzCheck.h"
#include "IniDocument.h"
#include "Registry.h"
#include "RegistryStore.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString dir = [] {
        const QString d = QDir::tempPath() + QStringLiteral("/fuzz_registry_") +
                          QString::number(QCoreApplication::applicationPid());
        QDir().mkpath(d);
        return d;
    }();
    // A fresh name for every input, so no cached reading of an earlier one
    // is seen.
    static int round = 0;
    const QString machine = dir + QStringLiteral("/m%1.ini").arg(round++);
    {
        QFile f(machine);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }
    RegistryStore store(QStringLiteral("fuzz"), dir + QStringLiteral("/user.ini"), machine);
    const Registry registry(&store);

    // Every value the file holds, found the way the store reads the file.
    IniDocument raw;
    IniDocument::load(machine, &raw);
    QList<QPair<QString, QString>> entries;
    for (const QString &section : raw.sectionNames())
        for (const QString &key : raw.keyNames(section))
            entries.append({section, key});
    for (qsizetype i = 0; i < entries.size() && i < 32; ++i) {
        const QString &path = entries.at(i).first;
        const QString &name = entries.at(i).second;
        const RegistryStore::Value v = store.machineValue(path, name);
        check(v.type != RegistryStore::Type::Binary || v.text.isEmpty());
        const QString text = registry.readRegistryValue(Registry::Root::LocalMachine, path, name);
        check(text.size() < 1024);
        check(!text.contains(QChar(0)));
    }
    registry.getProgramRegistryValue(QStringLiteral("user"));
    QFile::remove(machine);
    return 0;
}
