#pragma once

// The single windows the version reply unloads when they do not fit the
// reader type. The window registry implements it; tests use fakes.
class ReplySingleWindows
{
public:
    virtual ~ReplySingleWindows() = default;

    enum class Window {
        ReaderSettings, // frmReaderSettings
        UhfSettings,    // frmZubSettings
        Spectrum,       // frmFFT
        ReadUhf2,       // frmReadUHF2
        WriteUhf2,      // frmWriteUHF2
        NoiseMonitor,   // frmNoiseMonitor
    };

    virtual void unloadWindow(Window window) = 0;
};
