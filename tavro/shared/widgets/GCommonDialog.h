#pragma once

#include "CommonDialogBackend.h"

#include <QFont>
#include <QString>

#include <array>
#include <memory>

class QPrinter;
class QWidget;

// The open, save, colour, font, print and page-setup dialogs. Each operation
// takes its settings as arguments, most of them in and out, shows the modal
// dialog and hands the operator's choice back through the same arguments;
// the result is true when the operator confirmed. A cancel and a failure both
// return false (ExtendedError tells them apart: 0 after a cancel); nothing
// shows a message of its own.
//
// A null owner stands for "no owner". Colours are 32-bit RGB values with red
// in the low byte. Filters are pairs of description and pattern joined by "|"
// ("Configuration (*.cfg)|*.cfg|All (*.*)| *.*"); ":" separates as well.
//
// The dialogs are shown by a CommonDialogBackend: Qt's own unless another is
// handed in (tests script one).
class GCommonDialog
{
public:
    explicit GCommonDialog(std::shared_ptr<CommonDialogBackend> backend = {});
    ~GCommonDialog();

    // After a cancel: empty file name, title and filter, flags 0, filter
    // index -1. With several files chosen the file name is their folder.
    bool VBGetOpenFileName(QString &FileName, QString &FileTitle, bool FileMustExist,
                           bool MultiSelect, bool &ReadOnly, bool HideReadOnly, QString &Filter,
                           qint32 &FilterIndex, const QString &InitDir, const QString &DlgTitle,
                           const QString &DefaultExt, QWidget *Owner, qint32 &Flags);
    // After a cancel as open, but filter index 0.
    bool VBGetSaveFileName(QString &FileName, QString &FileTitle, bool OverWritePrompt,
                           QString &Filter, qint32 &FilterIndex, const QString &InitDir,
                           const QString &DlgTitle, const QString &DefaultExt, QWidget *Owner,
                           qint32 &Flags);
    QString VBGetFileTitle(const QString &path) const;
    // After a cancel the colour is -1. `Flags` is not used.
    bool VBChooseColor(qint32 &Color, bool AnyColor, bool FullOpen, bool DisableFullOpen,
                       QWidget *Owner, qint32 Flags = 0);
    // Custom colour 0..15 (-1 for any other index; writing one is ignored).
    qint32 CustomColor(qint16 index);
    void setCustomColor(qint16 index, qint32 colour);
    // `PrinterDC` -1 for none; `Color` 0 for no effects; sizes in points, 0
    // for no limit. The font keeps its values after a cancel.
    bool VBChooseFont(QFont &CurFont, qintptr &PrinterDC, QWidget *Owner, qint32 &Color,
                      qint32 MinSize, qint32 MaxSize, qint32 &Flags);
    // `hDC` becomes the printer to print on (valid while this object lives
    // and until the next print dialog). Print range 0 all, 1 pages,
    // 2 selection. `Printer`, when given, takes copies, orientation, paper
    // size and print quality.
    bool VBPrintDlg(QPrinter *&hDC, qint32 &PrintRange, bool DisablePageNumbers, qint32 &FromPage,
                    qint32 &ToPage, bool DisableSelection, qint32 &Copies, bool ShowPrintToFile,
                    bool DisablePrintToFile, bool &PrintToFile, bool &Collate, bool NoWarning,
                    QWidget *Owner, QPrinter *Printer = nullptr);
    // Margins in whole units: inches for `Units` 0, millimetres otherwise.
    bool VBPageSetupDlg(QWidget *Owner, bool DisableMargins, bool DisableOrientation,
                        bool DisablePaper, bool DisablePrinter, qint32 &LeftMargin,
                        qint32 &MinLeftMargin, qint32 &RightMargin, qint32 &MinRightMargin,
                        qint32 &TopMargin, qint32 &MinTopMargin, qint32 &BottomMargin,
                        qint32 &MinBottomMargin, qint32 &PaperSize, qint32 &Orientation,
                        qint32 &PrintQuality, qint32 Units, QPrinter *Printer = nullptr);

    qint32 APIReturn() const { return m_apiReturn; }
    qint32 ExtendedError() const { return m_extendedError; }
    // The printer settings the last print or page-setup dialog returned.
    DevMode devMode() const { return m_devMode; }

    // Sets copies, orientation, paper size and print quality of `printer`;
    // a value the printer refuses is left out.
    static void applyDevMode(QPrinter *printer, const DevMode &dm);

private:
    // The request both file dialogs start from, and the result handling after
    // a cancel (outputs cleared, the cancel's filter index set).
    FileDialogRequest fileRequest(bool save, const QString &FileName, const QString &FileTitle,
                                  const QString &Filter, qint32 FilterIndex, const QString &InitDir,
                                  const QString &DlgTitle, const QString &DefaultExt,
                                  QWidget *Owner);
    bool fileDialogDone(const FileDialogResult &res, QString &FileName, QString &FileTitle,
                        QString &Filter, qint32 &FilterIndex, qint32 &Flags,
                        qint32 filterIndexOnCancel);

    void initCustomColours();

    std::shared_ptr<CommonDialogBackend> m_backend;
    qint32 m_apiReturn = 0;
    qint32 m_extendedError = 0;
    std::array<qint32, 16> m_customColours{};
    bool m_customColoursSet = false;
    DevMode m_devMode;
    std::shared_ptr<QPrinter> m_printer;
};
