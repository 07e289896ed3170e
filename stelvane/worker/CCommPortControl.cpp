/*
 * Forwards each call of the worker's port control to one CCommPort and returns its result
 * unchanged; only opening adds something, the line format.
 */
#include "CCommPortControl.h"

#include "CCommPort.h"

bool CCommPortControl::Open(const QString &name, quint32 baud)
{
    // The caller chooses just name and rate: no parity, 8 data bits and 1 stop bit are fixed here.
    return m_port.Open(name, baud, 'N', 8, 1);
}

QString CCommPortControl::OpenFailure() const
{
    return m_port.OpenFailure();
}

bool CCommPortControl::Start()
{
    return m_port.Start();
}

bool CCommPortControl::Stop()
{
    return m_port.Stop();
}

QString CCommPortControl::GetPortName() const
{
    return m_port.GetPortName();
}

quint32 CCommPortControl::GetBaudRate() const
{
    return m_port.GetBaudRate();
}

void CCommPortControl::ResetSentCount()
{
    m_port.ResetSentCount();
}

bool CCommPortControl::SignalSendComplete()
{
    return m_port.SignalSendComplete();
}

CommPortApi *CCommPortControl::api()
{
    return &m_port;
}

bool CCommPortControl::IsRunning() const
{
    return m_port.IsRunning();
}
