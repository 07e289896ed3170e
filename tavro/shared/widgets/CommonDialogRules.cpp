/*
 * Turns dialog settings into flag words and dialog units, and returned values back again. The
 * functions keep no state; fontFlags alone also changes an argument, the printer context it takes
 * by reference. convertFilter has to run before filterEntries and filterEntry, which split on the
 * NULs it puts in. Font heights, point sizes and margins all round through roundHalfEven.
 */
#include "CommonDialogRules.h"

#include <cmath>

namespace commondlg {

qint64 roundHalfEven(double value)
{
    // floor keeps diff between 0 and 1 for negative values too: -2.5 gives f = -3 and diff = 0.5,
    // and since -3 is odd the result is -2. 2.5 also goes to its even neighbour, 2.
    const double f = std::floor(value);
    const double diff = value - f;
    if (diff > 0.5)
        return static_cast<qint64>(f) + 1;
    if (diff < 0.5)
        return static_cast<qint64>(f);
    const qint64 i = static_cast<qint64>(f);
    return (i % 2 == 0) ? i : i + 1;
}

QString convertFilter(const QString &filter)
{
    QString out = filter;
    for (QChar &c : out)
        if (c == QLatin1Char('|') || c == QLatin1Char(':'))
            c = QChar(0);
    out += QChar(0);
    out += QChar(0);
    return out;
}

QList<QPair<QString, QString>> filterEntries(const QString &convertedFilter)
{
    QList<QPair<QString, QString>> entries;
    const QStringList parts = convertedFilter.split(QChar(0));
    // "Text|*.txt" arrives here as Text, *.txt and two empty strings; the empty pair ends the
    // loop. Stopping at i + 1 keeps a last description without a pattern from reading past the
    // list.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() || parts[i + 1].isEmpty())
            break;
        entries.append({parts[i], parts[i + 1]});
    }
    return entries;
}

QString filterEntry(const QString &convertedFilter, int n)
{
    const auto entries = filterEntries(convertedFilter);
    if (n < 1 || n > entries.size())
        return QString();
    return entries[n - 1].first + QChar(0) + entries[n - 1].second;
}

QString defaultExtension(const QString &given)
{
    QString extension = given.trimmed();
    // The star has to go before the dot, so that "*.cfg" loses both. "*.*" is left as "*" and
    // "*.log;*.txt" as "log;*.txt", which the loop below turns into no extension.
    if (extension.startsWith(QLatin1Char('*')))
        extension.remove(0, 1);
    if (extension.startsWith(QLatin1Char('.')))
        extension.remove(0, 1);
    for (const QChar c : {QLatin1Char('*'), QLatin1Char('?'), QLatin1Char(';'), QLatin1Char(' ')})
        if (extension.contains(c))
            return QString();
    return extension;
}

qint32 openFileFlags(qint32 flags, bool fileMustExist, bool multiSelect, bool readOnly,
                     bool hideReadOnly)
{
    // The request has no field for a hook or template, so those bits are dropped. The switches
    // only add bits: readOnly = false leaves an OFN_READONLY already in flags standing.
    qint32 f = flags & ~(OFN_ENABLEHOOK | OFN_ENABLETEMPLATE);
    if (fileMustExist)
        f |= OFN_FILEMUSTEXIST;
    if (multiSelect)
        f |= OFN_ALLOWMULTISELECT;
    if (readOnly)
        f |= OFN_READONLY;
    if (hideReadOnly)
        f |= OFN_HIDEREADONLY;
    return f;
}

qint32 saveFileFlags(qint32 flags, bool overwritePrompt)
{
    qint32 f = flags & ~(OFN_ENABLEHOOK | OFN_ENABLETEMPLATE);
    if (overwritePrompt)
        f |= OFN_OVERWRITEPROMPT;
    return f | OFN_HIDEREADONLY;
}

