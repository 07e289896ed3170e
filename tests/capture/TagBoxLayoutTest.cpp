/*
 * Pins the tile rectangles computed from a tile count or a list of group numbers, a per-row
 * setting and the size of the area.
 */
#include "TagBoxLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(TagBoxLayout, SevenTilesAtThreePerRowGiveThreeRows)
{
    // Three rows share the height of 300, so each tile is 100 by 100; index 5 is column 2 of row
    // 1.
    const auto r = TagBoxLayout::plain(7, 3, 300, 300);
    ASSERT_EQ(r.size(), 7u);
    EXPECT_EQ(r[0], QRectF(0, 0, 100, 100));
    EXPECT_EQ(r[6], QRectF(0, 200, 100, 100)); // seventh at the start of row 3
    EXPECT_EQ(r[5], QRectF(200, 100, 100, 100));
}

TEST(TagBoxLayout, FewerTilesThanPerRowShareTheWidth)
{
    // Three tiles give columns of 300 / 3 = 100, not 300 / 5 = 60.
    const auto r = TagBoxLayout::plain(3, 5, 300, 90);
    EXPECT_EQ(r[2], QRectF(200, 0, 100, 90));
}

TEST(TagBoxLayout, GroupOrderWithAndWithoutGroup0AtTop)
{
    // Tiles of groups 2 and 0, none of group 1, two per row.
    const std::vector<int> groups{0, 2, 2, 2, 0};
    // Rectangles come back in input order, so r[1] is the first group 2 tile.
    auto r = TagBoxLayout::separateGroups(groups, 2, false, 200, 300);
    // Group 2 takes rows 0-1, group 0 row 2; 3 rows of 100.
    EXPECT_EQ(r[1], QRectF(0, 0, 100, 100));
    EXPECT_EQ(r[3], QRectF(0, 100, 100, 100));
    EXPECT_EQ(r[0], QRectF(0, 200, 100, 100));
    EXPECT_EQ(r[4], QRectF(100, 200, 100, 100));
    r = TagBoxLayout::separateGroups(groups, 2, true, 200, 300);
    EXPECT_EQ(r[0], QRectF(0, 0, 100, 100));
    EXPECT_EQ(r[1], QRectF(0, 100, 100, 100));
    EXPECT_EQ(r[3], QRectF(0, 200, 100, 100));
}

TEST(TagBoxLayout, GroupOutsideRangeFallsBackToPlainPlace)
{
    const auto r = TagBoxLayout::separateGroups({1, 12}, 2, false, 200, 100);
    EXPECT_EQ(r[0], QRectF(0, 0, 100, 100));
    EXPECT_EQ(r[1], QRectF(100, 0, 100, 100));
    EXPECT_EQ(TagBoxLayout::rowsNeeded(0, 5), 0);
    // Zero per row acts like one per row: 3 tiles, 3 rows.
    EXPECT_EQ(TagBoxLayout::rowsNeeded(3, 0), 3);
}

} // namespace
