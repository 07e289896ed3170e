#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

class KeyCommands;

// The two program-wide key handlers every window forwards its keys to:
// `handleShortcutKey` takes key-down events (function keys and modifier
// combinations), `handleCommandKey` typed characters (single-key reader
// commands). A handler that consumes a key sets it to 0.
//
// Key codes are the classic virtual-key numbers (letters are their capital
// ASCII codes); the window's key filter translates its own keys to them.
class ShortcutKeys
{
public:
    // Shift state bits, added.
    static constexpr qint16 ShiftMask = 1;
    static constexpr qint16 CtrlMask = 2;
    static constexpr qint16 AltMask = 4;

    static constexpr qint16 KeyEscape = 27;
    static constexpr qint16 KeyApps = 93; // the context-menu key
    static constexpr qint16 KeyF1 = 112;
    static constexpr qint16 KeyF7 = 118;

    // Five Esc presses, each within this of the one before, close the
    // connection.
    static constexpr qint64 EscWindowMs = 500;
    static constexpr int EscPressesToClose = 5;

    // `clockMs` is a monotonic millisecond clock (tests step their own).
    ShortcutKeys(KeyCommands &commands, std::function<qint64()> clockMs);

    void handleShortcutKey(qint16 &keyCode, qint16 shift);
    void handleCommandKey(qint16 &keyAscii);

    int escCount() const { return m_escCount; }

    // The text cut to `length` characters, or filled up with "0" to it
    // (the ASCII readers' fixed-width fields).
    static QString padRightZeros(const QString &text, qint16 length);

private:
    void countEsc();

    KeyCommands &m_commands;
    std::function<qint64()> m_clockMs;
    int m_escCount = 0;
    qint64 m_lastEscMs = 0;
    bool m_escSeen = false;
};
