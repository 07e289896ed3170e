#pragma once

#include <QByteArray>
#include <QString>

struct LongRangeStatusRecord;

// What the status replies need of the diagnostics windows: the reader status
// window and the noise monitor. Their owner implements it; tests use fakes;
// the reader test, the power-sweep test and the tag finder are DiagnosticsAndEpc.
class StatusReplyHost
{
public:
    virtual ~StatusReplyHost() = default;

    // The transmitter state a UHF reader module reports in its status.
    struct ModuleRegisters
    {
        int rfMode = 0;        // 0: RF off
        int transmitPower = 0; // 0.1 dBm
    };

    // The windows' flags.
    virtual bool readerStatusWindowOption() const = 0;
    virtual bool noiseMonitorOpen() const = 0;

    // The reader status window: the long-range record from an ASCII reply
    // (showDiagnosticsOrvik) or a bus reply (showDiagnosticsMox), the UHF
    // measurement record (showDiagnosticsJom) and a reader module's status
    // (showDiagnosticsKiv, from the status reply's data).
    virtual void showDiagnosticsOrvik(const LongRangeStatusRecord &record) = 0;
    virtual void showDiagnosticsMox(const LongRangeStatusRecord &record) = 0;
    virtual void showDiagnosticsJom() = 0;
    virtual void showDiagnosticsKiv(const QByteArray &data) = 0;

    // The noise monitor: the latest diagnostic text (begins with ","), then a
    // redraw with the new values.
    virtual void setNoiseDiagString(const QString &text) = 0;
    virtual void showNoiseLevel(bool simulation) = 0;

    // The UHF measurement record, parsed from a status reply of the older
    // UHF readers.
    virtual void parseZubStatus(const QByteArray &data) = 0;

    // A reader module's status reply (at most 19 bytes are read): its RF mode
    // and transmit power.
    virtual ModuleRegisters moduleRegisters(const QByteArray &data) = 0;
};
