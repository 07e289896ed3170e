// The EAN-13 barcode control: what it stores, the size it takes, where the
// bars and digits go, and that it draws at any scale.

#include "EAN13.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(EAN13Test, CodeIsFittedAndOnlyAChangeIsAnnounced)
{
    EAN13 c;
    QSignalSpy changed(&c, &EAN13::CodeChanged);
    EXPECT_EQ(c.code(), "0000000000000");
    c.setCode("42");
    EXPECT_EQ(c.code(), "0000000000042");
    c.setCode("991234567890123");
    EXPECT_EQ(c.code(), "1234567890123");
    EXPECT_EQ(changed.count(), 2);
    c.setCode("1234567890123");
    EXPECT_EQ(changed.count(), 2);
    c.setCode("1123456234567");
    EXPECT_EQ(c.labelText(0), "1");
    EXPECT_EQ(c.labelText(1), "123456");
    EXPECT_EQ(c.labelText(2), "234567");
    c.setCode("A12345X789012");
    EXPECT_EQ(c.labelText(0), "0");
    EXPECT_EQ(c.labelText(1), "12345X");
}

TEST(EAN13Test, DefaultsGiveA545MillimetreSymbolWhoseDigitsFitTheirGroups)
{
    EAN13 c;
    c.resize(c.width(), 100);
    EXPECT_EQ(c.NarrowWidth(), 0.5);
    EXPECT_EQ(c.MeasureUnit(), EAN13::Millimetres);
    EXPECT_NEAR(c.pixelsToUnitsX(c.width()), 54.5, c.pixelsToUnitsX(1));
    EXPECT_GE(c.digitFontSize(), 6.0);
    QFont f = c.font();
    EXPECT_LE(c.pixelsToUnitsX(QFontMetricsF(f, &c).horizontalAdvance("999999")), 21.0);
    // The groups stand on the bottom edge.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(c.labelRect(i).bottom(), c.pixelsToUnitsY(c.height()), 1e-9);
    EXPECT_NEAR(c.labelRect(1).left(), 5.0, 1e-9);
    EXPECT_NEAR(c.labelRect(2).left(), 28.5, 1e-9);

    // Twips: the same drawing, the module width converted.
    const int width = c.width();
    c.setMeasureUnit(EAN13::Twips);
    EXPECT_NEAR(c.NarrowWidth(), 28.3465, 1e-9);
    EXPECT_EQ(c.width(), width);
    EXPECT_EQ(c.writeProperties().value("MeasureUnit").toInt(), EAN13::Twips);
}

// Rendered at twice the pixels, the guard bars reach lower than the data
// bars, which stop above the digits, and bar edges are sharp.
TEST(EAN13Test, GuardBarsReachLowerAndEdgesAreSharpAtTwiceThePixels)
{
    EAN13 c;
    c.resize(c.width(), 120);
    c.setCode("1123456234567");
    const qreal dpr = 2.0;
    QImage image(c.size() * dpr, QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    c.render(&image);
    // Module 1 (a guard bar) and module 5 (data, first digit "1" = 0011001,
    // its 3rd module) in device pixels.
    const auto columnOf = [&](int module) {
        return int(c.unitsToPixelsX((7 + module - 1 + 0.5) * c.NarrowWidth()) * dpr);
    };
    // The last black pixel of the bar that starts below the top quiet zone.
    const int barTop = int(c.unitsToPixelsY(8 * c.NarrowWidth()) * dpr);
    const auto lowestBlack = [&](int x) {
        int y = barTop;
        while (y + 1 < image.height() && qGray(image.pixel(x, y + 1)) < 64)
            ++y;
        return qGray(image.pixel(x, barTop)) < 64 ? y : -1;
    };
    const int guard = lowestBlack(columnOf(1));
    const int data = lowestBlack(columnOf(6));
    ASSERT_GT(data, 0);
    EXPECT_GT(guard, data);
    const double digitsTop = c.unitsToPixelsY(c.labelRect(1).top()) * dpr;
    EXPECT_LE(data, digitsTop);
    // No grey at a bar's edges: every pixel of the bar row is black or white.
    const int row = int(c.unitsToPixelsY(10 * c.NarrowWidth()) * dpr);
    for (int x = 0; x < image.width(); ++x) {
        const int g = qGray(image.pixel(x, row));
        EXPECT_TRUE(g < 16 || g > 240) << x << " " << g;
    }
    // The picture for printing holds the same drawing.
    EXPECT_FALSE(c.BarPicture().isNull());
}

TEST(EAN13Test, PropertiesRoundTrip)
{
    EAN13 c;
    EXPECT_TRUE(c.writeProperties().isEmpty());
    c.setCode("4006381333931");
    c.setBarColor(Qt::blue);
    c.setNarrowWidth(0.33);
    EAN13 d;
    d.readProperties(c.writeProperties());
    EXPECT_EQ(d.code(), "4006381333931");
    EXPECT_EQ(d.BarColor(), QColor(Qt::blue));
    EXPECT_EQ(d.NarrowWidth(), 0.33);
    EXPECT_EQ(d.width(), c.width());
}

} // namespace
