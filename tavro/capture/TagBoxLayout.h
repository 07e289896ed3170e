#pragma once

#include <QRectF>

#include <array>
#include <vector>

// Where the tiles of a capture box go. The plain layout fills rows of k tiles;
// the separate-groups layout gives every group its own rows, groups 1..9
// then 0 (or 0..9 with group 0 at the top). Pure arithmetic, so the window
// only moves its tiles.
namespace TagBoxLayout {

constexpr int GroupCount = 10;

// Rows that `count` tiles take at `perRow` tiles per row.
int rowsNeeded(int count, int perRow);

// `width` × `height` is the area for tiles (the client area above the toolbar).
std::vector<QRectF> plain(int tileCount, int perRow, double width, double height);

struct GroupRows
{
    std::array<int, GroupCount> rows{};
    std::array<int, GroupCount> firstRow{};
    int total = 1;
};
GroupRows computeGroupRows(const std::vector<int> &tileGroups, int perRow, bool group0AtTop);

// `tileGroups`: each tile's group in tile order; a group outside 0..9 places
// that tile as in the plain layout.
std::vector<QRectF> separateGroups(const std::vector<int> &tileGroups, int perRow, bool group0AtTop,
                                   double width, double height);

} // namespace TagBoxLayout
