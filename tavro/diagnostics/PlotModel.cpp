/*
 * Turns a plot message into pixel geometry for the curve and the pointer. Samples, area, zoom and
 * zero line are set separately, and point() combines them anew on each call, so the setters may
 * run in any order. Sample indices count from 1 throughout.
 */
#include "PlotModel.h"

#include <cmath>

void PlotModel::setPoints(const QByteArray &data)
{
    m_count = int(data.size());
    if (data.isEmpty())
        return;
    m_samples = data;
}

void PlotModel::setArea(int width, int height)
{
    m_width = qMax(0, width);
    m_height = qMax(0, height);
}

void PlotModel::setScrollValue(int value)
{
    m_scroll = qBound(ZoomMinimum, value, ZoomMaximum);
    m_zoom = float(m_scroll) / float(ZoomOne);
}

bool PlotModel::applyStoredZoom(const QString &text)
{
    bool ok = false;
    const double zoom = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(zoom))
        return false;
    // The range is tested as a double, so a huge number is refused before the conversion to int.
    // Rounding matters: 0.29 * 100 comes out just below 29, and truncation would store 28.
    const double value = zoom * ZoomOne;
    if (value > ZoomMaximum || value < ZoomMinimum)
        return false;
    setScrollValue(int(std::lround(value)));
    return true;
}

bool PlotModel::zoomIn()
{
    if (m_scroll + ZoomStep > ZoomMaximum)
        return false;
    setScrollValue(m_scroll + ZoomStep);
    return true;
}

bool PlotModel::zoomOut()
{
    // A value below one step is refused, not clamped: 5 stays 5.
    if (m_scroll < ZoomStep)
        return false;
    setScrollValue(m_scroll - ZoomStep);
    return true;
}

bool PlotModel::zeroLineDown()
{
    if (!(m_zeroLine < ZeroLineLow))
        return false;
    m_zeroLine += ZeroLineStep;
    return true;
}

bool PlotModel::zeroLineUp()
{
    if (!(m_zeroLine > ZeroLineHigh))
        return false;
    m_zeroLine -= ZeroLineStep;
    return true;
}

QPoint PlotModel::point(int i) const
{
    const float y = offset() - float(int(sample(i)) - ZeroLevel) * scale() * m_zoom;
    const double x = double(m_width) / m_count * i;
    return {int(std::lround(x)), int(std::lround(y))};
}

QList<QPoint> PlotModel::curve() const
{
    QList<QPoint> points;
    if (m_count < 1)
        return points;
    points.reserve(m_count - 1);
    for (int i = 1; i < m_count; ++i)
        points.append(point(i));
    return points;
}

std::optional<int> PlotModel::sampleAt(int x) const
{
    if (m_count < 1 || m_width <= 0)
        return std::nullopt;
    // With width 200 and 100 samples, x = 50 gives 26; x = 200 gives 101 and so no sample, and a
    // negative x ends at 1.
    const long index = std::lround(double(x) / m_width * m_count + 1);
    if (index > m_count)
        return std::nullopt;
    return index < 1 ? 1 : int(index);
}
