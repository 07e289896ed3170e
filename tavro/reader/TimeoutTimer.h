#pragma once

#include <QObject>
#include <QTimer>

struct ReaderState;

// The main window's one-shot time-out: started with a time in milliseconds,
// it sets ReaderState::flags.timeoutElapsed once, which the waiting code
// polls. While the program is closing it is left alone, so the flag that
// closing set stays set and every wait on it ends.
class TimeoutTimer : public QObject
{
    Q_OBJECT

public:
    explicit TimeoutTimer(ReaderState &state, QObject *parent = nullptr);

    void startTimeoutTimer(int ms);
    void stopTimeoutTimer();
    bool isActive() const { return m_timer.isActive(); }

    // The timer's expiry.
    void timerTimeout();

private:
    ReaderState &m_state;
    QTimer m_timer;
};
