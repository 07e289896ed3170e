#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

// The rules of the common dialogs, without widgets: flag values and how the
// settings handed to GCommonDialog become the dialog's settings and back.
namespace commondlg {

// File dialogs.
constexpr qint32 OFN_READONLY = 0x1;
constexpr qint32 OFN_OVERWRITEPROMPT = 0x2;
constexpr qint32 OFN_HIDEREADONLY = 0x4;
constexpr qint32 OFN_ENABLEHOOK = 0x20;
constexpr qint32 OFN_ENABLETEMPLATE = 0x40;
constexpr qint32 OFN_ALLOWMULTISELECT = 0x200;
constexpr qint32 OFN_FILEMUSTEXIST = 0x1000;
// Colour dialog.
constexpr qint32 CC_RGBINIT = 0x1;
constexpr qint32 CC_FULLOPEN = 0x2;
constexpr qint32 CC_PREVENTFULLOPEN = 0x4;
constexpr qint32 CC_SOLIDCOLOR = 0x80;
constexpr qint32 CC_ANYCOLOR = 0x100;
// Font dialog.
constexpr qint32 CF_SCREENFONTS = 0x1;
constexpr qint32 CF_PRINTERFONTS = 0x2;
constexpr qint32 CF_ENABLEHOOK = 0x8;
constexpr qint32 CF_ENABLETEMPLATE = 0x10;
constexpr qint32 CF_INITTOLOGFONTSTRUCT = 0x40;
constexpr qint32 CF_EFFECTS = 0x100;
constexpr qint32 CF_USESTYLE = 0x200;
constexpr qint32 CF_LIMITSIZE = 0x2000;
constexpr qint32 BOLD_FONTTYPE = 0x100;
// Print dialog.
constexpr qint32 PD_SELECTION = 0x1;
constexpr qint32 PD_PAGENUMS = 0x2;
constexpr qint32 PD_NOSELECTION = 0x4;
constexpr qint32 PD_NOPAGENUMS = 0x8;
constexpr qint32 PD_COLLATE = 0x10;
constexpr qint32 PD_PRINTTOFILE = 0x20;
constexpr qint32 PD_NOWARNING = 0x80;
constexpr qint32 PD_RETURNDC = 0x100;
constexpr qint32 PD_USEDEVMODECOPIES = 0x40000;
constexpr qint32 PD_DISABLEPRINTTOFILE = 0x80000;
constexpr qint32 PD_HIDEPRINTTOFILE = 0x100000;
// Page setup.
constexpr qint32 PSD_MARGINS = 0x2;
constexpr qint32 PSD_MINMARGINS = 0x1;
constexpr qint32 PSD_INTHOUSANDTHSOFINCHES = 0x4;
constexpr qint32 PSD_INHUNDREDTHSOFMILLIMETERS = 0x8;
constexpr qint32 PSD_DISABLEMARGINS = 0x10;
constexpr qint32 PSD_DISABLEPRINTER = 0x20;
constexpr qint32 PSD_DISABLEORIENTATION = 0x100;
constexpr qint32 PSD_DISABLEPAPER = 0x200;

// Rounds to the nearest integer, halves to the even neighbour.
qint64 roundHalfEven(double value);

// The filter text as the dialog takes it: every "|" and every ":" becomes a
// NUL, and two NULs end it.
QString convertFilter(const QString &filter);
// The (description, pattern) entries of a converted filter, read up to the
// first empty string; a description without pattern is dropped.
QList<QPair<QString, QString>> filterEntries(const QString &convertedFilter);
// Entry n (1-based) of a converted filter as description, NUL, pattern;
// empty when there is no such entry.
QString filterEntry(const QString &convertedFilter, int n);

// The default extension as the dialog adds it to a bare name: given as
// "cfg", ".cfg" or "*.cfg" it is "cfg"; a pattern that names no one
// extension ("*.*", "*", "*.log;*.txt") gives none.
QString defaultExtension(const QString &given);

qint32 openFileFlags(qint32 flags, bool fileMustExist, bool multiSelect, bool readOnly,
                     bool hideReadOnly);
qint32 saveFileFlags(qint32 flags, bool overwritePrompt);

// The file-name part of a path ("\" and "/" both separate folders); empty
// when the path has none or names no valid file.
QString fileTitle(const QString &path);

qint32 colorFlags(bool anyColor, bool fullOpen, bool disableFullOpen);

// The flags of the font dialog. `printerDC` -1 becomes 0, or the default
// printer's context when the flags ask for printer fonts; a nonzero context
// adds the printer-font flag.
qint32 fontFlags(qint32 flags, qintptr &printerDC, qint32 colour, qint32 minSize, qint32 maxSize,
                 qintptr defaultPrinterDC);
// The logical font height of a size in points: -(size * 20 / twips per
// pixel), twips per pixel being 1440 / dpiY.
qint32 logFontHeight(double sizePoints, double dpiY);
// The size in tenths of a point (the size taken with four decimals).
qint32 pointSizeTenths(double sizePoints);

qint32 printFlags(qint32 printRange, bool disablePageNumbers, bool disableSelection,
                  bool showPrintToFile, bool disablePrintToFile, bool printToFile, bool collate,
                  bool noWarning);
// 1 pages, 2 selection, 0 all, from returned flags.
qint32 printRangeFromFlags(qint32 flags);

qint32 pageSetupFlags(bool disableMargins, bool disableOrientation, bool disablePaper,
                      bool disablePrinter, qint32 units);
// 1000 for inches (thousandths), 100 for millimetres (hundredths).
qint32 marginFactor(qint32 units);
qint32 marginFromDialog(qint32 dialogValue, qint32 factor);

} // namespace commondlg
