/*
 * Computes tile rectangles from counts and group numbers, without touching a window. Both layouts
 * stretch the tiles to fill the whole area, so more rows mean lower tiles. The grouped layout
 * starts from the plain one and overwrites the rectangle of each tile that has a valid group.
 */
#include "TagBoxLayout.h"

#include <algorithm>

namespace TagBoxLayout {

int rowsNeeded(int count, int perRow)
{
    if (count <= 0)
        return 0;
    perRow = std::max(perRow, 1); // 0 per row (no valid setting yet) works as 1
    // Rounds up: 7 tiles at 3 per row give (7 + 2) / 3 = 3 rows.
    return (count + perRow - 1) / perRow;
}

std::vector<QRectF> plain(int tileCount, int perRow, double width, double height)
{
    std::vector<QRectF> out;
    if (tileCount <= 0)
        return out;
    // Fewer tiles than perRow share the full width: 3 tiles at 5 per row are each a third wide.
    const int k = std::clamp(perRow, 1, tileCount);
    const int rows = rowsNeeded(tileCount, k);
    const double w = width / k;
    const double h = height / rows;
    out.reserve(static_cast<size_t>(tileCount));
    for (int i = 0; i < tileCount; ++i)
        out.emplace_back((i % k) * w, (i / k) * h, w, h);
    return out;
}

GroupRows computeGroupRows(const std::vector<int> &tileGroups, int perRow, bool group0AtTop)
{
    GroupRows g;
    std::array<int, GroupCount> count{};
    for (int grp : tileGroups)
        if (grp >= 0 && grp < GroupCount)
            ++count[static_cast<size_t>(grp)];
    for (int i = 0; i < GroupCount; ++i)
        g.rows[i] = rowsNeeded(count[i], perRow);
    if (group0AtTop) {
        g.firstRow[0] = 0;
        for (int i = 1; i < GroupCount; ++i)
            g.firstRow[i] = g.firstRow[i - 1] + g.rows[i - 1];
    } else {
        // For groups 1, 1, 1, 2, 0 at 2 per row, group 1 takes rows 0 and 1, group 2 row 2 and
        // group 0 row 3, four in total. Empty groups take no row.
        g.firstRow[1] = 0;
        for (int i = 2; i < GroupCount; ++i)
            g.firstRow[i] = g.firstRow[i - 1] + g.rows[i - 1];
        g.firstRow[0] = g.firstRow[9] + g.rows[9];
    }
    int total = 0;
    for (int r : g.rows)
        total += r;
    // At least 1, because separateGroups divides the height by it even when no tile has a valid
    // group.
    g.total = std::max(total, 1);
    return g;
}

std::vector<QRectF> separateGroups(const std::vector<int> &tileGroups, int perRow, bool group0AtTop,
                                   double width, double height)
{
    const int n = static_cast<int>(tileGroups.size());
    std::vector<QRectF> out = plain(n, perRow, width, height);
    if (n == 0)
        return out;
    const int k = std::clamp(perRow, 1, n);
    const GroupRows g = computeGroupRows(tileGroups, perRow, group0AtTop);
    const double w = width / k;
    const double h = height / g.total;
    std::array<int, GroupCount> running{};
    for (int i = 0; i < n; ++i) {
        const int grp = tileGroups[static_cast<size_t>(i)];
        if (grp < 0 || grp >= GroupCount)
            continue;
        // Position within the tile's own group, so tiles of one group need not be adjacent in the
        // input.
        const int j = running[static_cast<size_t>(grp)]++;
        out[static_cast<size_t>(i)] = QRectF((j % k) * w, ((j / k) + g.firstRow[grp]) * h, w, h);
    }
    return out;
}

} // namespace TagBoxLayout
