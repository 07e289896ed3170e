#pragma once

#include "LaterWindows.h"

#include <QString>

// The one stand-in for the windows that come with later parts of the
// program (reader test, HF diagnosis, power-sweep test, tag finder) and for the EPC decoding:
// none of them is open or running, what would reach them is dropped, and no
// EPC decodes. Their menu items stay disabled (README, "Not yet there").
// Each window, once built, takes its part of LaterWindows from here.
class WindowsNotYetBuilt : public LaterWindows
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
