#pragma once

// The keys some commands look at while they run: the "0" key sends a
// version request to bus address 0, Shift skips the checks before reading
// parameters. The application's KeyState answers them.
class ReaderKeys
{
public:
    virtual ~ReaderKeys() = default;

    // Whether the key (a Qt::Key) is held.
    virtual bool isKeyDown(int key) const = 0;
    virtual bool isShiftDown() const = 0;
};
