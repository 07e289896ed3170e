#pragma once

#include <QString>

// The main window's status line. Each call shows the text in bold for a
// while and plays the sound event (-1: none); an empty text clears the line.
class ReaderStatusLine
{
public:
    virtual ~ReaderStatusLine() = default;

    static constexpr int NoSound = -1;

    virtual void showAck(const QString &text, int sound) = 0;
    virtual void showError(const QString &text, int sound) = 0;
    virtual void showSuccess(const QString &text, int sound) = 0;
};
