/*
 * Shows one reader status report at a time in a read-only text box, with two optional labels for
 * free channels underneath. A record is turned into runs of plain and highlighted text in a
 * DiagnosticsText, which write() then sends through the writer bound to the box. The children are
 * placed by hand in layoutChildren(), which has to run whenever the window's size or the labels'
 * visibility changes. Mouse and key input on the children arrives in one event filter, which
 * passes it to whichever service callbacks are set.
 */
#include "frmDiagnostics.h"

#include "CIniFile.h"
#include "CKIV20.h"
#include "CSender.h"
#include "DateTimeText.h"
#include "DiagnosticsReports.h"
#include "DiagnosticsText.h"
#include "GCommonDialog.h"
#include "KeyForwarding.h"
#include "LongRangeStatusRecord.h"
#include "ZubMeasurementRecord.h"
#include "mox.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTimer>

frmDiagnostics::frmDiagnostics(Services services, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("frmReaderStatus"));
    setWindowTitle(QStringLiteral("Reader Status"));
    m_text = new QTextEdit(this);
    m_text->setObjectName(QStringLiteral("Text1"));
    m_text->setReadOnly(true);
    m_text->setContextMenuPolicy(Qt::NoContextMenu);
    // A QTextEdit gets key presses itself but mouse events through its viewport, so the filter has
    // to sit on both.
    m_text->installEventFilter(this);
    m_text->viewport()->installEventFilter(this);
    // The text hands its keys to the program's handlers itself.
    if (m_services.shortcutKey || m_services.commandKey)
        m_text->setProperty(keyforwarding::Property, keyforwarding::Own);
    m_writer.init(m_text);
    QFont fixed(QStringLiteral("Courier New"));
    fixed.setStyleHint(QFont::Monospace);
    fixed.setPointSizeF(8.25);
    for (int i = 0; i < 2; ++i) {
        m_labels[i] = new QLabel(this);
        m_labels[i]->setObjectName(QStringLiteral("LabelFreeChannels%1").arg(i));
        m_labels[i]->setFont(fixed);
        m_labels[i]->installEventFilter(this);
        // Without an explicit hide the labels would appear together with the window, and
        // FreeChannelsVisible() reads this same flag.
        m_labels[i]->hide();
    }
    m_labels[1]->setFrameShape(QFrame::Box);
    m_labels[1]->setAutoFillBackground(true);
    m_labels[1]->setBackgroundRole(QPalette::Window);

    if (m_services.broadcaster)
        connect(m_services.broadcaster, &CSender::broadcast, this,
                &frmDiagnostics::broadcaster_broadcast);
    // The box's own font is the starting value and stays in force when there is no ini service.
    QFont font = m_text->font();
    if (m_services.ini)
        mox::loadFont(*m_services.ini, font, QLatin1String(FontSection));
    m_text->setFont(font);
    m_text->document()->setDefaultFont(font);
    m_font = font;
    resize(600, 200);
}

frmDiagnostics::~frmDiagnostics() = default;

void frmDiagnostics::broadcaster_broadcast(qint16 code)
{
    if (code == CSender::ClearWindows)
        clearWindow();
}

void frmDiagnostics::stamp(const QString &text)
{
    const QTime now = m_services.now ? m_services.now() : QTime::currentTime();
    setWindowTitle(text + QLatin1Char(' ') + datetimetext::timeText(now));
}

// Replaces the whole content of the box. Highlighting is switched off before and after the runs,
// so that neither an earlier report nor the last run carries it into other text. A tab value of 0
// sets nothing and leaves the writer's tabs as they are.
void frmDiagnostics::write(const DiagnosticsText &text)
{
    m_writer.Clear();
    m_writer.setHiLite(false);
    if (text.tabStops() > 0)
        m_writer.setTabStops(qint16(text.tabStops()));
    for (const DiagnosticsText::Run &run : text.runs()) {
        m_writer.setHiLite(run.highlighted);
        m_writer.appendText(run.text);
    }
    m_writer.setHiLite(false);
}

