#pragma once

#include <QObject>

class QWidget;

// Keeps a window from painting between its show and the moment the program
// has done what must not wait for a paint (the start's first command). The
// hold ends at `release`, or earlier when any other window shows (a dialog
// or a box never stands in front of an unpainted window); the window then
// paints in the next event pass. Painting a large window costs more than
// the whole connection, and nothing else on screen changes meanwhile.
class FirstPaintHold : public QObject
{
public:
    explicit FirstPaintHold(QWidget &window);
    ~FirstPaintHold() override;

    // Call before the window's first show; later calls, or one while the
    // window shows, do nothing.
    void hold();
    void release();
    bool held() const { return m_held; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &m_window;
    bool m_used = false;
    bool m_held = false;
};
