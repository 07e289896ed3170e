/*
 * Runs the file, colour, font, print and page-setup dialogs through a CommonDialogBackend. Each
 * dialog method builds a request from its arguments, takes the flags from the commondlg rules,
 * hands the request to the backend and writes the answer back into the caller's reference
 * arguments. The object keeps status codes, the custom colours, the last DevMode and the chosen
 * printer between calls. What a cancel does to the arguments differs: the file dialogs clear them,
 * the colour dialog returns -1, and print and page setup leave them alone.
 */
#include "GCommonDialog.h"

#include "CommonDialogRules.h"
#include "QtCommonDialogBackend.h"

#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QPrinter>

using namespace commondlg;

// A null backend selects the Qt dialogs, so the methods can use m_backend without checking it.
GCommonDialog::GCommonDialog(std::shared_ptr<CommonDialogBackend> backend)
    : m_backend(backend ? std::move(backend) : std::make_shared<QtCommonDialogBackend>())
{}

GCommonDialog::~GCommonDialog() = default;

// The part shared by open and save. It resets the status codes and fills everything but the flags,
// which the caller has to set before passing the request on, as open and save build them
// differently.
FileDialogRequest GCommonDialog::fileRequest(bool save, const QString &FileName,
                                             const QString &FileTitle, const QString &Filter,
                                             qint32 FilterIndex, const QString &InitDir,
                                             const QString &DlgTitle, const QString &DefaultExt,
                                             QWidget *Owner)
{
    m_apiReturn = 0;
    m_extendedError = 0;
    FileDialogRequest req;
    req.save = save;
    req.owner = Owner;
    req.fileName = FileName;
    req.fileTitle = FileTitle;
    // The converted text stays in the request because filterEntry needs it again after the dialog,
    // when the caller's Filter is replaced.
    req.convertedFilter = convertFilter(Filter);
    req.filters = filterEntries(req.convertedFilter);
    req.filterIndex = FilterIndex;
    req.initialDir = InitDir;
    req.title = DlgTitle;
    req.defaultExt = defaultExtension(DefaultExt);
    return req;
}

// A true return guarantees at least one path, which both callers rely on when they take
// paths.first(). A confirmed result without paths is handled as a cancel, and m_apiReturn goes
// back to 0.
bool GCommonDialog::fileDialogDone(const FileDialogResult &res, QString &FileName,
                                   QString &FileTitle, QString &Filter, qint32 &FilterIndex,
                                   qint32 &Flags, qint32 filterIndexOnCancel)
{
    m_apiReturn = res.confirmed ? 1 : 0;
    if (res.confirmed && !res.paths.isEmpty())
        return true;
    m_apiReturn = 0;
    m_extendedError = res.extendedError;
    // A cancel wipes the caller's variables, Filter and Flags included, so whoever reuses them has
    // to fill them again before the next call.
    FileName.clear();
    FileTitle.clear();
    Filter.clear();
    Flags = 0;
    FilterIndex = filterIndexOnCancel;
    return false;
}

bool GCommonDialog::VBGetOpenFileName(QString &FileName, QString &FileTitle, bool FileMustExist,
                                      bool MultiSelect, bool &ReadOnly, bool HideReadOnly,
                                      QString &Filter, qint32 &FilterIndex, const QString &InitDir,
                                      const QString &DlgTitle, const QString &DefaultExt,
                                      QWidget *Owner, qint32 &Flags)
{
    FileDialogRequest req = fileRequest(false, FileName, FileTitle, Filter, FilterIndex, InitDir,
                                        DlgTitle, DefaultExt, Owner);
    req.flags = openFileFlags(Flags, FileMustExist, MultiSelect, ReadOnly, HideReadOnly);

    const FileDialogResult res = m_backend->fileDialog(req);
    // After a cancel FilterIndex is -1 here, but 0 in VBGetSaveFileName.
    if (!fileDialogDone(res, FileName, FileTitle, Filter, FilterIndex, Flags, -1))
        return false;
    // One file gives its full path and bare name. Choosing /a/x.txt and /a/y.txt gives FileName /a
    // and an empty FileTitle.
    if (res.paths.size() == 1) {
        FileName = res.paths.first();
        FileTitle = QFileInfo(FileName).fileName();
    } else {
        // Several files: the name buffer starts with their folder.
        FileName = QFileInfo(res.paths.first()).absolutePath();
        FileTitle.clear();
    }
    Flags = res.flags;
    FilterIndex = res.filterIndex;
    // Filter comes back as the chosen entry alone: "Text|*.txt|All|*.*" with index 2 becomes All,
    // NUL, *.*. An index outside the list gives an empty text.
    Filter = filterEntry(req.convertedFilter, res.filterIndex);
    // ReadOnly is only raised here; without the flag it keeps the value the caller passed.
    if (res.flags & OFN_READONLY)
        ReadOnly = true;
    return true;
}