// Fills the labels without showing them; setFreeChannelsVisible(true) is a separate step.
void frmDiagnostics::showFreeChannels(const QString &text)
{
    m_labels[1]->setText(text);
    const QTime now = m_services.now ? m_services.now() : QTime::currentTime();
    m_labels[0]->setText(QStringLiteral("free channels at ") + datetimetext::timeText(now));
}

bool frmDiagnostics::FreeChannelsVisible() const
{
    // Asks for the label's own hidden flag. isVisible() would also be false while the window
    // itself is not shown, and layoutChildren() would then leave no room for labels already
    // switched on.
    return !m_labels[0]->isHidden();
}

void frmDiagnostics::setFreeChannelsVisible(bool visible)
{
    m_labels[0]->setVisible(visible);
    m_labels[1]->setVisible(visible);
    // No layout manager is installed, so the text box gives up or regains the labels' room only
    // through this call.
    layoutChildren();
}

void frmDiagnostics::showDiagnosticsKiv(const CKIV20 &record)
{
    stamp(QStringLiteral("reader status at"));
    DiagnosticsText text;
    record.showStatus(text);
    write(text);
}

void frmDiagnostics::showDiagnosticsJom(const ZubMeasurementRecord &record)
{
    // Stamped here because neither of the two helpers touches the caption; calling one of them
    // directly leaves the previous time standing.
    stamp(QStringLiteral("reader status at"));
    if (record.valid)
        showDiagnosticsJomValid(record);
    else
        showDiagnosticsJomInvalid();
}

void frmDiagnostics::showDiagnosticsJomInvalid()
{
    m_writer.Clear();
    m_writer.appendText(QLatin1String(DiagnosticsReports::UnknownMessage));
}

void frmDiagnostics::showDiagnosticsJomValid(const ZubMeasurementRecord &record)
{
    DiagnosticsText text;
    DiagnosticsReports::measurement(text, record);
    write(text);
}

void frmDiagnostics::showDiagnosticsMOX210(const LongRangeStatusRecord &record, qint32 deviceType)
{
    stamp(QStringLiteral("reader status at"));
    DiagnosticsText text;
    DiagnosticsReports::longRange(text, record, deviceType);
    write(text);
}

void frmDiagnostics::showDiagnosticsOrvik(const LongRangeStatusRecord &record, qint32 deviceType)
{
    // For another device type nothing happens: the previous report and its caption stay.
    if (deviceType == DiagnosticsReports::LongRangeDeviceType)
        showDiagnosticsMOX210(record, deviceType);
}

void frmDiagnostics::showDiagnosticsMox(const LongRangeStatusRecord &record, qint32 deviceType)
{
    if (deviceType == DiagnosticsReports::LongRangeDeviceType)
        showDiagnosticsMOX210(record, deviceType);
}

void frmDiagnostics::fontDialog()
{
    GCommonDialog local;
    // A dialog from the services takes precedence; otherwise a temporary one serves for this call.
    GCommonDialog &dialog = m_services.commonDialog ? *m_services.commonDialog : local;
    // The dialog works on a copy, so a cancelled choice leaves m_font, the text and the ini file
    // untouched.
    QFont font = m_font;
    qintptr printer = 0;
    qint32 colour = 0;
    qint32 flags = 0;
    if (!dialog.VBChooseFont(font, printer, this, colour, 0, 0, flags))
        return;
    m_font = font;
    // The whole text and the box's base font take the choice; the caret at
    // the end carries it on to later text.
    QTextCursor all(m_text->document());
    all.select(QTextCursor::Document);
    // Merging changes only the properties set on this format, so other formatting in the report,
    // such as colours, survives. The weight is reduced to bold or normal.
    QTextCharFormat f;
    f.setFontFamilies({font.family()});
    f.setFontPointSize(font.pointSizeF());
    f.setFontWeight(font.bold() ? QFont::Bold : QFont::Normal);
    f.setFontItalic(font.italic());
    all.mergeCharFormat(f);
    m_text->setFont(font);
    m_text->document()->setDefaultFont(font);
    m_text->moveCursor(QTextCursor::End);
    m_text->setCurrentFont(font);
    if (m_services.ini)
        mox::saveFont(*m_services.ini, font, QLatin1String(FontSection));
}

