#pragma once

class QWidget;

// The dialogs the UHF reader configuration window opens over itself: the
// tag-type options, the LBT channel selection, the write-data editor and the
// power presets. A button whose dialog is not available stays disabled.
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
    virtual bool available(Dialog dialog) const = 0;
    // Runs the dialog modally over `owner`; true when it was left with OK.
    virtual bool run(Dialog dialog, QWidget *owner) = 0;
};

// The program has none of these dialogs yet: every button that opens one
// stays disabled (the README lists them as not there yet).
class ZubOptionDialogsNotBuilt final : public ZubOptionDialogs
{
public:
    bool available(Dialog) const override { return false; }
    bool run(Dialog, QWidget *) override { return false; }
};
