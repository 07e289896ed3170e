#pragma once

class QWidget;

// The dialogs the UHF reader configuration window opens over itself: the
// tag-type options, the LBT channel selection, the write-data editor and the
// power presets.
class ZubOptionDialogs
{
public:
    enum class Dialog {
        IsoBOptions,
        Gen2Options,
        TagiduOptions,        // with the AFI option
        TagiduWithUidOptions, // without it
        LbtChannels,
        WriteData,
        PowerPresets,
    };

    virtual ~ZubOptionDialogs() = default;
    // Runs the dialog modally over `owner`; true when it was left with OK.
    virtual bool run(Dialog dialog, QWidget *owner) = 0;
};
