// Arbitrary texts as the start-up placement a starting program hands over
// in the environment: either no placement or one with a size a window can
// have that lies within the window system's coordinates (its edges did not
// overflow), and a placement written out reads back as it was.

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
    const QRect &rect = placement->geometry;
    check(rect.width() > 0 && rect.height() > 0);
    check(rect.width() <= startupplacement::MaxSize && rect.height() <= startupplacement::MaxSize);
    // An edge computed with an overflow ends before the rectangle begins.
    check(rect.right() >= rect.left() && rect.bottom() >= rect.top());
    check(rect.left() >= startupplacement::MinCoordinate &&
          rect.top() >= startupplacement::MinCoordinate &&
          rect.right() <= startupplacement::MaxCoordinate &&
          rect.bottom() <= startupplacement::MaxCoordinate);
    QProcessEnvironment env;
    startupplacement::write(env, placement->geometry, placement->showCode);
    const auto again = startupplacement::read(env);
    check(again && again->geometry == placement->geometry &&
          again->showCode == placement->showCode);
    return 0;
}
