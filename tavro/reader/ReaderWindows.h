#pragma once

// What the reader commands need of the reader status window and the noise
// monitor. The diagnostics windows implement it; tests use fakes.
class ReaderWindows
{
public:
    virtual ~ReaderWindows() = default;

    virtual bool statusWindowShown() const = 0;
    virtual bool noiseMonitorOpen() const = 0;
    virtual void clearStatusWindowText() = 0;
    virtual void clearFreeChannelsLabel() = 0;
};
