/*
 * Builds the bars of an EAN-13 symbol and the texts under it from a code of any length.
 * moduleString and labels both pass the code through normalizedCode first, so each can index
 * exactly 13 characters. The leading digit gets no bars of its own: leftParity turns it into the
 * pattern of number sets used for the next six digits. All of it depends on the arguments and
 * constant tables alone, so no order of calls is needed.
 */
#include "Ean13.h"

namespace ean13 {

namespace {

// Number sets A (L), B (G) and C (R), 7 modules a digit.
constexpr const char *SetA[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                  "0110001", "0101111", "0111011", "0110111", "0001011"};
constexpr const char *SetB[10] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                                  "0111001", "0000101", "0010001", "0001001", "0010111"};
constexpr const char *SetC[10] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                                  "1001110", "1010000", "1000100", "1001000", "1110100"};
// The sets of the left half's six digits by the leading digit.
constexpr const char *Parity[10] = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                    "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};

constexpr const char *EdgeGuard = "101";
constexpr const char *CentreGuard = "01010";

int digitValue(QChar c)
{
    return (c >= u'0' && c <= u'9') ? c.unicode() - u'0' : 0;
}

} // namespace

QString normalizedCode(const QString &code)
{
    // "123" becomes "0000000000123" and an empty code thirteen zeros; a longer code loses its
    // front characters.
    return (QString(CodeLength, u'0') + code).right(CodeLength);
}

QString leftParity(int leadingDigit)
{
    return QString::fromLatin1(Parity[(leadingDigit >= 0 && leadingDigit <= 9) ? leadingDigit : 0]);
}

QString moduleString(const QString &code)
{
    const QString t = normalizedCode(code);
    const QString parity = leftParity(digitValue(t[0]));
    QString modules = QString::fromLatin1(EdgeGuard);
    // parity[i - 1] belongs to t[i]: a leading 4 gives ABAABB, so t[2], t[5] and t[6] are drawn
    // from set B.
    for (int i = 1; i <= 6; ++i) {
        const int d = digitValue(t[i]);
        modules += QString::fromLatin1(parity[i - 1] == u'B' ? SetB[d] : SetA[d]);
    }
    modules += QString::fromLatin1(CentreGuard);
    for (int i = 7; i < CodeLength; ++i)
        modules += QString::fromLatin1(SetC[digitValue(t[i])]);
    modules += QString::fromLatin1(EdgeGuard);
    // 3 + 6 * 7 + 5 + 6 * 7 + 3 = 95 modules.
    return modules;
}

std::array<QString, 3> labels(const QString &code)
{
    const QString t = normalizedCode(code);
    return {QString::number(digitValue(t[0])), t.mid(1, 6), t.mid(7, 6)};
}

bool isGuardModule(int module)
{
    return (module >= 1 && module <= 3) || (module >= 46 && module <= 50) ||
           (module >= 93 && module <= 95);
}

} // namespace ean13
