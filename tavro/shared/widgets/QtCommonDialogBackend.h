#pragma once

#include "CommonDialogBackend.h"

#include <QSize>

// The common dialogs on Qt's own: QFileDialog, QColorDialog, QFontDialog,
// QPrintDialog and QPageSetupDialog. Settings Qt's dialogs have no control for
// (read-only box, solid colours, printer fonts, disabling parts of page
// setup) are accepted and have no effect.
class QtCommonDialogBackend : public CommonDialogBackend
{
public:
    FileDialogResult fileDialog(const FileDialogRequest &request) override;
    ColorDialogResult colorDialog(const ColorDialogRequest &request) override;
    FontDialogResult fontDialog(const FontDialogRequest &request) override;
    PrintDialogResult printDialog(const PrintDialogRequest &request) override;
    PageSetupResult pageSetupDialog(const PageSetupRequest &request) override;

    double screenDpiY() const override;
    qintptr defaultPrinterDC() const override;
    qint32 systemColour(int index) const override;

    // The name filter Qt's file dialog takes for an entry: the description
    // with the patterns in parentheses ("*.*" as "*", which Qt reads as
    // every file).
    static QString qtNameFilter(const QString &description, const QString &pattern);
    // The printer settings in the classic numbers.
    static DevMode devModeOf(const QPrinter &printer);

    // The file dialog's first size: its columns (name, size, type, date)
    // all in view.
    static constexpr QSize DefaultFileDialogSize{860, 520};

private:
    // The size the operator left the file dialog at, for its next opening.
    QSize m_fileDialogSize;
};
