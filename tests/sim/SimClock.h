#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>

namespace kelvosim {

// The simulator's sense of time. Reply delays, restarts, presence schedules of
// tags and report-mode traffic all run on it, so a test can compress a long
// timeline:
// - real time (the default), optionally scaled: with a scale of 100 a 10 s
//   timeline passes in 100 ms of wall time;
// - manual: time stands still until the test calls advance(), which runs every
//   action that falls due on the way, in order, at once.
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

    // Runs `action` after `ms` simulated milliseconds, unless `context` is gone
    // by then.
    void schedule(qint64 ms, QObject *context, std::function<void()> action);

private:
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
    quint64 m_sequence = 0;
    // Manual mode: due time and order of scheduling -> action.
    std::map<std::pair<qint64, quint64>, Pending> m_pending;
};

} // namespace kelvosim
