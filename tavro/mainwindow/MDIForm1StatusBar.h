#pragma once

#include "StatusBarView.h"

class QLabel;
class QTimer;
class StatusLine;

// The status bar labels the reader commands write to: the reply time
// (lblUhr) and the status line.
class MDIForm1StatusBar : public StatusBarView
{
public:
    // The status line's text stays this long.
    static constexpr int StatusShowMs = 5000;

    MDIForm1StatusBar(QLabel *uhr, QLabel *status);

    void setReplyTimeText(const QString &text) override;
    void showAck(const QString &text, int sound) override;
    void showError(const QString &text, int sound) override;
    void showSuccess(const QString &text, int sound) override;
    // The views' status line (bold for 2 s, sound, monitor, boxes); while
    // set, the status texts go there instead of the plain label.
    void setStatusLine(StatusLine *line) { m_line = line; }

private:
    void showStatus(const QString &text, const QString &color);

    QLabel *m_uhr;
    QLabel *m_status;
    QTimer *m_clear;
    StatusLine *m_line = nullptr;
};
