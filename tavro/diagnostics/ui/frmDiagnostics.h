#pragma once

#include "cRTB.h"

#include <QFont>
#include <QLocale>
#include <QTextEdit>
#include <QTime>
#include <QWidget>

#include <functional>

class CIniFile;
class CKIV20;
class CSender;
class DiagnosticsText;
class GCommonDialog;
class QLabel;
struct LongRangeStatusRecord;
struct ZubMeasurementRecord;

// The reader status window: the last status report of the connected reader
// as formatted text and, on request, the free radio channels below it. The
// main window's reply handlers fill the records and call the matching
// showDiagnostics operation; the window decodes nothing itself.
class frmDiagnostics : public QWidget
{
    Q_OBJECT

public:
    struct Services
    {
        CIniFile *ini = nullptr;
        CSender *broadcaster = nullptr;
        // The font dialog of the main window's common dialog.
        GCommonDialog *commonDialog = nullptr;
        // The time of the caption's stamp (the wall clock by default).
        std::function<QTime()> now;
        // A click on a free-channel label asks the reader again.
        std::function<void()> requestFreeChannels;
        // Keys typed into the text: the program's shortcut handler and its
        // one-key reader commands (true when taken).
        std::function<bool(QKeyEvent *)> shortcutKey;
        std::function<bool(QKeyEvent *)> commandKey;
        // The popup's "&Hide Reader Status Window": closes the window as the
        // View menu's item does.
        std::function<void()> hideWindow;
    };

    static constexpr char FontSection[] = "DiagnosticsFont";
    static constexpr char ClearedCaption[] = "Reader status";

    explicit frmDiagnostics(Services services, QWidget *parent = nullptr);
    ~frmDiagnostics() override;

    void broadcaster_broadcast(qint16 code);
    void showFreeChannels(const QString &text);
    bool FreeChannelsVisible() const;
    void setFreeChannelsVisible(bool visible);
    void showDiagnosticsKiv(const CKIV20 &record);
    void showDiagnosticsJom(const ZubMeasurementRecord &record);
    void showDiagnosticsJomInvalid();
    void showDiagnosticsJomValid(const ZubMeasurementRecord &record);
    void showDiagnosticsMOX210(const LongRangeStatusRecord &record, qint32 deviceType);
    void showDiagnosticsOrvik(const LongRangeStatusRecord &record, qint32 deviceType);
    void showDiagnosticsMox(const LongRangeStatusRecord &record, qint32 deviceType);
    void fontDialog();
    // With `richText` (Shift held) the clipboard takes rich text.
    void copyToClipBoard(bool richText);
    void clearWindow();

    QTextEdit *text() const { return m_text; }
    QLabel *freeChannelsHeading() const { return m_labels[0]; }
    QLabel *freeChannelsRow() const { return m_labels[1]; }
    // The context menu's entries (context 3 of the main window's popups).
    void showContextMenu(const QPoint &globalPos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void stamp(const QString &text);
    void write(const DiagnosticsText &text);
    void layoutChildren();

    Services m_services;
    QTextEdit *m_text = nullptr;
    QLabel *m_labels[2] = {};
    cRTB m_writer;
    QFont m_font;
};