bool GCommonDialog::VBGetSaveFileName(QString &FileName, QString &FileTitle, bool OverWritePrompt,
                                      QString &Filter, qint32 &FilterIndex, const QString &InitDir,
                                      const QString &DlgTitle, const QString &DefaultExt,
                                      QWidget *Owner, qint32 &Flags)
{
    FileDialogRequest req = fileRequest(true, FileName, FileTitle, Filter, FilterIndex, InitDir,
                                        DlgTitle, DefaultExt, Owner);
    req.flags = saveFileFlags(Flags, OverWritePrompt);

    const FileDialogResult res = m_backend->fileDialog(req);
    if (!fileDialogDone(res, FileName, FileTitle, Filter, FilterIndex, Flags, 0))
        return false;
    FileName = res.paths.first();
    FileTitle = QFileInfo(FileName).fileName();
    Flags = res.flags;
    FilterIndex = res.filterIndex;
    // As with opening, the whole filter list is replaced by the one entry in force.
    Filter = filterEntry(req.convertedFilter, res.filterIndex);
    return true;
}

QString GCommonDialog::VBGetFileTitle(const QString &path) const
{
    return fileTitle(path);
}

// Fills the 16 slots from system colours 0 to 15 on first use. The flag makes this happen once, so
// later calls keep what setCustomColor or the operator put there.
void GCommonDialog::initCustomColours()
{
    if (m_customColoursSet)
        return;
    for (int i = 0; i < 16; ++i)
        m_customColours[i] = m_backend->systemColour(i);
    m_customColoursSet = true;
}

qint32 GCommonDialog::CustomColor(qint16 index)
{
    initCustomColours();
    if (index < 0 || index > 15)
        return -1;
    return m_customColours[index];
}

void GCommonDialog::setCustomColor(qint16 index, qint32 colour)
{
    // Has to come before the store: otherwise the first fill would happen later and overwrite the
    // colour set here.
    initCustomColours();
    if (index < 0 || index > 15)
        return;
    m_customColours[index] = colour;
}

// The Flags argument has no effect; the three switches alone decide the dialog's flags.
bool GCommonDialog::VBChooseColor(qint32 &Color, bool AnyColor, bool FullOpen, bool DisableFullOpen,
                                  QWidget *Owner, qint32 Flags)
{
    Q_UNUSED(Flags);
    initCustomColours();
    ColorDialogRequest req;
    req.owner = Owner;
    req.colour = Color;
    req.flags = colorFlags(AnyColor, FullOpen, DisableFullOpen);
    req.customColours = m_customColours;

    const ColorDialogResult res = m_backend->colorDialog(req);
    // Taken over before the confirmed check, so custom colours edited before a cancel are kept. A
    // backend therefore has to return them on a cancel too, or the zeros of a default result
    // replace all 16.
    m_customColours = res.customColours;
    m_apiReturn = res.confirmed ? 1 : 0;
    if (!res.confirmed) {
        m_extendedError = res.extendedError;
        // -1 marks a cancel, so the caller's earlier colour is gone unless it kept a copy.
        Color = -1;
        return false;
    }
    Color = res.colour;
    return true;
}

