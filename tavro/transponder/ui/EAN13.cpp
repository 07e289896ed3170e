/*
 * Draws an EAN-13 symbol whose size follows from the width of one narrow bar in a selectable unit.
 * Lengths are kept in that unit and converted to pixels by way of inches. layoutControl derives
 * the widget width, digit font and label places; drawBarcode then renews the texts and the module
 * string and asks for a repaint. paintSymbol works from this stored state for the screen as well
 * as for BarPicture. Two flags guard the cycle: m_inLayout stops nested layouts, and m_initialised
 * holds back resize handling and drawing while properties are loaded.
 */
#include "EAN13.h"

#include "Ean13.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

namespace {

constexpr double TwipsPerInch = 1440.0;
constexpr double PointsPerInch = 72.0;
constexpr double MillimetresPerInch = 25.4;
constexpr double CentimetresPerInch = 2.54;
// A character cell of the character scale mode, in twips.
constexpr double CharacterWidthTwips = 120.0;
constexpr double CharacterHeightTwips = 240.0;
// The control is never lower than this.
constexpr double MinimumHeightTwips = 15.0;
// The digits' font: its face, the size of the design, and the search for
// the largest size at which six digits fit their group.
const QString FontFamily = QStringLiteral("Arial");
constexpr double DesignFontSize = 8.25;
constexpr double SmallestFontSize = 6.0;
constexpr double FontSizeStep = 0.5;
constexpr double LargestFontSize = 400.0;
// The design's size, in twips.
constexpr double DesignWidthTwips = 2700.0;
constexpr double DesignHeightTwips = 1005.0;

// Rounds by way of decimal text, so the result is the double closest to a number with four
// decimals.
double roundTo4(double v)
{
    return QString::number(v, 'f', 4).toDouble();
}

} // namespace

EAN13::EAN13(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("EAN13"));
    // Qt does not clear the background with this attribute, so paintSymbol has to fill the whole
    // widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont f(FontFamily);
    f.setPointSizeF(DesignFontSize);
    setFont(f);
    // At 96 dpi the 2700 by 1005 twips come to 180 by 67 pixels.
    resize(qRound(DesignWidthTwips / TwipsPerInch * logicalDpiX()),
           qRound(DesignHeightTwips / TwipsPerInch * logicalDpiY()));
    // A new control: its properties are the defaults.
    m_initialised = true;
    // Runs after the flag is set, because layoutControl draws only when m_initialised is true.
    layoutControl();
}

// Inches are the common measure between units: one factor per unit is enough to convert either
// way. An unknown unit counts as millimetres, so the functions that divide by this factor do not
// meet zero.
double EAN13::inchesPerUnitX(int unit) const
{
    switch (unit) {
    case Twips:
        return 1.0 / TwipsPerInch;
    case Points:
        return 1.0 / PointsPerInch;
    case Pixels:
        return 1.0 / logicalDpiX();
    case Characters:
        return CharacterWidthTwips / TwipsPerInch;
    case Inches:
        return 1.0;
    case Centimetres:
        return 1.0 / CentimetresPerInch;
    case Millimetres:
    default:
        return 1.0 / MillimetresPerInch;
    }
}

// Only pixels and character cells differ between the axes; a cell is 120 twips wide and 240 high.
double EAN13::inchesPerUnitY(int unit) const
{
    if (unit == Pixels)
        return 1.0 / logicalDpiY();
    if (unit == Characters)
        return CharacterHeightTwips / TwipsPerInch;
    return inchesPerUnitX(unit);
}

double EAN13::unitsToPixelsX(double v) const
{
    return v * inchesPerUnitX(m_unit) * logicalDpiX();
}

double EAN13::unitsToPixelsY(double v) const
{
    return v * inchesPerUnitY(m_unit) * logicalDpiY();
}

double EAN13::pixelsToUnitsX(double px) const
{
    return px / logicalDpiX() / inchesPerUnitX(m_unit);
}

double EAN13::pixelsToUnitsY(double px) const
{
    return px / logicalDpiY() / inchesPerUnitY(m_unit);
}

double EAN13::scaleHeight() const
{
    return pixelsToUnitsY(height());
}

void EAN13::setNarrowWidth(double width)
{
    if (width == m_narrowWidth)
        return;
    m_narrowWidth = width;
    layoutControl();
}

