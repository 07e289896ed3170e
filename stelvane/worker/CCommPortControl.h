/*
 * Lets the worker open, start, stop and query its port through the abstract CommPortControl,
 * without depending on CCommPort.
 */
#pragma once

#include "CommPortControl.h"

class CCommPort;

// The worker's port control over a real CCommPort (not owned).
class CCommPortControl : public CommPortControl
{
public:
    explicit CCommPortControl(CCommPort &port)
        : m_port(port)
    {}

    bool Open(const QString &name, quint32 baud) override;
    QString OpenFailure() const override;
    bool Start() override;
    bool Stop() override;
    QString GetPortName() const override;
    quint32 GetBaudRate() const override;
    bool IsRunning() const override;
    void ResetSentCount() override;
    bool SignalSendComplete() override;
    CommPortApi *api() override;

private:
    // Held by reference: the port must outlive this object, whose destruction does not stop it.
    CCommPort &m_port;
};