bool GCommonDialog::VBChooseFont(QFont &CurFont, qintptr &PrinterDC, QWidget *Owner, qint32 &Color,
                                 qint32 MinSize, qint32 MaxSize, qint32 &Flags)
{
    m_apiReturn = 0;
    m_extendedError = 0;
    // Writes to the caller's Flags and PrinterDC before the dialog opens, so both keep their
    // adjusted values even after a cancel. A PrinterDC of -1 is already resolved when it goes into
    // the request below.
    Flags = fontFlags(Flags, PrinterDC, Color, MinSize, MaxSize, m_backend->defaultPrinterDC());

    FontDialogRequest req;
    req.owner = Owner;
    req.printerDC = PrinterDC;
    // pointSizeF is -1 for a font sized in pixels; such a font goes in with size 0, and so with
    // height 0.
    const double size = CurFont.pointSizeF() > 0 ? CurFont.pointSizeF() : 0.0;
    req.font.height = logFontHeight(size, m_backend->screenDpiY());
    req.font.weight = CurFont.weight();
    req.font.italic = CurFont.italic();
    req.font.underline = CurFont.underline();
    req.font.strikeOut = CurFont.strikeOut();
    req.font.faceName = CurFont.family().left(31);
    req.pointSizeTenths = pointSizeTenths(size);
    req.flags = Flags;
    req.colour = Color;
    req.minSize = MinSize;
    req.maxSize = MaxSize;

    const FontDialogResult res = m_backend->fontDialog(req);
    m_apiReturn = res.confirmed ? 1 : 0;
    if (!res.confirmed) {
        m_extendedError = res.extendedError;
        return false;
    }
    Flags = res.flags;
    Color = res.colour;
    CurFont.setBold(res.fontType & BOLD_FONTTYPE);
    CurFont.setItalic(res.font.italic);
    CurFont.setStrikeOut(res.font.strikeOut);
    CurFont.setUnderline(res.font.underline);
    // Comes after setBold so that the exact weight wins: a bold fontType with weight 600 ends at
    // 600, not at the 700 of setBold. Weight 0 leaves the bold setting in charge. The bounds are
    // the range QFont accepts.
    if (res.font.weight > 0)
        CurFont.setWeight(static_cast<QFont::Weight>(qBound(1, res.font.weight, 1000)));
    // Tenths back to points: 82 becomes 8.2. A size of 0 leaves the font's size unchanged.
    if (res.pointSizeTenths > 0)
        CurFont.setPointSizeF(res.pointSizeTenths / 10.0);
    CurFont.setFamily(res.font.faceName);
    return true;
}

// Copies the settings to a printer the caller owns; null means there is none to update. Copies,
// paper and resolution of 0 or less leave the printer's own value, while the orientation is set
// each time, to portrait for anything but 2.
void GCommonDialog::applyDevMode(QPrinter *printer, const DevMode &dm)
{
    if (!printer)
        return;
    if (dm.copies > 0)
        printer->setCopyCount(dm.copies);
    printer->setPageOrientation(dm.orientation == 2 ? QPageLayout::Landscape
                                                    : QPageLayout::Portrait);
    // QPageSize::id maps the Windows paper number, 9 to A4 for example, and gives Custom for a
    // number it doesn't know; the printer then keeps its paper.
    const QPageSize::PageSizeId id = QPageSize::id(dm.paperSize);
    if (dm.paperSize > 0 && id != QPageSize::Custom)
        printer->setPageSize(QPageSize(id));
    if (dm.printQuality > 0)
        printer->setResolution(dm.printQuality);
}

