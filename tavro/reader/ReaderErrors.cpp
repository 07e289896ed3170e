/*
 * Turns a reader error byte into display text and a sound event through one constant table that
 * find scans from the top. A code without an entry is no failure: the public functions fall back
 * to a default text or sound.
 */
#include "ReaderErrors.h"

namespace ReaderErrors {

namespace {

struct Entry
{
    int code;
    const char *text;
    int sound;
};

constexpr int DefaultSound = 14;

// A sound of -1 equals ReaderStatusLine::NoSound, so 0x34 is shown silently.
constexpr Entry kErrors[] = {
    {0x20, "bad command", 9},
    {0x21, "general error", 14},
    {0x22, "authorisation error", 14},
    {0x23, "operation timeout", 14},
    {0x24, "read failure", 13},
    {0x25, "write failure", 8},
    {0x26, "verify failed", 14},
    {0x27, "invalid address", 10},
    {0x28, "invalid data", 10},
    {0x29, "unknown route", 14},
    {0x2A, "operation started", 3},
    {0x2B, "update refused", 14},
    {0x2C, "CFGMEM not persistent", 14},
    {0x2D, "CFGMEM not volatile", 14},
    {0x2F, "application invalid", 14},
    {0x30, "unexpected error", 14},
    {0x31, "unexpected error", 14},
    {0x33, "no data", 14},
    {0x34, "boot loader active", -1},
    {0x35, "command refused", 2},
    {0x80, "no transponder", 13},
    {0x81, "wrong serial number", 14},
    {0x82, "error card type", 14},
    {0x83, "write failed", 8},
};

const Entry *find(int code)
{
    for (const Entry &e : kErrors)
        if (e.code == code)
            return &e;
    return nullptr;
}

} // namespace

QString errorName(int code)
{
    const Entry *e = find(code);
    return QLatin1String(e ? e->text : "unexpected error");
}

QString busStatusText(int code)
{
    // Only the digits are masked to the low byte; the name lookup gets the whole int. So 0x2A
    // gives "operation started (2A)", but 0x133 gives "unexpected error (33)".
    return QStringLiteral("%1 (%2)")
        .arg(errorName(code))
        .arg(QStringLiteral("%1").arg(code & 0xFF, 2, 16, QLatin1Char('0')).toUpper());
}

int errorSound(int code)
{
    const Entry *e = find(code);
    return e ? e->sound : DefaultSound;
}

} // namespace ReaderErrors