void EAN13::setMeasureUnit(int unit)
{
    // The range test relies on Twips being the lowest and Centimetres the highest unit value.
    if (unit == m_unit || unit < Twips || unit > Centimetres)
        return;
    // Must run before m_unit changes, as it converts from the old unit. 1 mm becomes 0.0394 inch;
    // changing back gives 1.0008 mm, so the rounding leaves a small difference.
    m_narrowWidth = roundTo4(m_narrowWidth * inchesPerUnitX(m_unit) / inchesPerUnitX(unit));
    m_unit = unit;
    layoutControl();
}

void EAN13::setCode(const QString &code)
{
    if (code == m_code)
        return;
    // Code and modules are renewed before the signal, so a slot that reads the widget finds the
    // new state.
    m_code = ean13::normalizedCode(code);
    drawBarcode();
    emit CodeChanged();
}

void EAN13::setBarColor(const QColor &color)
{
    if (color == m_barColor)
        return;
    m_barColor = color;
    drawBarcode();
}

void EAN13::setSpaceColor(const QColor &color)
{
    if (color == m_spaceColor)
        return;
    m_spaceColor = color;
    drawBarcode();
}

void EAN13::readProperties(const QVariantMap &bag)
{
    m_initialised = false;
    // The fields are set directly, since each setter would start its own layout or drawing, and
    // setCode would also emit CodeChanged.
    m_narrowWidth = bag.value(QStringLiteral("NarrowWidth"), DefaultNarrowWidth).toDouble();
    const int unit = bag.value(QStringLiteral("MeasureUnit"), DefaultMeasureUnit).toInt();
    m_unit = (unit >= Twips && unit <= Centimetres) ? unit : DefaultMeasureUnit;
    // The code as stored.
    m_code = bag.value(QStringLiteral("Code"), QString::fromLatin1(DefaultCode)).toString();
    m_barColor = bag.value(QStringLiteral("BarColor"), QColor(Qt::black)).value<QColor>();
    m_spaceColor = bag.value(QStringLiteral("SpaceColor"), QColor(Qt::white)).value<QColor>();
    layoutControl();
    m_initialised = true;
}

QVariantMap EAN13::writeProperties() const
{
    // Stores only what differs from the defaults. readProperties fills the gaps, so keys and
    // defaults must be the same in both methods.
    QVariantMap bag;
    if (m_narrowWidth != DefaultNarrowWidth)
        bag.insert(QStringLiteral("NarrowWidth"), m_narrowWidth);
    if (m_unit != DefaultMeasureUnit)
        bag.insert(QStringLiteral("MeasureUnit"), m_unit);
    if (m_code != QLatin1String(DefaultCode))
        bag.insert(QStringLiteral("Code"), m_code);
    if (m_barColor != QColor(Qt::black))
        bag.insert(QStringLiteral("BarColor"), m_barColor);
    if (m_spaceColor != QColor(Qt::white))
        bag.insert(QStringLiteral("SpaceColor"), m_spaceColor);
    return bag;
}

QSize EAN13::sizeHint() const
{
    return size();
}

void EAN13::layoutControl()
{
    // setFixedWidth and resize below can raise a resizeEvent, which calls this method again; the
    // flag ends that nested call.
    if (m_inLayout)
        return;
    m_inLayout = true;
    const double nw = m_narrowWidth;
    setFixedWidth(qMax(1, qRound(unitsToPixelsX(nw * ean13::TotalModules))));
    const int minimumHeight = qMax(1, qRound(MinimumHeightTwips / TwipsPerInch * logicalDpiY()));
    if (height() < minimumHeight)
        resize(width(), minimumHeight);

    // The largest size, in half points from 6 on, at which "999999" fits
    // the 42 modules of a digit group.
    QFont f = font();
    double size = SmallestFontSize;
    f.setPointSizeF(size);
    const double groupWidth = ean13::GroupModules * nw;
    // The font runs one step ahead of size, which keeps the last value that fitted: if 6.5 fits
    // and 7 is too wide, 6.5 is used. The starting size of 6 is taken without a test, and the
    // upper limit ends the search for very wide bars.
    while (f.pointSizeF() < LargestFontSize) {
        f.setPointSizeF(f.pointSizeF() + FontSizeStep);
        const double w =
            pixelsToUnitsX(QFontMetricsF(f, this).horizontalAdvance(QStringLiteral("999999")));
        if (w > groupWidth)
            break;
        size += FontSizeStep;
    }
    f.setPointSizeF(size);
    setFont(f);
    // Measured after the final size is set, because the last font tried may have been too large.
    m_textHeight = pixelsToUnitsY(QFontMetricsF(f, this).height());

    // Label 0 is the single digit left of the bars; labels 1 and 2 lie under the two digit groups.
    // All places are in the current unit, not pixels.
    m_labels[0].left = 0;
    m_labels[0].width = ean13::DigitModules * nw;
    m_labels[1].left = ean13::LeftGroupStart * nw;
    m_labels[1].width = ean13::GroupModules * nw;
    m_labels[2].left = ean13::RightGroupStart * nw;
    m_labels[2].width = ean13::GroupModules * nw;
    if (m_initialised)
        drawBarcode();
    m_inLayout = false;
}

