#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <map>

namespace kelvosim {

class SharedTime;

// The simulator's sense of time. Reply delays, restarts, presence schedules of
// tags and report-mode traffic all run on it, so a test can compress a long
// timeline:
// - real time (the default), optionally scaled: with a scale of 100 a 10 s
//   timeline passes in 100 ms of wall time;
// - manual: time stands still until the test calls advance(), which runs every
//   action that falls due on the way, in order, at once;
// - shared (follow()): the time of a SharedTime, which the program under
//   test reads too; due actions run in order on one timer, and the shared
//   time does not pass the next of them until it has run.
// Delays measured in simulated milliseconds; the clock starts at 0 when made.
class SimClock : public QObject
{
    Q_OBJECT
public:
    explicit SimClock(QObject *parent = nullptr);

    // Simulated milliseconds since the clock was made (or reset).
    qint64 nowMs() const;

    // Simulated milliseconds per wall-clock millisecond (real mode only);
    // values outside 0.001..1e6 are clamped.
    void setTimeScale(double scale);
    double timeScale() const { return m_scale; }

    // Manual mode: time moves only through advance(). Switching keeps the
    // current time; actions already waiting on wall-clock timers stay there.
    void setManual(bool manual);
    bool isManual() const { return m_manual; }
    // Manual mode: moves time on by `ms`, running every action due on the way.
    void advance(qint64 ms);

    // From now on the clock reads `time` (nullptr: its own time again, which
    // goes on from there). Set before anything is scheduled; the scale and
    // manual mode do not apply meanwhile.
    void follow(SharedTime *time);
    ~SimClock() override;

    // Runs `action` after `ms` simulated milliseconds, unless `context` is gone
    // by then.
    void schedule(qint64 ms, QObject *context, std::function<void()> action);

    // Whether a scheduled action may still run before the wall-clock time
    // `realDeadline`: one on a wall-clock timer due by then, or one of the
    // shared time due by then at its scale. What waits for advance() does
    // not count (manual time stands still unless the test moves it).
    bool actionDueBefore(std::chrono::steady_clock::time_point realDeadline) const;

private:
    // Shared mode: runs what is due, then tells the shared time and the
    // timer the next due time.
    void runDue();
    void publishNextDue();

    struct Pending
    {
        QPointer<QObject> context;
        std::function<void()> action;
    };

    QElapsedTimer m_wall;
    qint64 m_offsetMs = 0; // simulated time at the last change of mode or scale
    qint64 m_manualNow = 0;
    double m_scale = 1.0;
    bool m_manual = false;
    SharedTime *m_shared = nullptr;
    QTimer m_dueTimer;      // shared mode
    bool m_running = false; // shared mode: inside runDue
    quint64 m_sequence = 0;
    // Manual and shared mode: due time and order of scheduling -> action.
    std::map<std::pair<qint64, quint64>, Pending> m_pending;
    // Actions on wall-clock timers: order of scheduling -> when the timer
    // fires and what the action lives with; an entry goes when it runs.
    struct Timed
    {
        std::chrono::steady_clock::time_point due;
        QPointer<QObject> context;
    };
    std::map<quint64, Timed> m_timed;
};

} // namespace kelvosim
