#pragma once

#include <QDialog>
#include <QPixmap>
#include <QTimer>

#include <array>

class FrameShape;
class QLabel;
class QPushButton;
struct CancelState;

// The busy dialog shown while the program waits for a device. Callers set the
// caption and the status text, may hide Cancel when the operation cannot be
// cancelled, show it modeless over their window, update the status while
// they wait and close it at the end. Cancel (or Esc while Cancel is shown)
// sets cancelRequested of the application's CancelState, which every waiting
// loop tests.
class frmInfo : public QDialog
{
    Q_OBJECT

public:
    explicit frmInfo(CancelState &state, QWidget *owner = nullptr);

    QLabel *LabelStatus() const { return m_labelStatus; }
    QPushButton *cmdCancel() const { return m_cmdCancel; }
    FrameShape *Shape2() const { return m_shape2; }
    QTimer *Timer1() { return &m_timer1; }

    // Number (1 to 5) of the animation picture shown now; 0 before the first.
    int shownPicture() const { return m_shownPicture; }

    // Lays `rectangle` at `inset` from every edge of the window's inside and
    // gives it the border colour and width.
    static void drawShape(QWidget *window, FrameShape *rectangle, int inset, const QColor &colour,
                          int width);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void cancelClicked();
    void timerTick();

    CancelState &m_state;
    QLabel *m_labelStatus = nullptr;
    QPushButton *m_cmdCancel = nullptr;
    QLabel *m_image0 = nullptr;
    FrameShape *m_shape2 = nullptr;
    // The five animation pictures (index 1 to 5; 0 unused).
    std::array<QPixmap, 6> m_pictures;
    QTimer m_timer1;
    qint16 m_counter = 0;
    int m_shownPicture = 0;
};
