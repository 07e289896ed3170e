#pragma once

#include <QColor>
#include <QWidget>

// A rectangle outline laid over a window's inside (the frame line of the busy
// dialog). It paints only its border and lets the mouse through.
class FrameShape : public QWidget
{
    Q_OBJECT

public:
    explicit FrameShape(QWidget *parent = nullptr);

    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &colour);
    int borderWidth() const { return m_borderWidth; }
    void setBorderWidth(int width);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_borderColor = Qt::black;
    int m_borderWidth = 1;
};