bool GCommonDialog::VBPrintDlg(QPrinter *&hDC, qint32 &PrintRange, bool DisablePageNumbers,
                               qint32 &FromPage, qint32 &ToPage, bool DisableSelection,
                               qint32 &Copies, bool ShowPrintToFile, bool DisablePrintToFile,
                               bool &PrintToFile, bool &Collate, bool NoWarning, QWidget *Owner,
                               QPrinter *Printer)
{
    m_apiReturn = 0;
    m_extendedError = 0;
    PrintDialogRequest req;
    req.owner = Owner;
    req.flags = printFlags(PrintRange, DisablePageNumbers, DisableSelection, ShowPrintToFile,
                           DisablePrintToFile, PrintToFile, Collate, NoWarning);
    // Page numbers are 16-bit fields.
    req.fromPage = qBound(0, FromPage, 32767);
    // The bounds turn -1 into 0 and 40000 into 32767.
    req.toPage = qBound(0, ToPage, 32767);

    PrintDialogResult res = m_backend->printDialog(req);
    m_apiReturn = res.confirmed ? 1 : 0;
    if (!res.confirmed) {
        m_extendedError = res.extendedError;
        return false;
    }
    // m_printer shares ownership and hDC merely borrows the pointer, so the caller must not delete
    // it. The next confirmed print dialog replaces m_printer, after which an older hDC may dangle.
    m_printer = std::move(res.printer);
    hDC = m_printer.get();
    PrintRange = printRangeFromFlags(res.flags);
    FromPage = res.fromPage;
    ToPage = res.toPage;
    PrintToFile = (res.flags & PD_PRINTTOFILE) != 0;
    m_devMode = res.devMode;
    // Copies and collation are read from the DevMode, not from the returned flags, in line with
    // the PD_USEDEVMODECOPIES that printFlags sets.
    Copies = m_devMode.copies;
    Collate = m_devMode.collate;
    applyDevMode(Printer, m_devMode);
    return true;
}

bool GCommonDialog::VBPageSetupDlg(QWidget *Owner, bool DisableMargins, bool DisableOrientation,
                                   bool DisablePaper, bool DisablePrinter, qint32 &LeftMargin,
                                   qint32 &MinLeftMargin, qint32 &RightMargin,
                                   qint32 &MinRightMargin, qint32 &TopMargin, qint32 &MinTopMargin,
                                   qint32 &BottomMargin, qint32 &MinBottomMargin, qint32 &PaperSize,
                                   qint32 &Orientation, qint32 &PrintQuality, qint32 Units,
                                   QPrinter *Printer)
{
    m_apiReturn = 0;
    m_extendedError = 0;
    // One factor serves both directions: a margin of 2 inches goes out as 2000 and comes back as
    // 2.
    const qint32 factor = marginFactor(Units);
    PageSetupRequest req;
    req.owner = Owner;
    req.flags =
        pageSetupFlags(DisableMargins, DisableOrientation, DisablePaper, DisablePrinter, Units);
    req.left = LeftMargin * factor;
    req.right = RightMargin * factor;
    req.top = TopMargin * factor;
    req.bottom = BottomMargin * factor;
    req.minLeft = MinLeftMargin * factor;
    req.minRight = MinRightMargin * factor;
    req.minTop = MinTopMargin * factor;
    req.minBottom = MinBottomMargin * factor;

    // Only the low 16 bits of the result decide. When they are 0, the margins, paper and printer
    // stay as they were.
    const PageSetupResult res = m_backend->pageSetupDialog(req);
    // Page setup keeps APIReturn and ExtendedError at 0 either way.
    if ((res.result & 0xFFFF) == 0)
        return false;
    // Margins return as whole units, so 1250 thousandths of an inch become 1 and 2540 hundredths
    // of a millimetre become 25.
    LeftMargin = marginFromDialog(res.left, factor);
    MinLeftMargin = marginFromDialog(res.minLeft, factor);
    RightMargin = marginFromDialog(res.right, factor);
    MinRightMargin = marginFromDialog(res.minRight, factor);
    TopMargin = marginFromDialog(res.top, factor);
    MinTopMargin = marginFromDialog(res.minTop, factor);
    BottomMargin = marginFromDialog(res.bottom, factor);
    MinBottomMargin = marginFromDialog(res.minBottom, factor);
    // Shared with VBPrintDlg: whichever of the two was confirmed last determines m_devMode.
    m_devMode = res.devMode;
    PaperSize = m_devMode.paperSize;
    Orientation = m_devMode.orientation;
    PrintQuality = m_devMode.printQuality;
    applyDevMode(Printer, m_devMode);
    return true;
}
