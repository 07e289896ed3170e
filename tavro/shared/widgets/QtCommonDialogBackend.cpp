/*
 * Shows Qt's dialogs for requests written in the Windows common-dialog style, with flag bits,
 * 1-based filter indexes and scaled integers. Each method translates the request into Qt settings,
 * runs the dialog modally, and on acceptance translates the choice back; otherwise the result is
 * returned without being marked as confirmed. Apart from the custom colours, which Qt holds for
 * the whole program, the file dialog's last size is the only state carried from one call to the
 * next.
 */
#include "QtCommonDialogBackend.h"

#include "ColorRef.h"
#include "CommonDialogRules.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGuiApplication>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>

using namespace commondlg;

// Qt separates patterns by blanks instead of semicolons. As a plain wildcard "*.*" would demand a
// dot in the name, so it becomes "*": "Config" with "*.cfg; *.*" gives "Config (*.cfg *)". An
// empty pattern also matches everything.
QString QtCommonDialogBackend::qtNameFilter(const QString &description, const QString &pattern)
{
    QStringList patterns;
    for (QString p : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        p = p.trimmed();
        if (p == QLatin1String("*.*"))
            p = QStringLiteral("*");
        if (!p.isEmpty())
            patterns << p;
    }
    if (patterns.isEmpty())
        patterns << QStringLiteral("*");
    return description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

FileDialogResult QtCommonDialogBackend::fileDialog(const FileDialogRequest &request)
{
    QFileDialog dlg(request.owner, request.title);
    dlg.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // The order decides: saving accepts a new name whatever the other flags say, and multiple
    // selection is tested before the must-exist flag because ExistingFiles already demands
    // existing files.
    if (request.save)
        dlg.setFileMode(QFileDialog::AnyFile);
    else if (request.flags & OFN_ALLOWMULTISELECT)
        dlg.setFileMode(QFileDialog::ExistingFiles);
    else if (request.flags & OFN_FILEMUSTEXIST)
        dlg.setFileMode(QFileDialog::ExistingFile);
    else
        dlg.setFileMode(QFileDialog::AnyFile);
    if (request.save && !(request.flags & OFN_OVERWRITEPROMPT))
        dlg.setOption(QFileDialog::DontConfirmOverwrite);
    // The descriptions carry their own pattern text; Qt's is hidden.
    dlg.setOption(QFileDialog::HideNameFilterDetails);

    QStringList nameFilters;
    for (const auto &entry : request.filters)
        nameFilters << qtNameFilter(entry.first, entry.second);
    if (!nameFilters.isEmpty()) {
        dlg.setNameFilters(nameFilters);
        // The index counts from 1 and is brought into range: with three filters 0 selects the
        // first and 9 the third.
        const int index = qBound(1, request.filterIndex, int(nameFilters.size()));
        dlg.selectNameFilter(nameFilters[index - 1]);
    }
    if (!request.initialDir.isEmpty())
        dlg.setDirectory(request.initialDir);
    if (!request.defaultExt.isEmpty())
        dlg.setDefaultSuffix(request.defaultExt);
    if (!request.fileName.isEmpty()) {
        const QFileInfo fi(request.fileName);
        // The folder of an absolute file name is used only when no initial folder was given, so it
        // cannot override the caller's choice.
        if (fi.isAbsolute() && request.initialDir.isEmpty())
            dlg.setDirectory(fi.absolutePath());
        dlg.selectFile(request.fileName);
    }

    // Large enough for every column of the detailed list, then the size the
    // operator left it at; never beyond the screen.
    QSize size = m_fileDialogSize.isValid() ? m_fileDialogSize : DefaultFileDialogSize;
    // The screen limit is applied after the size hint, so it wins when the hint is larger than the
    // screen.
    size = size.expandedTo(dlg.sizeHint());
    const QScreen *screen =
        request.owner ? request.owner->screen() : QGuiApplication::primaryScreen();
    if (screen)
        size = size.boundedTo(screen->availableGeometry().size());
    dlg.resize(size);

    FileDialogResult result;
    const int answer = dlg.exec();
    // Taken before the answer is looked at, so a size set in a cancelled dialog is remembered too.
    m_fileDialogSize = dlg.size();
    if (answer != QDialog::Accepted)
        return result;
    result.confirmed = true;
    result.paths = dlg.selectedFiles();
    result.flags = request.flags;
    // indexOf gives -1 when the selected filter is not in the list, which would make the index 0;
    // the lower bound reports 1 instead. Without filters the result is also 1.
    result.filterIndex = qMax(1, int(nameFilters.indexOf(dlg.selectedNameFilter())) + 1);
    return result;
}

ColorDialogResult QtCommonDialogBackend::colorDialog(const ColorDialogRequest &request)
{
    // Qt keeps 16 custom colours for the whole program; the instance's own
    // set is lent to it for the time the dialog is open.
    const int slotCount = qMin(16, QColorDialog::customCount());
    for (int i = 0; i < slotCount; ++i)
        QColorDialog::setCustomColor(i, colorref::toQColor(request.customColours[i]));

    QColorDialog dlg(colorref::toQColor(request.colour), request.owner);
    ColorDialogResult result;
    result.confirmed = dlg.exec() == QDialog::Accepted;
    if (result.confirmed)
        result.colour = colorref::fromQColor(dlg.selectedColor());
    // Starting from the request keeps any slot Qt does not offer. The colours are copied back
    // after a cancel as well, since the operator may have edited them before closing.
    result.customColours = request.customColours;
    for (int i = 0; i < slotCount; ++i)
        result.customColours[i] = colorref::fromQColor(QColorDialog::customColor(i));
    return result;
}

FontDialogResult QtCommonDialogBackend::fontDialog(const FontDialogRequest &request)
{
    QFont initial(request.font.faceName);
    // Sizes travel in tenths of a point: 85 becomes 8.5. Zero leaves Qt's default size, as a
    // weight of zero leaves its default weight.
    if (request.pointSizeTenths > 0)
        initial.setPointSizeF(request.pointSizeTenths / 10.0);
    if (request.font.weight > 0)
        initial.setWeight(static_cast<QFont::Weight>(qBound(1, request.font.weight, 1000)));
    initial.setItalic(request.font.italic);
    initial.setUnderline(request.font.underline);
    initial.setStrikeOut(request.font.strikeOut);

    FontDialogResult result;
    bool ok = false;
    QFont chosen = QFontDialog::getFont(&ok, initial, request.owner);
    if (!ok)
        return result;

    double size = chosen.pointSizeF();
    if (request.flags & CF_LIMITSIZE) {
        // The dialog offers no limits; a size outside them is brought in.
        if (request.minSize > 0)
            size = qMax(size, double(request.minSize));
        // The maximum is applied last and so wins over a larger minimum: with limits 12 and 8 a
        // chosen 10 becomes 12, then 8.
        if (request.maxSize > 0)
            size = qMin(size, double(request.maxSize));
    }
    result.confirmed = true;
    result.pointSizeTenths = pointSizeTenths(size);
    // Computed from the limited size, as is the point size above, so that the two agree.
    result.font.height = logFontHeight(size, screenDpiY());
    result.font.weight = chosen.weight();
    result.font.italic = chosen.italic();
    result.font.underline = chosen.underline();
    result.font.strikeOut = chosen.strikeOut();
    // A Windows LOGFONT face name has room for 31 characters and the terminator.
    result.font.faceName = chosen.family().left(31);
    result.flags = request.flags;
    result.colour = request.colour;
    result.fontType = chosen.bold() ? BOLD_FONTTYPE : 0;
    return result;
}

// Both the print and the page-setup dialog report the printer's state through this, read after the
// dialog has changed it. Orientation is 1 for portrait and 2 for landscape; the quality is the
// resolution in dots per inch.
DevMode QtCommonDialogBackend::devModeOf(const QPrinter &printer)
{
    DevMode dm;
    dm.copies = printer.copyCount();
    dm.collate = printer.collateCopies();
    dm.orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
    dm.paperSize = printer.pageLayout().pageSize().windowsId();
    dm.printQuality = printer.resolution();
    return dm;
}

PrintDialogResult QtCommonDialogBackend::printDialog(const PrintDialogRequest &request)
{
    // Shared because an accepted result carries the printer on to the caller. It is declared
    // before the dialog, which holds a bare pointer to it and must be destroyed first.
    auto printer = std::make_shared<QPrinter>();
    QPrintDialog dlg(printer.get(), request.owner);
    QAbstractPrintDialog::PrintDialogOptions options =
        QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintShowPageSize;
    if (!(request.flags & PD_NOPAGENUMS))
        options |= QAbstractPrintDialog::PrintPageRange;
    if (!(request.flags & PD_NOSELECTION))
        options |= QAbstractPrintDialog::PrintSelection;
    if (!(request.flags & (PD_HIDEPRINTTOFILE | PD_DISABLEPRINTTOFILE)))
        options |= QAbstractPrintDialog::PrintToFile;
    dlg.setOptions(options);
    dlg.setMinMax(request.minPage, request.maxPage);
    // With both pages 0 no range is preset. Otherwise each end is raised to the first allowed
    // page: 0 to 5 with a minimum of 1 becomes 1 to 5.
    if (request.fromPage > 0 || request.toPage > 0)
        dlg.setFromTo(qMax(request.minPage, request.fromPage),
                      qMax(request.minPage, request.toPage));
    if (request.flags & PD_PAGENUMS)
        dlg.setPrintRange(QAbstractPrintDialog::PageRange);
    else if (request.flags & PD_SELECTION)
        dlg.setPrintRange(QAbstractPrintDialog::Selection);
    printer->setCollateCopies(request.flags & PD_COLLATE);

    PrintDialogResult result;
    if (dlg.exec() != QDialog::Accepted)
        return result;
    result.confirmed = true;
    // These four bits describe the operator's choice, so they are cleared and set again from the
    // dialog; the other request flags pass through. If a page range was requested and the operator
    // picks all pages, neither range bit remains.
    qint32 flags = request.flags & ~(PD_PAGENUMS | PD_SELECTION | PD_PRINTTOFILE | PD_COLLATE);
    if (dlg.printRange() == QAbstractPrintDialog::PageRange)
        flags |= PD_PAGENUMS;
    else if (dlg.printRange() == QAbstractPrintDialog::Selection)
        flags |= PD_SELECTION;
    // An output file name on the printer is what shows that printing goes to a file.
    if (!printer->outputFileName().isEmpty())
        flags |= PD_PRINTTOFILE;
    if (printer->collateCopies())
        flags |= PD_COLLATE;
    result.flags = flags;
    result.fromPage = dlg.fromPage();
    result.toPage = dlg.toPage();
    result.devMode = devModeOf(*printer);
    result.printer = printer;
    return result;
}

PageSetupResult QtCommonDialogBackend::pageSetupDialog(const PageSetupRequest &request)
{
    const bool inches = request.flags & PSD_INTHOUSANDTHSOFINCHES;
    // Margins arrive in thousandths of an inch or hundredths of a millimetre: 1500 is 1.5 inches,
    // 2540 is 25.4 mm.
    const double factor = inches ? 1000.0 : 100.0;
    const QPageLayout::Unit unit = inches ? QPageLayout::Inch : QPageLayout::Millimeter;

    QPrinter printer;
    printer.setPageMargins(QMarginsF(request.left / factor, request.top / factor,
                                     request.right / factor, request.bottom / factor),
                           unit);
    QPageSetupDialog dlg(&printer, request.owner);
    PageSetupResult result;
    if (dlg.exec() != QDialog::Accepted)
        return result;
    const QPageLayout layout = printer.pageLayout();
    // Read in the unit they were set in, so the same factor converts them back. Rounding is needed
    // because a product such as 25.4 * 100 may fall just beside the whole number.
    const QMarginsF m = layout.margins(unit);
    result.result = 1;
    result.left = static_cast<qint32>(roundHalfEven(m.left() * factor));
    result.top = static_cast<qint32>(roundHalfEven(m.top() * factor));
    result.right = static_cast<qint32>(roundHalfEven(m.right() * factor));
    result.bottom = static_cast<qint32>(roundHalfEven(m.bottom() * factor));
    // The minimum margins are handed back as requested; the dialog does not change them.
    result.minLeft = request.minLeft;
    result.minTop = request.minTop;
    result.minRight = request.minRight;
    result.minBottom = request.minBottom;
    result.devMode = devModeOf(printer);
    return result;
}

double QtCommonDialogBackend::screenDpiY() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // 96 dots per inch, the usual logical resolution, stands in when there is no screen.
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

qintptr QtCommonDialogBackend::defaultPrinterDC() const
{
    // Printers here offer no fonts of their own.
    return 0;
}

qint32 QtCommonDialogBackend::systemColour(int index) const
{
    return colorref::sysColor(index);
}
