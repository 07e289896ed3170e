#pragma once

// The simulator configurations shipped in tests/sim/configs, as
// `scripts/run.sh NAME` starts them: NAME.json for the simulator, NAME.ini
// (settings) and NAME.args (switches) for Tavro.

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace shippedconfigs {

inline QString path(const char *name, const char *suffix)
{
    return QDir(QStringLiteral(TAVRO_SIM_CONFIGS))
        .filePath(QLatin1String(name) + QLatin1String(suffix));
}

// A file of the configuration; empty when it has none.
inline QString optionalText(const char *name, const char *suffix)
{
    QFile file(path(name, suffix));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The names of the configurations shipped: every NAME.json of the folder.
inline QStringList names()
{
    QStringList names =
        QDir(QStringLiteral(TAVRO_SIM_CONFIGS)).entryList({QStringLiteral("*.json")}, QDir::Files);
    for (QString &name : names)
        name.chop(int(qstrlen(".json")));
    names.sort();
    return names;
}

} // namespace shippedconfigs
