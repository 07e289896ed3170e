#pragma once

#include <QWidget>

// A horizontal etched separator line between groups of controls: a dark row
// over a light row, two pixels high whatever height it is placed with.
class uc3DLinie : public QWidget
{
    Q_OBJECT

public:
    explicit uc3DLinie(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
