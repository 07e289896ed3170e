#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

// The power-sweep read test without its window: the steps the reader
// reported, the reads counted in each, and the result text (one line per
// step: step number, power in dBm, reads, separated by tabs).
class SweepTestModel
{
public:
    static constexpr int MaxSteps = 28;

    // What a stop asks of the window.
    struct StopOutcome
    {
        // Fewer than two steps began and the stop was not the operator's.
        bool showError = false;
    };

    bool running() const { return m_running; }
    int stepCount() const { return m_steps; }
    // The reads of step i (1 to 28); 0 outside.
    int count(int step) const;
    const QString &text() const { return m_text; }
    // The largest count of the steps begun; 1 when none or all are 0.
    int maxCount() const;

    // Clears the counts and starts the text with its heading.
    void start();
    // A status message with a power (0.1 dBm): a new step, or the stop after
    // 28 steps (true: the test stopped, see stop()).
    bool newSweap(int transmitPower);
    // A tag read: counted in the current step, or the stop before the first
    // step (true).
    bool newRead();
    // Ends the test and writes the current step's count.
    StopOutcome stop(bool manualStop);
    // The window closes: the test ends without its outcome.
    void abandon() { m_running = false; }

private:
    void writeStepCount();

    int m_steps = 0;
    std::array<int, MaxSteps + 1> m_counts{};
    QString m_text;
    bool m_running = false;
};
