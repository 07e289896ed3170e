/*
 * Gathers error lines in m_text and mirrors them, with plain line breaks, into a read-only box.
 * Adding a line or showing the window first runs load(), which places and titles it once; closing
 * by any route runs unload(), which stores the position and empties the text. m_loaded pairs the
 * two, so the next line or show after a close starts afresh.
 */
#include "frmErrorMessage.h"

#include "ProgramTitle.h"
#include "WindowKeys.h"
#include "Windows.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

frmErrorMessage::frmErrorMessage(Windows *windows, QWidget *mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_windows(windows)
    , m_mainWindow(mainWindow)
{
    setWindowTitle(QStringLiteral("ERRORmessages"));
    setModal(false);

    m_text1 = new QPlainTextEdit(this);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setReadOnly(true);
    m_text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text1->setUndoRedoEnabled(false);

    m_cmdClose = new QPushButton(QStringLiteral("Close"), this);
    m_cmdClose->setObjectName(QStringLiteral("cmdClose"));
    m_cmdClose->setAutoDefault(false);
    // Esc presses Close as the window's cancel button (QDialog::reject).
    connect(m_cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text1, 1);
    layout->addLayout(buttons);
    resize(520, 300);
}

void frmErrorMessage::appendTrimmed(QString &text, const QString &line)
{
    // The length is tested before the new line goes in, and at most one cut is made per call. With
    // 10001 characters, 9001 remain, and a line of 100 brings the text to 9103; exactly 10000 are
    // left uncut. The cut counts characters, so it can fall inside a line.
    if (text.size() > TrimAbove)
        text.remove(0, TrimCount);
    text += line;
    text += QStringLiteral("\r\n");
}

void frmErrorMessage::addLine(const QString &text)
{
    load();
    appendTrimmed(m_text, text);
    // The box shows lines; CR LF (and a CR left alone by the trim) is one
    // line break.
    QString shown = m_text;
    // Pairs go first: replacing single CRs before them would turn every CR LF into two breaks.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_text1->setPlainText(shown);
    m_text1->moveCursor(QTextCursor::End);
    m_text1->ensureCursorVisible();
}

void frmErrorMessage::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    if (m_mainWindow) {
        const QPoint corner = Windows::outerGeometry(m_mainWindow->window()).topLeft();
        if (m_windows)
            m_windows->moveFrame(this, corner);
        else
            move(corner);
    }
    setWindowTitle(programTitle() + QStringLiteral(" : ERRORmessages"));
    if (m_windows)
        m_windows->restoreWindowPosition(this, QString::fromLatin1(windowkeys::frmErrorMessage),
                                         true, false);
}

void frmErrorMessage::unload()
{
    // QDialog::closeEvent calls reject() on a visible dialog, so one close can arrive here twice;
    // the second call must not save again.
    if (!m_loaded)
        return;
    if (m_windows)
        m_windows->saveWindowPosition(this, QString::fromLatin1(windowkeys::frmErrorMessage));
    m_loaded = false;
    m_text.clear();
    m_text1->clear();
}

void frmErrorMessage::showEvent(QShowEvent *event)
{
    load();
    QDialog::showEvent(event);
}

void frmErrorMessage::closeEvent(QCloseEvent *event)
{
    unload();
    QDialog::closeEvent(event);
}

void frmErrorMessage::reject()
{
    unload();
    QDialog::reject();
}
