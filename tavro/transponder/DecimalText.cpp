/*
 * Adds and compares signed whole numbers held as decimal text, digit by digit, so their size is
 * not bound to an integer type. compareDecimal() and addDecimal() rely on the form
 * normalizeDecimal() gives: no leading zeros, a minus only in front, and no negative zero.
 */
#include "DecimalText.h"

namespace Module1 {
namespace {

int digitAt(const QString &text, qsizetype i)
{
    return text[i].unicode() - u'0';
}

} // namespace

QString padLeft(const QString &text, const QString &zeros)
{
    // `zeros` sets the width: "7" with "000" gives "007". Longer text is returned uncut.
    if (zeros.size() < text.size())
        return text;
    return zeros.left(zeros.size() - text.size()) + text;
}

QString normalizeDecimal(const QString &text)
{
    QString r;
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            // Drops leading zeros, also behind a minus: "-0012" becomes "-12".
            if (c == u'0' && (r.isEmpty() || r == QLatin1String("-")))
                continue;
            r += c;
        } else if (c == u'-' && r.isEmpty()) {
            r += c;
        }
    }
    if (r.isEmpty() || r == QLatin1String("-"))
        return QStringLiteral("0");
    return r;
}

QString withoutSign(const QString &text)
{
    return text.startsWith(u'-') ? text.mid(1) : text;
}

qint16 signOf(const QString &text)
{
    return text.startsWith(u'-') ? -1 : 1;
}

// Returns 0 for equal, 1 if a is greater, 2 if b is.
qint16 compareDecimal(const QString &a, const QString &b)
{
    if (a == b)
        return 0;
    const qint16 sa = signOf(a);
    const qint16 sb = signOf(b);
    if (sa > sb)
        return 1;
    if (sa < sb)
        return 2;
    // Among negative numbers the longer one is smaller: "-12" against "-5" gives 2.
    const qint16 greater = sa == 1 ? 1 : 2;
    const qint16 smaller = sa == 1 ? 2 : 1;
    if (a.size() > b.size())
        return greater;
    if (a.size() < b.size())
        return smaller;
    const QString ma = withoutSign(a);
    const QString mb = withoutSign(b);
    for (qsizetype i = 0; i < ma.size(); ++i) {
        if (ma[i] > mb[i])
            return greater;
        if (ma[i] < mb[i])
            return smaller;
    }
    return 0;
}

QString addDecimal(const QString &a, const QString &b)
{
    const qint16 sa = signOf(a);
    const qint16 sb = signOf(b);
    QString ma = withoutSign(a);
    QString mb = withoutSign(b);
    // The larger magnitude gives the sign. For 5 and -5 it is b's minus, which normalizeDecimal()
    // removes from the zero.
    const qint16 sign = compareDecimal(ma, mb) == 1 ? sa : sb;
    const qsizetype length = qMax(ma.size(), mb.size());
    const QString zeros(length, u'0');
    ma = padLeft(ma, zeros);
    mb = padLeft(mb, zeros);
    // One digit more for the last carry: 95 + 7 gives "102".
    QString r(length + 1, u'0');
    if (sa == sb) {
        int carry = 0;
        for (qsizetype k = length - 1; k >= 0; --k) {
            const int t = digitAt(ma, k) + digitAt(mb, k) + carry;
            carry = t > 9 ? 1 : 0;
            r[k + 1] = QChar(u'0' + (t - 10 * carry));
        }
        r[0] = QChar(u'0' + carry);
    } else {
        // The smaller magnitude from the larger (equal lengths: the text
        // order is the numeric order).
        const bool bLarger = ma <= mb;
        const QString &big = bLarger ? mb : ma;
        const QString &small = bLarger ? ma : mb;
        int borrow = 0;
        // For 3 + -12, 2 - 3 borrows and leaves 9, then 1 - 0 - 1 is 0: "-9".
        for (qsizetype k = length - 1; k >= 0; --k) {
            int t = digitAt(big, k) - digitAt(small, k) - borrow;
            borrow = t < 0 ? 1 : 0;
            r[k + 1] = QChar(u'0' + (t + 10 * borrow));
        }
    }
    if (sign == -1)
        r.prepend(u'-');
    return normalizeDecimal(r);
}

} // namespace Module1
