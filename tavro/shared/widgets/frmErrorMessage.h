#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;
class Windows;

// The window that collects error lines (errors the bus control reports). It
// keeps its text below about 10000 characters by dropping the oldest 1000
// whenever it has grown beyond that, so it never grows without bound. Callers
// add a line, then show it modeless over the main window, which brings it up
// with every new error. Closing it drops its text and saves its position.
class frmErrorMessage : public QDialog
{
    Q_OBJECT

public:
    static constexpr int TrimAbove = 10000;
    static constexpr int TrimCount = 1000;

    // `windows` keeps the placement (may be null in tests); the window opens
    // at the main window's top left corner unless a position is stored.
    frmErrorMessage(Windows *windows, QWidget *mainWindow);

    void addLine(const QString &text);

    // The collected text, lines ending in CR LF.
    QString text() const { return m_text; }

    QPlainTextEdit *Text1() const { return m_text1; }
    QPushButton *cmdClose() const { return m_cmdClose; }

    // The text after adding a line: more than TrimAbove characters lose their
    // first TrimCount first, then the line and CR LF are appended.
    static void appendTrimmed(QString &text, const QString &line);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

public slots:
    void reject() override;

private:
    void load();
    void unload();

    Windows *m_windows;
    QWidget *m_mainWindow;
    QPlainTextEdit *m_text1 = nullptr;
    QPushButton *m_cmdClose = nullptr;
    QString m_text;
    bool m_loaded = false;
};
