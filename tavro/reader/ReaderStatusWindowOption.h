#pragma once

// The "reader status window" option as the version reply applies it to a
// reader type. The main window's commands (which own the option's menu item)
// implement it; tests use fakes.
class ReaderStatusWindowOption
{
public:
    virtual ~ReaderStatusWindowOption() = default;

    // The option off (the reader has no status window).
    virtual void readerStatusWindowOptionOff() = 0;
    // With the option off, the reader status window goes.
    virtual void closeReaderStatusWindowWhenOff() = 0;
};
