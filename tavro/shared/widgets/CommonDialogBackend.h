#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <memory>

class QPrinter;
class QWidget;

// What a common dialog is asked to show and what the operator chose. The
// dialogs themselves sit behind CommonDialogBackend, so GCommonDialog's rules
// run in tests against a scripted backend without modal windows.

struct FileDialogRequest
{
    bool save = false;
    QWidget *owner = nullptr;
    QString fileName; // initial name, may hold a folder
    QString fileTitle;
    QString convertedFilter;                // NUL-separated, as commondlg::convertFilter makes it
    QList<QPair<QString, QString>> filters; // its (description, pattern) entries
    qint32 filterIndex = 0;                 // 1-based entry to preselect
    QString initialDir;
    QString title;
    QString defaultExt;
    qint32 flags = 0;
};

struct FileDialogResult
{
    bool confirmed = false;
    qint32 extendedError = 0; // 0 after a cancel
    QStringList paths;        // the chosen files
    qint32 filterIndex = 0;   // 1-based entry in force
    qint32 flags = 0;         // flags as the dialog returns them
};

struct ColorDialogRequest
{
    QWidget *owner = nullptr;
    qint32 colour = 0; // red in the low byte
    qint32 flags = 0;
    std::array<qint32, 16> customColours{};
};

struct ColorDialogResult
{
    bool confirmed = false;
    qint32 extendedError = 0;
    qint32 colour = 0;
    std::array<qint32, 16> customColours{}; // as the operator left them
};

// The font as the dialog's logical-font record describes it.
struct LogFont
{
    qint32 height = 0; // negative: character height in pixels
    qint32 weight = 0;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QString faceName; // at most 31 characters
};

struct FontDialogRequest
{
    QWidget *owner = nullptr;
    qintptr printerDC = 0;
    LogFont font;
    qint32 pointSizeTenths = 0;
    qint32 flags = 0;
    qint32 colour = 0;
    qint32 minSize = 0;
    qint32 maxSize = 0;
};

struct FontDialogResult
{
    bool confirmed = false;
    qint32 extendedError = 0;
    LogFont font;
    qint32 pointSizeTenths = 0;
    qint32 flags = 0;
    qint32 colour = 0;
    qint32 fontType = 0; // BOLD_FONTTYPE when bold
};

// The printer settings a print or page-setup dialog hands back.
struct DevMode
{
    qint32 copies = 1;
    bool collate = false;
    qint32 orientation = 1;  // 1 portrait, 2 landscape
    qint32 paperSize = 0;    // the classic paper numbers (9 A4, 1 letter, …)
    qint32 printQuality = 0; // dots per inch
};

struct PrintDialogRequest
{
    QWidget *owner = nullptr;
    qint32 flags = 0;
    qint32 fromPage = 0;
    qint32 toPage = 0;
    qint32 minPage = 1;
    qint32 maxPage = 65535;
};

struct PrintDialogResult
{
    bool confirmed = false;
    qint32 extendedError = 0;
    // The printer set up as chosen: what the program prints on.
    std::shared_ptr<QPrinter> printer;
    qint32 flags = 0;
    qint32 fromPage = 0;
    qint32 toPage = 0;
    DevMode devMode;
};

struct PageSetupRequest
{
    QWidget *owner = nullptr;
    qint32 flags = 0;
    // In thousandths of an inch or hundredths of a millimetre (see flags).
    qint32 left = 0, top = 0, right = 0, bottom = 0;
    qint32 minLeft = 0, minTop = 0, minRight = 0, minBottom = 0;
};

struct PageSetupResult
{
    qint32 result = 0; // nonzero when confirmed
    qint32 left = 0, top = 0, right = 0, bottom = 0;
    qint32 minLeft = 0, minTop = 0, minRight = 0, minBottom = 0;
    DevMode devMode;
};

class CommonDialogBackend
{
public:
    virtual ~CommonDialogBackend() = default;

    virtual FileDialogResult fileDialog(const FileDialogRequest &request) = 0;
    virtual ColorDialogResult colorDialog(const ColorDialogRequest &request) = 0;
    virtual FontDialogResult fontDialog(const FontDialogRequest &request) = 0;
    virtual PrintDialogResult printDialog(const PrintDialogRequest &request) = 0;
    virtual PageSetupResult pageSetupDialog(const PageSetupRequest &request) = 0;

    // Vertical dots per inch of the screen the font sizes are measured on.
    virtual double screenDpiY() const = 0;
    // Context of the default printer for printer fonts; 0 when there is none.
    virtual qintptr defaultPrinterDC() const = 0;
    // The system colour of a classic system-colour number.
    virtual qint32 systemColour(int index) const = 0;
};
