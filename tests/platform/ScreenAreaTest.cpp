#include "ScreenArea.h"

#include <gtest/gtest.h>

// A frame goes wholly into the screen's available area, moved as little as
// that takes; one larger than the area keeps its top-left corner in it.
TEST(ScreenArea, KeepsTheFrameInTheAvailableArea)
{
    const QRect area(0, 30, 1280, 994); // a panel above
    const struct
    {
        QRect frame;
        QPoint kept;
    } cases[] = {
        {QRect(160, 120, 900, 640), QPoint(160, 120)},
        {QRect(5000, 4000, 900, 600), QPoint(380, 424)},
        {QRect(-300, 0, 900, 600), QPoint(0, 30)},
        {QRect(1000, 500, 900, 600), QPoint(380, 424)},
        {QRect(100, 100, 2000, 1500), QPoint(0, 30)},
        {QRect(-50, 200, 1280, 994), QPoint(0, 30)},
    };
    for (const auto &c : cases) {
        const QPoint kept = screenarea::keptInside(c.frame, area);
        EXPECT_EQ(kept, c.kept) << c.frame.x() << "," << c.frame.y() << " -> " << kept.x() << ","
                                << kept.y();
        if (c.frame.width() <= area.width() && c.frame.height() <= area.height()) {
            EXPECT_TRUE(area.contains(QRect(kept, c.frame.size())));
        }
    }
}

// A frame handed over from outside: cut to the available area, never below
// the window's smallest frame, then moved onto the area as keptInside moves
// it. Only a smallest frame larger than the area leaves it.
TEST(ScreenArea, FitsAHandedFrameIntoTheAvailableArea)
{
    const QRect area(0, 30, 1280, 994); // a panel above
    const QSize smallest(200, 150);
    const struct
    {
        QRect frame;
        QSize smallest;
        QRect fitted;
    } cases[] = {
        {QRect(160, 120, 900, 640), smallest, QRect(160, 120, 900, 640)},
        {QRect(5000, 4000, 900, 600), smallest, QRect(380, 424, 900, 600)},
        // Larger than the area: cut to it.
        {QRect(0, 0, 32768, 32768), smallest, area},
        {QRect(-32768, -32768, 65535, 65535), smallest, area},
        {QRect(100, 100, 2000, 500), smallest, QRect(0, 100, 1280, 500)},
        // Smaller than the window can be: its smallest frame, moved on.
        {QRect(32767, 32767, 1, 1), smallest, QRect(1080, 874, 200, 150)},
        {QRect(640, 500, 1, 1), smallest, QRect(640, 500, 200, 150)},
        {QRect(-5, 2000, 300, 10), smallest, QRect(0, 874, 300, 150)},
        // A smallest frame larger than the area keeps its corner in it.
        {QRect(500, 500, 100, 100), QSize(1500, 1200), QRect(0, 30, 1500, 1200)},
    };
    for (const auto &c : cases) {
        const QRect fitted = screenarea::fittedInside(c.frame, c.smallest, area);
        EXPECT_EQ(fitted, c.fitted) << c.frame.x() << "," << c.frame.y() << " " << c.frame.width()
                                    << "x" << c.frame.height();
        if (c.smallest.width() <= area.width() && c.smallest.height() <= area.height()) {
            EXPECT_TRUE(area.contains(fitted));
        }
    }
}
