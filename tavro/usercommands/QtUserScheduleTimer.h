#pragma once

#include "UserScheduleHost.h"

#include <QTimer>

#include <functional>

// The scheduler's timer in the program: a QTimer whose timeout calls `tick`.
class QtUserScheduleTimer : public UserScheduleTimer
{
public:
    explicit QtUserScheduleTimer(std::function<void()> tick);

    void setInterval(int ms) override { m_timer.setInterval(ms); }
    void start() override { m_timer.start(); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};
