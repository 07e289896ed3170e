#pragma once

#include <QByteArray>
#include <QString>

struct TagRecord;

// What the replies and commands ask of the windows above the reply side:
// the reader test, the HF diagnosis, the power-sweep test, the tag finder
// and the EPC decoding. The program answers through its windows
// (DiagnosticsWindowsAndEpc).
class DiagnosticsAndEpc
{
public:
    virtual ~DiagnosticsAndEpc() = default;

    // The reader test window: open, told its test finished, a UHF measurement.
    virtual bool readerTestOpen() const = 0;
    virtual void readerTestFinished() = 0;
    virtual void readerTestAddZubMessung() = 0;
    // The HF diagnosis window and its new measurement.
    virtual bool hfDiagnosisOpen() const = 0;
    virtual void hfDiagnosisMeasurement(const QByteArray &data) = 0;
    // The power-sweep test: running, one read, a new step at a power, the end.
    virtual bool sweepTestRunning() const = 0;
    virtual void sweepTestNewRead() = 0;
    virtual void sweepNewSweap(int transmitPower) = 0;
    virtual void sweepStopTest(bool manualStop) = 0;
    // The tag finder: running; the reader switched RF off, or stepped its
    // power.
    virtual bool tagFinderRunning() const = 0;
    virtual void tagFinderPowerOff(int transmitPower) = 0;
    virtual void tagFinderPowerStep(int transmitPower) = 0;
    // The EPC of the tag record decoded as text; empty when it does not
    // decode.
    virtual QString decodedEpcText(const TagRecord &record) = 0;
};
