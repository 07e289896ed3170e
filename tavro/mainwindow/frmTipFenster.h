#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;

// The version tip: a small yellow ellipse over the status bar's version
// label that says the version information came, with the model name. It
// closes itself after 5 s or at a click; a picture in it slides down.
class frmTipFenster : public QWidget
{
    Q_OBJECT

public:
    // The window, its frame and the shadow offset, in twips as designed.
    static constexpr int WidthTwips = 3855;
    static constexpr int HeightTwips = 2040;
    static constexpr int FrameLeftTwips = 405;
    static constexpr int FrameTopTwips = 593;
    static constexpr int FrameWidthTwips = 2955;
    static constexpr int FrameHeightTwips = 735;
    static constexpr int ShadowDxTwips = 90;
    static constexpr int ShadowDyTwips = 120;
    static constexpr int StepTwips = 50;
    static constexpr int CloseAfterMs = 5000;
    static constexpr int SlideTickMs = 50;

    // `modelName` empty: the label keeps its design text.
    explicit frmTipFenster(const QString &modelName, QWidget *owner);

    QLabel *Label1() const { return m_label1; }
    QTimer *Timer1() { return &m_timer1; }
    QTimer *Timer2() { return &m_timer2; }
    QLabel *Image2() const { return m_image2; }

    // Places the tip with its left edge at `left` and its bottom edge at
    // `bottom` (screen pixels), then shows it.
    void showAt(int left, int bottom);
    // A further version while the tip shows: the label takes the model name
    // (empty: the design text) and the tip's time starts again.
    void showModel(const QString &modelName);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int twipsX(int twips) const;
    int twipsY(int twips) const;
    void slide();

    QLabel *m_label1 = nullptr;
    QLabel *m_shadow = nullptr;
    QWidget *m_frame = nullptr;
    QLabel *m_image2 = nullptr;
    QTimer m_timer1;
    QTimer m_timer2;
};
