#pragma once

#include "StressTestTimer.h"
#include "UserSchedule.h"
#include "UserScheduleHost.h"

#include <QString>
#include <QStringList>

// Sends a user command list on a timer: "C,r,t,C2,r2,t2,...". The first
// command leaves at once; the timer sends the rest (see loadUserTimer). Mode
// 0 sends the bytes as they stand, mode 1 puts FD, txDST and txSRC in front,
// mode 2 walks over the destination menu.
class UserScheduler : public StressTestTimer
{
public:
    // Intervals the timer cannot run (0 or below) are sent at this period
    // instead of stopping or spinning.
    static constexpr int minimumIntervalMs = 1;
    static constexpr qint16 defaultStressIntervalMs = 10;

    UserScheduler(UserScheduleHost &host, UserScheduleTimer &timer);

    // Loads `text` and sends its first command; an empty text stops the
    // schedule.
    void loadUserTimer(const QString &text, qint16 mode);
    void stop() { loadUserTimer(QString(), 0); }
    // The timer's event.
    void userTimerTick();
    // A bus reply arrived: with the stress test on, the next command leaves
    // stressInterval ms after it.
    void replyReceived();

    bool stressTest = false;
    qint16 stressInterval = defaultStressIntervalMs;

    const UserSchedule &schedule() const { return m_schedule; }
    bool running() const { return m_timer.isActive(); }

    // StressTestTimer: the bus reply handler re-arms the timer after each
    // reply while the stress test runs, at the interval it names.
    bool stressTestRunning() const override { return stressTest && running(); }
    void restartUserTimer(int intervalMs) override;

    // A number field: its leading decimal number (none gives 0), rounded to
    // the nearest whole number, held to the signed 16-bit range.
    static qint16 numberField(const QString &field);
    // The period the timer can run for an entry's interval.
    static int timerPeriod(qint16 interval);

private:
    void setUserEntryCommand(int index, const QString &text);
    void parseUserEntries(const QStringList &fields);
    void startUserCommand(qint16 mode);
    bool userCountdownStep();
    void nextUserEntry();

    UserScheduleHost &m_host;
    UserScheduleTimer &m_timer;
    UserSchedule m_schedule;
};
