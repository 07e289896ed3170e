#pragma once

#include <QObject>

class QWidget;

// Whether Qt has told, since a window last hid, that the keyboard is on a
// window of the program. Qt names the window that had the keyboard until the
// window system's word that it left arrives (on X11 Qt waits a moment for a
// focus-in of the program's before it tells that nothing has it), so a
// window hidden and shown again within that moment can still be named, with
// the word that nothing has the keyboard to follow. A window named before
// the hide does not count.
class KeyboardSinceHidden : public QObject
{
public:
    // Watches `window` from now on; before its first hide, the window Qt
    // names now counts.
    explicit KeyboardSinceHidden(QWidget *window);

    bool onOurs() const { return m_onOurs; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    bool m_onOurs;
};
