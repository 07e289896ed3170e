/*
 * Cleans up address text while it is typed and converts the finished text to a number. The filter
 * checks characters and length only, so "F0" passes it and still parses to 0.
 */
#include "HexAddressText.h"

#include <algorithm>

namespace hexaddress {

namespace {

constexpr int AddressDigits = 2;

int hexValue(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    return -1;
}

} // namespace

quint8 ParseBusAddress(const QString &text)
{
    if (text.size() != AddressDigits)
        return 0;
    const int high = hexValue(text[0]);
    // A character that is no hex digit gives -1 and fails the same range test; "1F" gives 1 and
    // 15, hence 0x1F.
    const int low = hexValue(text[1]);
    // The first digit is neither 0 nor F, the second not 0.
    if (high < 1 || high > 0xE || low < 1)
        return 0;
    return quint8(high << 4 | low);
}

bool FilterAddressText(QString &text, int &start, int &end)
{
    bool changed = false;
    // Runs from the end so that a removal does not shift the characters still to be looked at.
    for (int i = int(text.size()) - 1; i >= 0; --i) {
        const QChar c = text[i];
        if (c >= QLatin1Char('a') && c <= QLatin1Char('f')) {
            text[i] = c.toUpper();
            changed = true;
        } else if (hexValue(c) < 0) {
            text.remove(i, 1);
            changed = true;
            if (start >= i && start > 0)
                --start;
            if (end >= i && end > 0)
                --end;
        }
    }
    if (text.size() > AddressDigits) {
        if (start <= AddressDigits)
            text.truncate(AddressDigits);
        else
            text = text.right(AddressDigits);
        changed = true;
    }
    // Unchanged text leaves the selection as it came, without clamping.
    if (!changed)
        return false;
    start = std::clamp(start, 0, AddressDigits);
    end = std::clamp(end, 0, AddressDigits);
    return true;
}

} // namespace hexaddress
