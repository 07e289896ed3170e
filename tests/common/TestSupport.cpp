#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

namespace {
QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}
} // namespace

QString scratchDir()
{
    return scratch().path();
}

QString freshDir(const QString &name)
{
    const QString path = scratchDir() + QLatin1Char('/') + name;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

QString missingDevicePath(const QString &name)
{
    return QStringLiteral("/nonexistent/%1-%2").arg(name).arg(QCoreApplication::applicationPid());
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    out.reserve(qsizetype(values.size()));
    for (int v : values)
        out.append(char(v));
    return out;
}

} // namespace testsupport
