#pragma once

#include <QFont>
#include <QWidget>

class QGroupBox;
class QLabel;

// One tag in a capture box: a frame titled with the tag's caption, its read
// count in large bold digits and the text of its last read below. The tile
// only holds what the box sets; colours are 0x00BBGGRR values.
class ucKachel : public QWidget
{
    Q_OBJECT

public:
    explicit ucKachel(QWidget *parent = nullptr);

    QString caption() const;
    void setCaption(const QString &text);
    qint32 BackColor() const { return m_backColor; }
    void setBackColor(qint32 colour);
    QString Text() const;
    void setText(const QString &text);
    QString addText() const;
    // Lays the labels out again only when the text turns empty or non-empty.
    void setAddText(const QString &text);
    qint32 BackColorCounter() const { return m_backColorCounter; }
    void setBackColorCounter(qint32 colour);
    qint16 BackStyleNumber() const { return m_backStyleNumber; }
    // 1 opaque (the counter colour behind the digits), otherwise transparent.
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
    // How often the labels were laid out (lets tests see a relayout).
    int layoutCount() const { return m_layoutCount; }
    QLabel *countLabel() const { return m_label1; }
    QLabel *extraLabel() const { return m_label2; }

signals:
    void MouseMove();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyCounterStyle();

    QGroupBox *m_frame;
    QLabel *m_label1;
    QLabel *m_label2;
    qint32 m_backColor = 0xFFFFFF;
    qint32 m_backColorCounter = 0xFFFFFF;
    qint16 m_backStyleNumber = 1;
    int m_layoutCount = 0;
    bool m_paletteSet = false;
};