void frmDiagnostics::copyToClipBoard(bool richText)
{
    QClipboard *clip = QApplication::clipboard();
    clip->clear();
    const QTextCursor sel = m_text->textCursor();
    // The clipboard takes ownership in setMimeData(), so this object is not deleted here.
    auto *mime = new QMimeData;
    if (richText) {
        const QString html =
            sel.hasSelection() ? sel.selection().toHtml() : m_text->document()->toHtml();
        mime->setHtml(html);
        mime->setText(sel.hasSelection() ? sel.selectedText() : m_text->toPlainText());
    } else {
        // selectedText() separates paragraphs with U+2029 instead of a newline, so it is
        // converted; toPlainText() already returns newlines.
        mime->setText(sel.hasSelection()
                          ? sel.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'))
                          : m_text->toPlainText());
    }
    clip->setMimeData(mime);
}

void frmDiagnostics::clearWindow()
{
    m_writer.Clear();
    setFreeChannelsVisible(false);
    setWindowTitle(QLatin1String(ClearedCaption));
}

void frmDiagnostics::showContextMenu(const QPoint &globalPos)
{
    // The entries of the main window's context popup for this window.
    QMenu menu(this);
    menu.addAction(QStringLiteral("Clear window"), this, &frmDiagnostics::clearWindow);
    menu.addAction(QStringLiteral("&Font..."), this, &frmDiagnostics::fontDialog);
    menu.addSeparator();
    menu.addAction(QStringLiteral("&Copy to clipboard"), this, [this] {
        // Shift is read when the entry is triggered, so it can be pressed after the menu has
        // opened.
        copyToClipBoard(QApplication::keyboardModifiers() & Qt::ShiftModifier);
    });
    // Hiding unloads this window: that waits until the menu and this
    // handler have returned.
    if (m_services.hideWindow)
        menu.addAction(QStringLiteral("&Hide Reader Status Window"), this, [this] {
            // The callback is copied into the lambda because m_services goes away with the window.
            // With this window as context, the call is dropped if the window is destroyed first.
            QTimer::singleShot(0, this, [hide = m_services.hideWindow] { hide(); });
        });
    menu.exec(globalPos);
}

bool frmDiagnostics::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_labels[0] || watched == m_labels[1]) &&
        event->type() == QEvent::MouseButtonRelease) {
        if (m_services.requestFreeChannels)
            m_services.requestFreeChannels();
        // The click is only observed: returning false lets the label process the release as usual.
        return false;
    }
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Shortcuts are tried before one-key commands. Commands are offered only keys that produce
        // text, so arrow and paging keys not taken as shortcuts still reach the box for scrolling.
        if (m_services.shortcutKey && m_services.shortcutKey(key))
            return true;
        if (m_services.commandKey && !key->text().isEmpty() && m_services.commandKey(key))
            return true;
        return false;
    }
    if (watched == m_text->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton) {
            raise();
            showContextMenu(mouse->globalPosition().toPoint());
            // Consumed, so the text box does not process the same release after the menu has
            // closed.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmDiagnostics::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void frmDiagnostics::layoutChildren()
{
    const QRect inner = rect();
    if (FreeChannelsVisible()) {
        const int h0 = m_labels[0]->sizeHint().height();
        const int h1 = m_labels[1]->sizeHint().height();
        // The text box gets what the labels leave, but never a negative height. At a height of 200
        // with labels of 14 and 16, the text takes 170 and the labels start at 170 and 184.
        const int textHeight = qMax(0, inner.height() - h0 - h1);
        m_text->setGeometry(0, 0, inner.width(), textHeight);
        m_labels[0]->setGeometry(0, textHeight, inner.width(), h0);
        m_labels[1]->setGeometry(0, textHeight + h0, inner.width(), h1);
    } else {
        m_text->setGeometry(inner);
    }
}
