/*
 * Calls `tick` at each timeout, with millisecond accuracy instead of QTimer's coarse default.
 */
#include "QtUserScheduleTimer.h"

QtUserScheduleTimer::QtUserScheduleTimer(std::function<void()> tick)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [tick = std::move(tick)] { tick(); });
}
