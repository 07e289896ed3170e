#pragma once

#include <QByteArray>
#include <QList>
#include <QVariantMap>
#include <QWidget>

class QLineEdit;

// Entry of a short sequence of bytes: a grid of hex cells (two hexadecimal
// digits each) and, beside it when ShowAscii is on, a grid of character
// cells showing the same bytes, where characters can be typed instead. A
// full hex cell (or a typed character) moves the focus on to the next cell.
//
// The host sets Count and Columns, enables the first CountEnabled cells,
// writes bytes with LetBytes and reads them with GetBytes. The control does
// not resize itself: its sizeHint covers the grid, and it is never laid out
// smaller than that.
//
// `Enabled` is the control's own property and works on the cells only:
// true opens the first CountEnabled cells and closes the rest, false closes
// every cell. The widget itself stays enabled, so CountEnabled opens its
// cells whatever Enabled holds (hosts enable cells that way). Open cells have
// the window background, closed ones the grey-text colour. Like a control
// newly placed in a design, a new control has one cell, eight columns and
// Enabled false.
class ucByteEingabe : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qint16 Count READ Count WRITE setCount)
    Q_PROPERTY(qint16 Columns READ Columns WRITE setColumns)
    Q_PROPERTY(bool ShowAscii READ ShowAscii WRITE setShowAscii)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)

public:
    explicit ucByteEingabe(QWidget *parent = nullptr);

    // Sets the text of every hex cell; the character cells follow.
    void Clear(const QString &text);
    qint16 CountEnabled() const { return m_countEnabled; }
    // Opens cells 0..n-1 and closes the others, whatever Enabled holds.
    void setCountEnabled(qint16 n);
    // The bytes of cells 0..CountEnabled-1.
    QByteArray GetBytes() const;
    // Byte i into hex cell i while i is below Count; other cells keep their
    // text.
    void LetBytes(const QByteArray &bytes);
    bool ShowAscii() const { return m_showAscii; }
    void setShowAscii(bool show);
    qint16 Count() const { return static_cast<qint16>(m_hex.size()); }
    // Rebuilds the grid with n cells (at least 1); new cells are copies of
    // cell 0. CountEnabled becomes n, the cells' open state is not re-applied.
    void setCount(qint16 n);
    qint16 Columns() const { return m_columns; }
    void setColumns(qint16 columns);
    bool Enabled() const { return m_enabled; }
    // Hides QWidget::setEnabled on purpose: through this class (and through
    // the "Enabled" property, which generic code such as
    // utlWidgets::enableFrame uses) it is the Enabled property above.
    // QWidget::setEnabled through a QWidget pointer is followed too: turning
    // the widget itself off sets Enabled false, turning it on again sets it
    // true. A disabled container closes every cell, as Qt does, and leaves
    // Enabled alone.
    void setEnabled(bool enabled);

    // The stored settings: "Count" (1), "Columns" (8), "Enabled" (false),
    // "ShowAscii" (false). Reading applies them in that order.
    QVariantMap WriteProperties() const;
    void ReadProperties(const QVariantMap &properties);

    QLineEdit *TextHex(int index) const { return m_hex.value(index); }
    QLineEdit *TextAscii(int index) const { return m_ascii.value(index); }

    // What a character cell shows for a byte (control codes as their
    // pictures, 0 as nothing) and the byte a shown character stands for.
    static QString displayOf(quint8 byte);
    static quint8 byteOfDisplay(QChar ch);
    // The value of a hex cell's text: its leading hexadecimal digits, 0 for
    // none.
    static int hexValue(const QString &text);

    QSize sizeHint() const override;
    // The whole grid: a layout never gives the control less, so no row of
    // cells is cut off (their bytes are sent whether seen or not).
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QLineEdit *newHexCell();
    QLineEdit *newAsciiCell();
    void hexChanged(int index);
    void asciiChanged(int index);
    void layoutGrids();
    void setCellOpen(QLineEdit *cell, bool open);
    void applyEnabled();

    QList<QLineEdit *> m_hex;
    QList<QLineEdit *> m_ascii;
    qint16 m_columns = 8;
    qint16 m_countEnabled = 1;
    bool m_showAscii = false;
    bool m_enabled = false;
    // Whether the widget itself was last seen switched off through
    // QWidget::setEnabled.
    bool m_widgetForcedOff = false;
    // Set while the control writes a character cell itself, so that change
    // does not come back to the hex cell.
    bool m_writingAscii = false;
};
