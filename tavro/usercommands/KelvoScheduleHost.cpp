/*
 * Passes the scheduler's sends and address queries on to the bus control and the remaining calls
 * to the functions in Services. Any of these functions may be left empty; each call then has a
 * fallback. The bus control is held by reference and must outlive this object.
 */
#include "KelvoScheduleHost.h"

#include "KelvoComm.h"

KelvoScheduleHost::KelvoScheduleHost(KelvoComm &dc, Services services)
    : m_dc(dc)
    , m_services(std::move(services))
{}

bool KelvoScheduleHost::busMode() const
{
    // Without a function, bus mode is assumed.
    return !m_services.busMode || m_services.busMode();
}

void KelvoScheduleHost::sendTransmitBuffer(const QByteArray &frame)
{
    m_dc.transmitBuffer().AppendBytes(frame, true);
    m_dc.sendTransmitBuffer();
}

void KelvoScheduleHost::sendAsciiFrame(const QString &text)
{
    if (m_services.sendAsciiFrame)
        m_services.sendAsciiFrame(text);
}

quint8 KelvoScheduleHost::txDst() const
{
    return quint8(m_dc.txDST());
}

quint8 KelvoScheduleHost::txSrc() const
{
    return quint8(m_dc.txSRC());
}

int KelvoScheduleHost::destinationMenuHighestIndex() const
{
    return m_services.destinationMenuHighestIndex ? m_services.destinationMenuHighestIndex() : 0;
}

quint8 KelvoScheduleHost::destinationMenuAddress(int index) const
{
    // Without a function, every index gives the current destination, which matches the highest
    // index of 0 above: a menu with one entry.
    return m_services.destinationMenuAddress ? m_services.destinationMenuAddress(index)
                                             : quint8(m_dc.txDST());
}

void KelvoScheduleHost::startReplyClock()
{
    if (m_services.startReplyClock)
        m_services.startReplyClock();
}
