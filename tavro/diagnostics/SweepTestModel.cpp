/*
 * Counts tag reads per power step and builds the result text as the test runs. start() comes
 * first, newSweap() opens a step, newRead() counts in it and stop() completes the last line.
 */
#include "SweepTestModel.h"

int SweepTestModel::count(int step) const
{
    return step >= 1 && step <= MaxSteps ? m_counts[step] : 0;
}

int SweepTestModel::maxCount() const
{
    int m = 0;
    for (int i = 1; i <= m_steps; ++i)
        m = qMax(m, m_counts[i]);
    return m > 0 ? m : 1;
}

void SweepTestModel::start()
{
    m_steps = 0;
    m_counts.fill(0);
    m_text = QStringLiteral("Scan\tdBm\treadings");
    m_running = true;
}

bool SweepTestModel::newSweap(int transmitPower)
{
    if (m_steps >= MaxSteps)
        return true;
    // The finished step's count must be written before m_steps moves on. Power 270 then opens the
    // line "1", tab, "27".
    writeStepCount();
    ++m_steps;
    m_text += QStringLiteral("\r\n") + QString::number(m_steps) + u'\t' +
              QString::number(double(transmitPower) / 10.0);
    return false;
}

bool SweepTestModel::newRead()
{
    if (m_steps == 0)
        return true;
    ++m_counts[m_steps];
    return false;
}

SweepTestModel::StopOutcome SweepTestModel::stop(bool manualStop)
{
    m_running = false;
    // Each call appends the count again, so stop() belongs once to a test.
    writeStepCount();
    return {!manualStop && m_steps < 2};
}

void SweepTestModel::writeStepCount()
{
    if (m_steps > 0)
        m_text += u'\t' + QString::number(m_counts[m_steps]);
}
