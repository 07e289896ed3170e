#pragma once

#include "KelvoLink.h"

// The transport of a bus control with nothing open: every byte written comes
// straight back as received, inside the write call, so the control's own
// frame is decoded (and raised as CommandReceived) before the send returns.
// Writes are not reported as sent: nothing left the program.
class KelvoLoopbackLink : public KelvoLink
{
    Q_OBJECT

public:
    using KelvoLink::KelvoLink;

    ConnectionType connectionType() const override { return ConnectionLoopback; }
    bool open() override { return true; }
    void close() override {}
    bool isOpen() const override { return true; }

    void writeByte(quint8 b) override;
    void writeBytes(QByteArrayView bytes) override;
};
