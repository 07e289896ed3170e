#pragma once

#include <QFont>
#include <QRect>
#include <QWidget>

// One tag in a capture box: a frame titled with the tag's caption, its read
// count in large bold digits and the text of its last read below. The tile
// only holds what the box sets; colours are 0x00BBGGRR values.
//
// A box shows hundreds of tiles and refreshes one per read, so the tile is a
// single widget that paints its frame and both texts itself: the count and
// the extra text are laid out as two rectangles (`countRect`, `extraRect`)
// that behave like self-sizing, centred labels.
class ucKachel : public QWidget
{
    Q_OBJECT

public:
    explicit ucKachel(QWidget *parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString &text);
    qint32 BackColor() const { return m_backColor; }
    void setBackColor(qint32 colour);
    QString Text() const { return m_text; }
    // Resizes the count to its text in place; the next layout centres it.
    void setText(const QString &text);
    QString addText() const { return m_addText; }
    // Lays the texts out again only when the text turns empty or non-empty.
    void setAddText(const QString &text);
    qint32 BackColorCounter() const { return m_backColorCounter; }
    void setBackColorCounter(qint32 colour);
    qint16 BackStyleNumber() const { return m_backStyleNumber; }
    // 1 opaque (a band of `BackColorCounter` behind the digits), else transparent.
    void setBackStyleNumber(qint16 style);

    // Held values without effect on the drawing.
    qint32 ForeColor = 0;
    bool Enabled = false;
    QFont Font;
    qint16 BorderStyle = 0;
    qint32 BackStyle = 0;
    QString Info;       // the tag's serial number
    qint16 GroupNo = 0; // the tag's group

    void Refresh() {}

    // Centres the count, or count and extra text as a pair.
    void layoutLabels();
    int layoutCount() const { return m_layoutCount; }
    QRect countRect() const { return m_countRect; }
    QRect extraRect() const { return m_extraRect; }
    bool countBandOpaque() const { return m_backStyleNumber == 1; }

signals:
    void MouseMove();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QSize countSize() const;
    QSize extraSize() const;

    QString m_caption;
    QString m_text;
    QString m_addText;
    QFont m_countFont;
    QRect m_countRect;
    QRect m_extraRect;
    qint32 m_backColor = 0xFFFFFF;
    qint32 m_backColorCounter = 0xFFFFFF;
    qint16 m_backStyleNumber = 1;
    int m_layoutCount = 0;
};
