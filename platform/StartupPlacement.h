#pragma once

#include <QProcessEnvironment>
#include <QRect>

#include <optional>

// Where a program started by another one places its first window: the
// starter's main window (its frame, in pixels) and the show code, handed
// over in the started program's environment.
namespace startupplacement {

inline constexpr char GeometryVariable[] = "TAVRO_STARTUP_GEOMETRY"; // "x,y,width,height"
inline constexpr char ShowVariable[] = "TAVRO_STARTUP_SHOW";
inline constexpr int ShowMaximized = 3;
// A text longer than this is no placement.
inline constexpr int MaxGeometryChars = 64;
// The coordinates any screen of the window system can have (X's are 16-bit
// signed): a placement lies within them, its right and bottom edges too, so
// no sum of its values can overflow.
inline constexpr int MinCoordinate = -(1 << 15);
inline constexpr int MaxCoordinate = (1 << 15) - 1;
// The largest width or height a window of the window system can have (X's
// are 16-bit unsigned).
inline constexpr int MaxSize = (1 << 16) - 1;

struct Placement
{
    QRect geometry;
    int showCode = 1;
    bool maximised() const { return showCode == ShowMaximized; }
};

// The variables for a program started with that placement.
void write(QProcessEnvironment &env, const QRect &geometry, int showCode);
// The placement a starter gave this environment: none without a geometry of
// four whole numbers, the width and the height 1 ... MaxSize, the whole
// rectangle within MinCoordinate ... MaxCoordinate; a missing or malformed
// show code is the normal showing (1).
std::optional<Placement> read(const QProcessEnvironment &env);
std::optional<Placement> parse(const QString &geometry, const QString &showCode);

} // namespace startupplacement
