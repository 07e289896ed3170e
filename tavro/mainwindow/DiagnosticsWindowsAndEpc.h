#pragma once

#include "ModEpcDecoding.h"
#include "ZubSettingsCommands.h"

class DiagnosticsWindows;

// The diagnostics' part of what the replies ask of the windows (reader
// test, HF diagnosis, power-sweep test, tag finder), answered by the main
// window's DiagnosticsWindows while it exists; the EPC decoding by
// ModEpcDecoding. It also starts the reader test for the UHF reader
// configuration window.
class DiagnosticsWindowsAndEpc : public ModEpcDecoding, public ZubReaderTest
{
public:
    using ModEpcDecoding::ModEpcDecoding;

    void setDiagnostics(DiagnosticsWindows *diagnostics) { m_diagnostics = diagnostics; }

    bool readerTestOpen() const override;
    void readerTestFinished() override;
    void readerTestAddZubMessung() override;
    bool hfDiagnosisOpen() const override;
    void hfDiagnosisMeasurement(const QByteArray &data) override;
    bool sweepTestRunning() const override;
    void sweepTestNewRead() override;
    void sweepNewSweap(int transmitPower) override;
    void sweepStopTest(bool manualStop) override;
    bool tagFinderRunning() const override;
    void tagFinderPowerOff(int transmitPower) override;
    void tagFinderPowerStep(int transmitPower) override;

    // ZubReaderTest
    void start() override;

private:
    DiagnosticsWindows *m_diagnostics = nullptr;
};
