#pragma once

#include "xTimer.h"

#include <QtGlobal>

struct ReaderState;
class ReplyClockLabel;
class WaitClock;

// The reply clock of the status bar: every send starts it, the reply
// handlers stop it, and the label shows the round trip in milliseconds. The
// measured time goes into ReaderState::lastReplyTime for the monitor.
class ReplyClock
{
public:
    // Without `clock` the stopwatch is the high-resolution xTimer; tests pass
    // a clock they step.
    explicit ReplyClock(ReaderState &state, ReplyClockLabel *label = nullptr,
                        const WaitClock *clock = nullptr);

    void setLabel(ReplyClockLabel *label) { m_label = label; }

    // Starts timing (a new start reading); `clearLabel` empties the label.
    void startUhr(bool clearLabel);
    // Halts the stopwatch. When it was running the label shows "<n> ms";
    // otherwise lastReplyTime is 0 and the label is emptied.
    void stopUhr();

    bool clockRunning() const { return m_clockRunning; }

private:
    void setLabelText(const QString &text);

    ReaderState &m_state;
    ReplyClockLabel *m_label;
    const WaitClock *m_clock;
    xTimer m_replyStopwatch;
    qint64 m_startMs = 0;
    qint64 m_stopMs = 0;
    bool m_clockRunning = false;
};
