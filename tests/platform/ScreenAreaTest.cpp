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
