#pragma once

#include "DiagnosticsAndEpc.h"

#include <QString>

// Test equipment for the reply-side tests that do not look at the windows
// above them: no reader test, HF diagnosis, power sweep or tag finder is
// open or running, what would reach them is dropped, and no EPC decodes.
class QuietDiagnosticsAndEpc : public DiagnosticsAndEpc
{
public:
    bool readerTestOpen() const override { return false; }
    void readerTestFinished() override {}
    void readerTestAddZubMessung() override {}
    bool hfDiagnosisOpen() const override { return false; }
    void hfDiagnosisMeasurement(const QByteArray &) override {}
    bool sweepTestRunning() const override { return false; }
    void sweepTestNewRead() override {}
    void sweepNewSweap(int) override {}
    void sweepStopTest(bool) override {}
    bool tagFinderRunning() const override { return false; }
    void tagFinderPowerOff(int) override {}
    void tagFinderPowerStep(int) override {}
    QString decodedEpcText(const TagRecord &) override { return QString(); }
};