void EAN13::drawBarcode()
{
    const auto texts = ean13::labels(m_code);
    for (size_t i = 0; i < texts.size(); ++i)
        m_labels[i].text = texts[i];
    m_modules = ean13::moduleString(m_code);
    update();
}

// The labels sit on the bottom edge of the widget, so their top moves with its height.
QRectF EAN13::labelRect(int index) const
{
    const Label &label = m_labels.at(size_t(index));
    return QRectF(label.left, scaleHeight() - m_textHeight, label.width, m_textHeight);
}

QPicture EAN13::BarPicture() const
{
    QPicture picture;
    QPainter painter(&picture);
    // A ratio of 0 switches off the snapping in paintSymbol, so the recorded edges keep their
    // exact places.
    paintSymbol(painter, 0);
    painter.end();
    return picture;
}

void EAN13::paintSymbol(QPainter &painter, double dpr) const
{
    // Edges on whole device pixels keep the bars sharp and even.
    const auto snap = [dpr](double px) { return dpr > 0 ? std::round(px * dpr) / dpr : px; };
    // Covers the full widget, as the opaque paint attribute requires.
    painter.fillRect(QRectF(0, 0, width(), height()), m_spaceColor);
    const double nw = m_narrowWidth;
    const double onePixel = 1.0;
    const double top = snap(unitsToPixelsY(ean13::QuietModules * nw));
    // The data bars end one pixel above the digits; the guard bars reach
    // half a digit height lower.
    const double dataBottom = snap(unitsToPixelsY(labelRect(0).top()) - onePixel) + onePixel;
    const double guardBottom =
        snap(unitsToPixelsY(scaleHeight() - double(qRound(m_textHeight) / 2))) + onePixel;
    // Counts from 1, as isGuardModule is given the position in that form; the string index is
    // therefore i - 1.
    for (int i = 1; i <= m_modules.size(); ++i) {
        if (m_modules[i - 1] != u'1')
            continue;
        const double x = (ean13::QuietModules + i - 1) * nw;
        const double left = snap(unitsToPixelsX(x));
        // Snapping one pixel earlier and adding it back makes neighbouring dark modules meet. At
        // ratio 1, an edge at 13.6 gives 13 + 1 = 14, and the next module starts at 14 too.
        const double right = snap(unitsToPixelsX(x + nw) - onePixel) + onePixel;
        const double bottom = ean13::isGuardModule(i) ? guardBottom : dataBottom;
        // Rounding can leave a very narrow bar without width, and a low widget can put the bottom
        // above the top; such bars are left out.
        if (right > left && bottom > top)
            painter.fillRect(QRectF(left, top, right - left, bottom - top), m_barColor);
    }
    painter.setPen(m_barColor);
    painter.setFont(font());
    for (int i = 0; i < int(m_labels.size()); ++i) {
        const QRectF u = labelRect(i);
        const QRectF r(unitsToPixelsX(u.left()), unitsToPixelsY(u.top()), unitsToPixelsX(u.width()),
                       unitsToPixelsY(u.height()));
        painter.drawText(r, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                         m_labels[size_t(i)].text);
    }
}

void EAN13::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintSymbol(painter, painter.device()->devicePixelRatioF());
}

void EAN13::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new height moves the digits and bar ends, so the layout runs again; while properties are
    // loaded it is held back.
    if (m_initialised)
        layoutControl();
}

void EAN13::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // A press that is dragged off the widget and released outside does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Click();
}
