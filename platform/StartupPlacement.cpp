/*
 * Carries a window frame and a show code from one process to another through two environment
 * variables. write formats them as text; read hands both texts to parse, which takes a geometry
 * whole or not at all, while an unreadable show code merely leaves the default in place.
 */
#include "StartupPlacement.h"

#include <QStringList>

namespace startupplacement {

void write(QProcessEnvironment &env, const QRect &geometry, int showCode)
{
    env.insert(QLatin1String(GeometryVariable), QStringLiteral("%1,%2,%3,%4")
                                                    .arg(geometry.x())
                                                    .arg(geometry.y())
                                                    .arg(geometry.width())
                                                    .arg(geometry.height()));
    env.insert(QLatin1String(ShowVariable), QString::number(showCode));
}

std::optional<Placement> parse(const QString &geometry, const QString &showCode)
{
    if (geometry.isEmpty() || geometry.size() > MaxGeometryChars)
        return std::nullopt;
    const QStringList parts = geometry.split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    int values[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        // toInt gives 0 on failure, which would pass for a coordinate, so ok has to decide.
        values[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    // The start first, so that the room left after it cannot overflow.
    const auto spans = [](int start, int length) {
        // With start 32000 the room left is 32767 - 32000 + 1 = 768, so a length of 769 is
        // refused.
        return start >= MinCoordinate && start <= MaxCoordinate && length > 0 &&
               length <= MaxSize && length <= MaxCoordinate - start + 1;
    };
    if (!spans(values[0], values[2]) || !spans(values[1], values[3]))
        return std::nullopt;
    Placement placement;
    // Stored as position and size, so the far edges follow from the lengths checked above.
    placement.geometry = QRect(values[0], values[1], values[2], values[3]);
    bool ok = false;
    const int show = showCode.trimmed().toInt(&ok);
    if (ok)
        placement.showCode = show;
    return placement;
}

std::optional<Placement> read(const QProcessEnvironment &env)
{
    return parse(env.value(QLatin1String(GeometryVariable)),
                 env.value(QLatin1String(ShowVariable)));
}

} // namespace startupplacement
