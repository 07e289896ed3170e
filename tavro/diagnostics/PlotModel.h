#pragma once

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QString>

#include <optional>

// The plot window without widgets: the samples of the last plot message
// (bytes around the zero level 128), the zoom of the scroll bar (value / 100)
// and the zero line's position, and the pixel geometry of the curve and of
// the pointer's sample. Everything is in pixels of the window's inner area.
class PlotModel
{
public:
    static constexpr int ZeroLevel = 128;
    static constexpr double LevelsPerHeight = 256.0;
    // The scroll bar: range, large step, the value of zoom 1.
    static constexpr int ZoomMinimum = 0;
    static constexpr int ZoomMaximum = 1000;
    static constexpr int ZoomStep = 10;
    static constexpr int ZoomOne = 100;
    // The zero line moves in steps of this fraction of the height, within
    // these bounds.
    static constexpr float ZeroLineStep = 0.05f;
    static constexpr float ZeroLineLow = 0.95f;
    static constexpr float ZeroLineHigh = 0.05f;

    static constexpr char Section[] = "Plot";
    static constexpr char ZoomKey[] = "Zoom";

    // The message's data bytes; an empty message only sets the count to 0.
    void setPoints(const QByteArray &data);
    int count() const { return m_count; }
    quint8 sample(int i) const { return quint8(m_samples.at(i - 1)); } // 1-based

    // The inner area; offset and scale follow it.
    void setArea(int width, int height);
    int width() const { return m_width; }
    int height() const { return m_height; }
    float offset() const { return float(m_height) * m_zeroLine; }
    float scale() const { return float(m_height) / float(LevelsPerHeight); }

    // Scroll bar value and zoom.
    void setScrollValue(int value);
    int scrollValue() const { return m_scroll; }
    float zoom() const { return m_zoom; }
    QString zoomText() const { return QString::number(m_zoom); }
    QString caption() const { return QStringLiteral("yZoom : ") + zoomText(); }
    // The stored Zoom text: taken when zoom × 100 lies within the scroll
    // bar's range (then true); anything else (also text that is no number)
    // leaves the zoom as it is.
    bool applyStoredZoom(const QString &text);

    float zeroLine() const { return m_zeroLine; }
    // "+" and "-": true when the scroll bar moved.
    bool zoomIn();
    bool zoomOut();
    // Arrow down and up: true when the zero line moved.
    bool zeroLineDown();
    bool zeroLineUp();

    // The curve's points 1 to count - 1 (the last sample is not drawn).
    QList<QPoint> curve() const;
    QPoint point(int i) const;
    // The sample under the pointer at `x`: its 1-based index, none beyond
    // the count.
    std::optional<int> sampleAt(int x) const;

private:
    QByteArray m_samples = QByteArray(1, '\0');
    int m_count = 0;
    int m_width = 0;
    int m_height = 0;
    int m_scroll = ZoomOne;
    float m_zoom = 1.0f;
    float m_zeroLine = 0.5f;
};
