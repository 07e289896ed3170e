#include "StartupPlacement.h"

#include <gtest/gtest.h>

#include <optional>

using startupplacement::MaxCoordinate;
using startupplacement::MaxSize;
using startupplacement::MinCoordinate;

// What a starter's geometry and show code make: a placement with this
// rectangle and show code, or none. Values that would put an edge past the
// window system's coordinates (or overflow the rectangle's int), or give a
// size no window can have, are none.
TEST(StartupPlacement, ReadsTheGeometryWithinTheWindowSystemsCoordinates)
{
    const struct
    {
        const char *geometry;
        const char *show;
        std::optional<QRect> rect;
        int showCode;
    } cases[] = {
        {"100,80,900,600", "1", QRect(100, 80, 900, 600), 1},
        {"0,0,1280,1024", "3", QRect(0, 0, 1280, 1024), 3},
        {" -8 , -8 , 900 , 600 ", " 3 ", QRect(-8, -8, 900, 600), 3},
        {"100,80,900,600", "", QRect(100, 80, 900, 600), 1},
        {"100,80,900,600", "x", QRect(100, 80, 900, 600), 1},
        // Not four whole numbers, no size, or a text too long.
        {"", "1", std::nullopt, 0},
        {"1,2,3", "1", std::nullopt, 0},
        {"1,2,3,4,5", "1", std::nullopt, 0},
        {"a,2,3,4", "1", std::nullopt, 0},
        {"1.5,2,3,4", "1", std::nullopt, 0},
        {"-8,-8,0,600", "1", std::nullopt, 0},
        {"0,0,10,-5", "1", std::nullopt, 0},
        {"0000000000000000000000000000000000000000000000000000000000001,0,1,1", "1", std::nullopt,
         0},
        // Sums that overflow an int.
        {"1,0,2147483647,10", "1", std::nullopt, 0},
        {"0,2147483647,10,2", "1", std::nullopt, 0},
        {"2147483647,2147483647,1,1", "1", std::nullopt, 0},
        {"0,0,2147483647,2147483647", "1", std::nullopt, 0},
        {"-2147483648,-2147483648,10,10", "1", std::nullopt, 0},
        {"99999999999,0,10,10", "1", std::nullopt, 0},
        // The bounds: every edge within the coordinates, none past them, and
        // no size beyond what a window can have (65535). Sizes beyond the
        // screen are placements; the window is cut to the screen.
        {"-32768,-32768,65535,65535", "1", QRect(MinCoordinate, MinCoordinate, MaxSize, MaxSize),
         1},
        {"-32768,-32768,65536,65536", "1", std::nullopt, 0},
        {"-32768,0,65536,1", "1", std::nullopt, 0},
        {"0,-32768,1,65536", "1", std::nullopt, 0},
        {"32767,32767,1,1", "1", QRect(MaxCoordinate, MaxCoordinate, 1, 1), 1},
        {"0,0,32768,32768", "1", QRect(0, 0, 32768, 32768), 1},
        {"-32769,0,10,10", "1", std::nullopt, 0},
        {"0,-32769,10,10", "1", std::nullopt, 0},
        {"32768,0,1,1", "1", std::nullopt, 0},
        {"1,0,32768,10", "1", std::nullopt, 0},
        {"0,1,10,32768", "1", std::nullopt, 0},
        {"32767,0,2,1", "1", std::nullopt, 0},
        {"-32768,0,65537,1", "1", std::nullopt, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.geometry);
        const auto placement =
            startupplacement::parse(QString::fromLatin1(c.geometry), QString::fromLatin1(c.show));
        ASSERT_EQ(placement.has_value(), c.rect.has_value());
        if (!placement)
            continue;
        EXPECT_EQ(placement->geometry, *c.rect);
        EXPECT_GE(placement->geometry.right(), placement->geometry.left());
        EXPECT_GE(placement->geometry.bottom(), placement->geometry.top());
        EXPECT_EQ(placement->showCode, c.showCode);
        EXPECT_EQ(placement->maximised(), c.showCode == startupplacement::ShowMaximized);
    }
}

// What a starter writes is what the started program reads, up to the
// coordinates' ends.
TEST(StartupPlacement, WrittenPlacementsReadBack)
{
    for (const QRect &rect : {QRect(160, 120, 900, 640), QRect(-8, -8, 1296, 1040),
                              QRect(MinCoordinate, MinCoordinate, MaxSize, MaxSize)}) {
        QProcessEnvironment env;
        startupplacement::write(env, rect, startupplacement::ShowMaximized);
        const auto placement = startupplacement::read(env);
        ASSERT_TRUE(placement)
            << env.value(QLatin1String(startupplacement::GeometryVariable)).toStdString();
        EXPECT_EQ(placement->geometry, rect);
        EXPECT_TRUE(placement->maximised());
    }
    EXPECT_FALSE(startupplacement::read(QProcessEnvironment()));
}
