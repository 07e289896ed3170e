// Arbitrary texts as the start-up placement a starting program hands over
// in the environment: either no placement or one with a positive size, and
// a placement written out reads back as it was.

#include "FuzzCheck.h"
#include "StartupPlacement.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = raw.indexOf('\n');
    const QString geometry = QString::fromUtf8(split < 0 ? raw : raw.left(split));
    const QString show = split < 0 ? QString() : QString::fromUtf8(raw.mid(split + 1));
    const auto placement = startupplacement::parse(geometry, show);
    if (!placement)
        return 0;
    check(placement->geometry.width() > 0 && placement->geometry.height() > 0);
    QProcessEnvironment env;
    startupplacement::write(env, placement->geometry, placement->showCode);
    const auto again = startupplacement::read(env);
    check(again && again->geometry == placement->geometry &&
          again->showCode == placement->showCode);
    return 0;
}
