#pragma once

// The single keys that open a tag dialog modally; the transponder dialogs'
// wiring answers them.
class TagDialogKeys
{
public:
    virtual ~TagDialogKeys() = default;

    // ASCII mode's L, N and M: the read dialog with its read command preset
    // (0 L, 1 N, 2 M).
    virtual void openReadWindowModal(int readCommand) = 0;
    // "W".
    virtual void openWriteWindowModal() = 0;
};
