#pragma once

#include <QString>

// What the reader configuration asks of its window. The window implements it;
// tests use a fake.
class ReaderSettingsView
{
public:
    virtual ~ReaderSettingsView() = default;
    // Put the model's controls, visibility, colours, message and caption on
    // screen.
    virtual void refresh() = 0;
    virtual void showAndRaise() = 0;
    virtual void hideWindow() = 0;
    // Close the window for good (a configuration reply too short to show).
    virtual void unload() = 0;
    virtual void warn(const QString &text) = 0;
    // Minimised windows take no device rules.
    virtual bool minimized() const { return false; }
};
