#pragma once

#include <QString>
#include <QtGlobal>

class CommPortApi;

// The worker's one communication port as the worker opens, starts, stops and
// asks it. CCommPortControl is the real one over CCommPort; tests hand in a
// fake that counts opens.
class CommPortControl
{
public:
    virtual ~CommPortControl() = default;
    virtual bool Open(const QString &name, quint32 baud) = 0;
    // Why the last Open failed, in the operator's words; empty when nothing
    // more is known.
    virtual QString OpenFailure() const { return QString(); }
    virtual bool Start() = 0;
    virtual bool Stop() = 0;
    virtual QString GetPortName() const = 0;
    virtual quint32 GetBaudRate() const = 0;
    // Open and moving bytes (false once the peer hung up or the line broke).
    virtual bool IsRunning() const = 0;
    virtual void ResetSentCount() = 0;
    virtual bool SignalSendComplete() = 0;
    // The byte interface the bus link runs on.
    virtual CommPortApi *api() = 0;
};
