/*
 * Ties the region timer's time-out to the version reply, held by reference, so that object must
 * outlive the timer.
 */
#include "RegionStep.h"

#include "VersionReply.h"

RegionStepTimer::RegionStepTimer(VersionReply &reply)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(RegionTimerMs);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [&reply] { reply.queryRegionCode(); });
}
