#include "UserScale.h"

#include <gtest/gtest.h>

namespace {

TEST(UserScale, MapsUserUnitsToDevicePixels)
{
    // The noise chart: 0 to 40 across, the limit at the top, 0 at the bottom.
    UserScale s(0, 1000, 40, 0);
    s.setDeviceSize({400, 200});
    const struct
    {
        double x, y;
        QPoint px;
    } cases[] = {{0, 0, {0, 200}},
                 {40, 1000, {400, 0}},
                 {20, 500, {200, 100}},
                 {39, 250, {390, 150}},
                 {40, 2000, {400, -200}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(s.map(c.x, c.y), c.px);
    }
    EXPECT_EQ(s.box(39, 0, 40, 250), QRect(390, 150, 10, 50));
    // Neighbours share an edge without overlapping.
    EXPECT_EQ(s.box(0, 0, 1, 1000).right() + 1, s.box(1, 0, 2, 1000).left());
    EXPECT_TRUE(s.box(3, 0, 4, 0).isEmpty());
    EXPECT_EQ(s.unmap(QPointF(200, 100)), QPointF(20, 500));
}

TEST(UserScale, HiDpiAndDownwardAxes)
{
    UserScale s;
    s.setScale(0, 0, 40, 1000);  // y grows downwards
    s.setDeviceSize({800, 400}); // a 400 x 200 area at a ratio of 2
    EXPECT_EQ(s.map(1, 0), QPoint(20, 0));
    EXPECT_EQ(s.box(1, 0, 2, 500), QRect(20, 0, 20, 200));
    // Odd sizes round to whole pixels, never leaving gaps.
    s.setDeviceSize({333, 100});
    int right = -1;
    for (int slot = 0; slot < 40; ++slot) {
        const QRect r = s.box(slot, 0, slot + 1, 1000);
        EXPECT_EQ(r.left(), right + 1) << slot;
        right = r.right();
    }
    EXPECT_EQ(right, 332);
    UserScale flat(0, 0, 0, 0);
    flat.setDeviceSize({10, 10});
    EXPECT_EQ(flat.map(5, 5), QPoint(0, 0));
}

} // namespace
