/*
 * Checks the arithmetic behind the plot window: turning bytes into points, zooming, moving the
 * zero line and finding the sample under the pointer. Samples count from 1, and byte 128 lies on
 * the zero line. Zoom is held as a scroll value of a hundred times the factor, which the caption,
 * the stored text and the keys share.
 */
#include "PlotModel.h"

#include <gtest/gtest.h>

namespace {

TEST(PlotModel, FlatCurveOnTheZeroLine)
{
    PlotModel p;
    p.setArea(500, 256);
    p.setPoints(QByteArray(100, char(128)));
    const QList<QPoint> c = p.curve();
    // Sample i stands at x = i * 500 / 100, and the curve runs from sample 1 to 99, so the
    // hundredth gives no point.
    ASSERT_EQ(c.size(), 99);
    EXPECT_EQ(c.front(), QPoint(5, 128));
    EXPECT_EQ(c.back(), QPoint(495, 128));
}

TEST(PlotModel, LevelsAndZoom)
{
    PlotModel p;
    p.setArea(300, 512);
    p.setPoints(QByteArray::fromHex("00FF8000FF"));
    EXPECT_EQ(p.point(1).y(), 512); // byte 0 at the lower edge
    EXPECT_EQ(p.point(2).y(), 2);   // 255 one step below the top
    EXPECT_EQ(p.point(3).y(), 256);
    p.setScrollValue(200);
    EXPECT_FLOAT_EQ(p.zoom(), 2.0f);
    // At zoom 2 each level is 4 pixels high: 256 + 128 * 4 = 768 and 256 - 127 * 4 = -252. Points
    // are not clipped.
    EXPECT_EQ(p.point(1).y(), 768); // twice the distance, off the window
    EXPECT_EQ(p.point(2).y(), -252);
    EXPECT_EQ(p.caption(), "yZoom : 2");
    p.setScrollValue(55);
    EXPECT_EQ(p.caption(), "yZoom : 0.55");
}

TEST(PlotModel, StoredZoom)
{
    const struct
    {
        const char *text;
        bool taken;
        int scroll;
    } cases[] = {{"12", false, 100}, {"0.5", true, 50},    {"10", true, 1000},
                 {"0", true, 0},     {"-0.1", false, 100}, {"abc", false, 100},
                 {"", false, 100},   {"nan", false, 100},  {"1.234", true, 123}};
    // A refused text leaves the scroll value at its default of 100. Both ends of the range, 0 and
    // 10, are accepted.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        PlotModel p;
        EXPECT_EQ(p.applyStoredZoom(QString::fromLatin1(c.text)), c.taken);
        EXPECT_EQ(p.scrollValue(), c.scroll);
    }
}

TEST(PlotModel, KeysKeepTheirBounds)
{
    PlotModel p;
    p.setScrollValue(995);
    // A step is 10, and one that would pass the end is refused whole: 995 stays 995 instead of
    // stopping at 1000.
    EXPECT_FALSE(p.zoomIn());
    p.setScrollValue(990);
    EXPECT_TRUE(p.zoomIn());
    EXPECT_EQ(p.scrollValue(), 1000);
    p.setScrollValue(9);
    EXPECT_FALSE(p.zoomOut());
    p.setScrollValue(10);
    EXPECT_TRUE(p.zoomOut());
    EXPECT_EQ(p.scrollValue(), 0);

    int downs = 0;
    // From the middle, nine steps of 0.05 reach 0.95, and eighteen lead back up to 0.05.
    while (p.zeroLineDown())
        ++downs;
    EXPECT_EQ(downs, 9);
    EXPECT_GE(p.zeroLine(), 0.95f);
    int ups = 0;
    while (p.zeroLineUp())
        ++ups;
    EXPECT_EQ(ups, 18);
    EXPECT_LE(p.zeroLine(), 0.05f + 1e-6f);
}

TEST(PlotModel, PointerSampleAndEdgeMessages)
{
    PlotModel p;
    p.setArea(100, 100);
    p.setPoints(QByteArray::fromHex("0A141E2832"));
    EXPECT_EQ(p.sampleAt(0), 1);
    EXPECT_EQ(p.sampleAt(-50), 1);
    EXPECT_EQ(p.sampleAt(20), 2);
    // 79 / 100 * 5 + 1 = 4.95 rounds to sample 5, while 95 gives 5.75, which rounds to a missing
    // sixth.
    EXPECT_EQ(p.sampleAt(79), 5);
    EXPECT_EQ(p.sampleAt(95), std::nullopt); // beyond the last sample
    p.setPoints(QByteArray(1, '\x40'));
    EXPECT_TRUE(p.curve().isEmpty());
    p.setPoints({});
    EXPECT_EQ(p.count(), 0);
    EXPECT_TRUE(p.curve().isEmpty());
    EXPECT_EQ(p.sampleAt(10), std::nullopt);
}

} // namespace