QString fileTitle(const QString &path)
{
    // Without a separator both searches give -1, so the cut falls at 0 and the whole text is the
    // name. A path ending in a separator leaves an empty name.
    const qsizetype cut =
        qMax(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    const QString name = path.mid(cut + 1);
    static const QString invalid = QStringLiteral("*?\"<>|");
    if (name.isEmpty())
        return QString();
    for (QChar c : name)
        if (invalid.contains(c) || c.unicode() < 32)
            return QString();
    return name;
}

qint32 colorFlags(bool anyColor, bool fullOpen, bool disableFullOpen)
{
    qint32 f = CC_RGBINIT;
    // Exactly one of these two bits is set, whatever the other switches say.
    f |= anyColor ? CC_ANYCOLOR : CC_SOLIDCOLOR;
    if (fullOpen)
        f |= CC_FULLOPEN;
    if (disableFullOpen)
        f |= CC_PREVENTFULLOPEN;
    return f;
}

qint32 fontFlags(qint32 flags, qintptr &printerDC, qint32 colour, qint32 minSize, qint32 maxSize,
                 qintptr defaultPrinterDC)
{
    qint32 f = flags;
    // -1 stands for "no context given" and is replaced before the test for a nonzero context
    // below, which would otherwise take it for a real printer. With flags 0 the context becomes 0
    // and CF_SCREENFONTS is added.
    if (printerDC == -1) {
        printerDC = 0;
        if (f & CF_PRINTERFONTS)
            printerDC = defaultPrinterDC;
    }
    if (printerDC != 0)
        f |= CF_PRINTERFONTS;
    if (!(f & CF_PRINTERFONTS))
        f |= CF_SCREENFONTS;
    // Colour 0 (black) leaves CF_EFFECTS as the caller passed it.
    if (colour != 0)
        f |= CF_EFFECTS;
    if (minSize != 0 || maxSize != 0)
        f |= CF_LIMITSIZE;
    f &= ~(CF_ENABLEHOOK | CF_ENABLETEMPLATE | CF_USESTYLE);
    return f | CF_INITTOLOGFONTSTRUCT;
}

qint32 logFontHeight(double sizePoints, double dpiY)
{
    // 12 points at 96 dpi: 1440 / 96 = 15 twips per pixel, 240 / 15 = 16, so the height is -16. A
    // dpi of 0 or less falls back to 96, which avoids dividing by zero.
    const double twipsPerPixel = 1440.0 / (dpiY > 0 ? dpiY : 96.0);
    return static_cast<qint32>(-roundHalfEven(sizePoints * 20.0 / twipsPerPixel));
}

qint32 pointSizeTenths(double sizePoints)
{
    // The size as a value of four decimals, then tenths.
    const double fourDecimals = static_cast<double>(roundHalfEven(sizePoints * 10000.0)) / 10000.0;
    // 8.25 points are 82.5 tenths, which round to the even 82.
    return static_cast<qint32>(roundHalfEven(fourDecimals * 10.0));
}

qint32 printFlags(qint32 printRange, bool disablePageNumbers, bool disableSelection,
                  bool showPrintToFile, bool disablePrintToFile, bool printToFile, bool collate,
                  bool noWarning)
{
    qint32 f = 0;
    if (disablePageNumbers)
        f |= PD_NOPAGENUMS;
    if (disableSelection)
        f |= PD_NOSELECTION;
    if (printToFile)
        f |= PD_PRINTTOFILE;
    if (disablePrintToFile)
        f |= PD_DISABLEPRINTTOFILE;
    if (noWarning)
        f |= PD_NOWARNING;
    if (collate)
        f |= PD_COLLATE;
    if (!showPrintToFile)
        f |= PD_HIDEPRINTTOFILE;
    f |= PD_USEDEVMODECOPIES | PD_RETURNDC;
    // Any range other than 1 or 2 sets neither bit, which printRangeFromFlags reads back as 0.
    if (printRange == 1)
        f |= PD_PAGENUMS;
    else if (printRange == 2)
        f |= PD_SELECTION;
    return f;
}

qint32 printRangeFromFlags(qint32 flags)
{
    if (flags & PD_PAGENUMS)
        return 1;
    if (flags & PD_SELECTION)
        return 2;
    return 0;
}

qint32 pageSetupFlags(bool disableMargins, bool disableOrientation, bool disablePaper,
                      bool disablePrinter, qint32 units)
{
    qint32 f = PSD_MARGINS | PSD_MINMARGINS;
    if (disableMargins)
        f |= PSD_DISABLEMARGINS;
    if (disableOrientation)
        f |= PSD_DISABLEORIENTATION;
    if (disablePaper)
        f |= PSD_DISABLEPAPER;
    if (disablePrinter)
        f |= PSD_DISABLEPRINTER;
    // Must agree with marginFactor: 0 means inches in both, any other value millimetres.
    f |= units == 0 ? PSD_INTHOUSANDTHSOFINCHES : PSD_INHUNDREDTHSOFMILLIMETERS;
    return f;
}

qint32 marginFactor(qint32 units)
{
    return units == 0 ? 1000 : 100;
}

qint32 marginFromDialog(qint32 dialogValue, qint32 factor)
{
    // Fractions are lost: with factor 1000, both 1500 and 2500 come back as 2.
    return static_cast<qint32>(roundHalfEven(static_cast<double>(dialogValue) / factor));
}

} // namespace commondlg
