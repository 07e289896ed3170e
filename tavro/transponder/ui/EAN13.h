#pragma once

#include <QColor>
#include <QPicture>
#include <QRectF>
#include <QVariantMap>
#include <QWidget>

#include <array>

// An EAN-13 barcode symbol with its digits, drawn from the 13 characters of
// `code` (no check digit computed or verified) at a module width
// `NarrowWidth` in the unit `MeasureUnit`. The control's width follows the
// module width (109 modules with the quiet zones); its height is the
// container's. Bars are painted as vectors and snapped to device pixels, so
// the symbol stays sharp at any scale factor; BarPicture is the same
// drawing as a picture for printing.
class EAN13 : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double NarrowWidth READ NarrowWidth WRITE setNarrowWidth)
    Q_PROPERTY(int MeasureUnit READ MeasureUnit WRITE setMeasureUnit)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY CodeChanged)
    Q_PROPERTY(QColor BarColor READ BarColor WRITE setBarColor)
    Q_PROPERTY(QColor SpaceColor READ SpaceColor WRITE setSpaceColor)

public:
    // The drawing units (scale modes) a length may be given in.
    enum Unit {
        Twips = 1,
        Points = 2,
        Pixels = 3,
        Characters = 4,
        Inches = 5,
        Millimetres = 6,
        Centimetres = 7,
    };
    static constexpr double DefaultNarrowWidth = 0.5;
    static constexpr int DefaultMeasureUnit = Millimetres;
    static constexpr char DefaultCode[] = "0000000000000";

    explicit EAN13(QWidget *parent = nullptr);

    double NarrowWidth() const { return m_narrowWidth; }
    void setNarrowWidth(double width);
    int MeasureUnit() const { return m_unit; }
    void setMeasureUnit(int unit);
    QString code() const { return m_code; }
    void setCode(const QString &code);
    QColor BarColor() const { return m_barColor; }
    void setBarColor(const QColor &color);
    QColor SpaceColor() const { return m_spaceColor; }
    void setSpaceColor(const QColor &color);
    // The drawn symbol, in device-independent pixels.
    QPicture BarPicture() const;

    // The saved properties ("NarrowWidth", "MeasureUnit", "Code", "BarColor",
    // "SpaceColor"); a value equal to its default is not written.
    void readProperties(const QVariantMap &bag);
    QVariantMap writeProperties() const;

    // The three digit groups: where they stand (in the unit; their bottom on
    // the control's bottom edge) and their texts.
    QRectF labelRect(int index) const;
    QString labelText(int index) const { return m_labels.at(size_t(index)).text; }
    // The font size the digits are drawn at.
    double digitFontSize() const { return font().pointSizeF(); }
    // Lengths in the unit and in device-independent pixels.
    double unitsToPixelsX(double v) const;
    double unitsToPixelsY(double v) const;
    double pixelsToUnitsX(double px) const;
    double pixelsToUnitsY(double px) const;

    QSize sizeHint() const override;

signals:
    void Click();
    void CodeChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Label
    {
        double left = 0;
        double width = 0;
        QString text;
    };

    void layoutControl();
    void drawBarcode();
    // Paints the symbol at `dpr` device pixels a logical pixel, snapping
    // bar edges to device pixels (none when dpr is 0).
    void paintSymbol(QPainter &painter, double dpr) const;
    double inchesPerUnitX(int unit) const;
    double inchesPerUnitY(int unit) const;
    double scaleHeight() const;

    double m_narrowWidth = DefaultNarrowWidth;
    int m_unit = DefaultMeasureUnit;
    QString m_code = QString::fromLatin1(DefaultCode);
    QColor m_barColor = Qt::black;
    QColor m_spaceColor = Qt::white;
    std::array<Label, 3> m_labels;
    QString m_modules;
    double m_textHeight = 0;
    bool m_initialised = false;
    bool m_inLayout = false;
};
