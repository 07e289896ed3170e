/*
 * Shows the monitor buffer as coloured text and turns mouse, keyboard and menu input into
 * captions, tool tips and clipboard copies. The output's changed signal starts a one-shot timer;
 * renderPending then takes the buffer's journal and replays it on the document. Positions in the
 * document can differ from those in the buffer, so modelFromDisplay translates them before buffer
 * text is cut or decoded. That needs a document level with the buffer, which is why copying, the
 * selection count and the byte lookup call renderPending first.
 */
#include "frmMonitor.h"

#include "CIniFile.h"
#include "FrameByteInfo.h"
#include "GCommonDialog.h"
#include "MonitorOutput.h"
#include "mox.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

const QString FontSection = QStringLiteral("MonitorFont");

} // namespace

frmMonitor::frmMonitor(MonitorOutput &output, Services services, QWidget *parent)
    : QWidget(parent)
    , m_output(output)
    , m_buffer(output.buffer())
    , m_services(std::move(services))
    , m_text(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("frmMonitor"));
    setWindowTitle(QStringLiteral("Monitor"));
    m_text->setObjectName(QStringLiteral("txtMonitor"));
    m_text->setReadOnly(true);
    // With undo on, the document would keep a record of the appended and trimmed text.
    m_text->setUndoRedoEnabled(false);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_text->setContextMenuPolicy(Qt::NoContextMenu);
    // Without tracking, moves arrive only while a button is held, and the tool tip would not
    // follow the mouse.
    m_text->viewport()->setMouseTracking(true);
    // Mouse events go to the viewport and key events to the text widget itself, so both need the
    // filter.
    m_text->viewport()->installEventFilter(this);
    m_text->installEventFilter(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    loadFont();

    m_renderTimer.setSingleShot(true);
    m_renderTimer.setInterval(RenderIntervalMs);
    connect(&m_renderTimer, &QTimer::timeout, this, &frmMonitor::renderPending);
    // A burst of changes shares one render: a running timer is left to fire instead of being
    // pushed back.
    connect(&m_output, &MonitorOutput::changed, this, [this] {
        if (!m_renderTimer.isActive())
            m_renderTimer.start();
    });
    // Journalling has to be on before the first render, which draws nothing without a journal.
    m_buffer.setJournalling(true);
    renderPending();
}

frmMonitor::~frmMonitor()
{
    // No window is left to take the journal, so recording stops here.
    m_buffer.setJournalling(false);
}

// Makes one format per colour and reuses it. Use the reference at once, since a later insert may
// move the entry.
const QTextCharFormat &frmMonitor::formatFor(QRgb colour)
{
    auto it = m_formats.find(colour);
    if (it == m_formats.end()) {
        QTextCharFormat format;
        format.setForeground(QColor::fromRgb(colour));
        it = m_formats.insert(colour, format);
    }
    return *it;
}

void frmMonitor::renderPending()
{
    // Other methods call this directly; the pending timer run is then no longer needed.
    m_renderTimer.stop();
    if (!m_buffer.hasJournal())
        return;
    QElapsedTimer timer;
    timer.start();
    const QList<MonitorBuffer::Op> ops = m_buffer.takeJournal();
    QTextDocument *doc = m_text->document();
    QTextCursor cursor(doc);
    // The edit block joins the operations into one change, so the layout is updated once at its
    // end.
    cursor.beginEditBlock();
    for (const MonitorBuffer::Op &op : ops) {
        switch (op.kind) {
        // Drops the drawn text and rebuilds it from the whole buffer as it stands now, not from
        // text in the operation.
        case MonitorBuffer::Op::Reset: {
            cursor.select(QTextCursor::Document);
            cursor.removeSelectedText();
            for (const MonitorBuffer::Segment &s : m_buffer.segments(0, m_buffer.length()))
                cursor.insertText(s.text, formatFor(s.colour));
            break;
        }
        case MonitorBuffer::Op::TrimFront:
            // characterCount includes the closing paragraph mark, so the last valid position is
            // one less. With 10 characters drawn it returns 11, and a trim of 25 is cut to 10.
            cursor.setPosition(0);
            cursor.setPosition(std::min<qsizetype>(op.count, doc->characterCount() - 1),
                               QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            break;
        case MonitorBuffer::Op::TruncateTail: {
            // The same limit at the other end: with the end at 10, a count of 4 removes 6 to 10,
            // and a count of 25 stops at 0 and removes everything.
            const int end = doc->characterCount() - 1;
            cursor.setPosition(end);
            cursor.setPosition(std::max<qsizetype>(0, end - op.count), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            break;
        }
        case MonitorBuffer::Op::Append:
            // setPosition, not movePosition(End): the latter lays out the
            // last block for every append, before the pass is even done.
            cursor.setPosition(doc->characterCount() - 1);
            cursor.insertText(op.text, formatFor(op.colour));
            break;
        }
    }
    cursor.endEditBlock();
    // The caret follows the end, as each insert put it there.
    QScrollBar *bar = m_text->verticalScrollBar();
    // Runs after the edit block, when the scroll range covers the new text. The view jumps to the
    // end even if the user had scrolled up.
    bar->setValue(bar->maximum());
    // Nanoseconds to microseconds: 2,500,000 becomes 2500.
    m_lastRenderUs = timer.nsecsElapsed() / 1000;
}

void frmMonitor::mnuPopClear_Click()
{
    m_output.clearWindow();
    // Empties the display at once instead of at the next timer run.
    renderPending();
}

// Returns buffer positions, the end not included; without a selection they span the whole buffer.
// Pending operations must be drawn first, or the selection refers to older text.
std::pair<qsizetype, qsizetype> frmMonitor::selectedOrAllRange() const
{
    const QTextCursor c = m_text->textCursor();
    if (!c.hasSelection())
        return {0, m_buffer.length()};
    return {m_buffer.modelFromDisplay(c.selectionStart()),
            m_buffer.modelFromDisplay(c.selectionEnd())};
}

// Works on its own copy: "<01><A5>" becomes "01A5".
QString frmMonitor::removeBraces(QString text)
{
    text.remove(QLatin1Char('<'));
    text.remove(QLatin1Char('>'));
    return text;
}

QString frmMonitor::selectedOrAllText() const
{
    const auto [from, to] = selectedOrAllRange();
    return m_buffer.text().mid(from, to - from);
}

QString frmMonitor::selectedOrAllHtml() const
{
    const auto [from, to] = selectedOrAllRange();
    QString html = QStringLiteral("<html><body><pre style=\"font-family:'%1'\">")
                       .arg(m_text->font().family().toHtmlEscaped());
    for (const MonitorBuffer::Segment &s : m_buffer.segments(from, to)) {
        // Escape first: the other way round, the inserted <br> would itself be escaped and show as
        // text.
        QString text = s.text.toHtmlEscaped();
        text.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
        // Passing both values in one arg call matters: a "%1" inside the monitor text is then left
        // as it is.
        html += QStringLiteral("<span style=\"color:%1\">%2</span>")
                    .arg(QColor::fromRgb(s.colour).name(), text);
    }
    html += QStringLiteral("</pre></body></html>");
    return html;
}

void frmMonitor::copyToClipBoard(bool withoutBraces)
{
    renderPending();
    // One range serves both the plain and the rich copy, so they hold the same stretch.
    const auto [from, to] = selectedOrAllRange();
    QString plain = m_buffer.text().mid(from, to - from);
    // The rich copy is built from the buffer's own stretches; the braces go
    // before the text is escaped, so they leave no entities behind.
    QString html = QStringLiteral("<html><body><pre>");
    for (const MonitorBuffer::Segment &s : m_buffer.segments(from, to)) {
        QString text = withoutBraces ? removeBraces(s.text) : s.text;
        text = text.toHtmlEscaped();
        text.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
        html += QStringLiteral("<span style=\"color:%1\">%2</span>")
                    .arg(QColor::fromRgb(s.colour).name(), text);
    }
    html += QStringLiteral("</pre></body></html>");
    if (withoutBraces)
        plain = removeBraces(plain);
    // The clipboard takes ownership of this object, so it is not deleted here. It carries both
    // forms, and the receiving program picks one.
    auto *mime = new QMimeData;
    mime->setHtml(html);
    mime->setText(plain);
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setMimeData(mime);
}

void frmMonitor::showSelectionInCaption()
{
    renderPending();
    const QTextCursor c = m_text->textCursor();
    // Counted in buffer characters, not in drawn ones.
    const qsizetype n = c.hasSelection() ? m_buffer.modelFromDisplay(c.selectionEnd()) -
                                               m_buffer.modelFromDisplay(c.selectionStart())
                                         : 0;
    QString caption = QStringLiteral("Monitor ");
    if (n > 0) {
        caption += QString::number(n);
        // In bus mode a byte takes four characters, such as "<0A>", so 24 selected characters give
        // "Monitor 24 <6>". The division drops a remainder: 10 characters count as 2 bytes.
        if (m_services.busMode && m_services.busMode())
            caption += QStringLiteral(" <%1>").arg(n / 4);
    }
    setWindowTitle(caption);
}

QString frmMonitor::byteInfoAt(const QPoint &viewportPos)
{
    renderPending();
    // This finds the nearest gap, which may lie right of the character pointed at. For a character
    // from x 10 to 18 and a point at 15 the gap is at 18, so the position goes back by one. At the
    // start of a line it stays, or it would land in the line above.
    const QTextCursor cursor = m_text->cursorForPosition(viewportPos);
    int position = cursor.position();
    // The cursor lies between characters; the character under the point is
    // the one whose cell holds it.
    if (position > 0 && m_text->cursorRect(cursor).left() > viewportPos.x() &&
        cursor.positionInBlock() > 0)
        --position;
    const qsizetype index = m_buffer.modelFromDisplay(position);
    return utl::monitorByteInfoAt(m_buffer.text(), index);
}

void frmMonitor::showByteInfoInCaption(const QPoint &viewportPos)
{
    // Empty info leaves the caption alone.
    const QString info = byteInfoAt(viewportPos);
    if (!info.isEmpty())
        setWindowTitle(info);
}

void frmMonitor::loadFont()
{
    // Without an INI file the widget's own font still goes through applyFont, which adds the
    // no-shaping flag.
    QFont font = m_text->font();
    if (m_services.ini)
        mox::loadFont(*m_services.ini, font, FontSection);
    applyFont(font);
}

void frmMonitor::applyFont(QFont font)
{
    // The monitor shows byte texts and plain ASCII: text shaping changes
    // nothing there and is most of what laying out a line costs.
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    m_text->setFont(font);
    setFont(font);
}

void frmMonitor::fontDialog()
{
    GCommonDialog dialog;
    QFont font = m_text->font();
    qintptr printer = 0;
    qint32 colour = 0;
    qint32 flags = 0;
    // When the dialog returns false, the font and the stored settings stay as they are.
    if (!dialog.VBChooseFont(font, printer, this, colour, 0, 0, flags))
        return;
    applyFont(font);
    if (m_services.ini)
        mox::saveFont(*m_services.ini, font, FontSection);
}

void frmMonitor::showPopUp(const QPoint &globalPos)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("Clear window"), this, &frmMonitor::mnuPopClear_Click);
    menu.addAction(QStringLiteral("&Font..."), this, &frmMonitor::mnuPopFont_Click);
    menu.addAction(QStringLiteral("Copy to clipboard"), this, &frmMonitor::mnuCopyText_Click);
    if (m_services.busMode && m_services.busMode())
        menu.addAction(QStringLiteral("Copy to clipboard without <>"), this,
                       &frmMonitor::mnuCopyTextWithoutBraces_Click);
    // Hiding unloads this window: that waits until the menu and the click's
    // handler have returned.
    menu.addAction(QStringLiteral("&Hide monitor window"), this,
                   [this] { QTimer::singleShot(0, this, &frmMonitor::mnuHideMonitor_Click); });
    // Blocks until the menu closes, so the local menu lives long enough for its actions.
    menu.exec(globalPos);
}

// Watches the text widget and its viewport without replacing their behaviour: apart from the plain
// right click, events pass on to the widget.
bool frmMonitor::eventFilter(QObject *watched, QEvent *event)
{
    const bool busMode = m_services.busMode && m_services.busMode();
    if (watched == m_text->viewport()) {
        switch (event->type()) {
        case QEvent::MouseMove:
            if (busMode && m_output.settings().showTooltip) {
                auto *me = static_cast<QMouseEvent *>(event);
                const QString info = byteInfoAt(me->position().toPoint());
                // Empty info also clears the tool tip stored in the widget, so an old byte text
                // does not come back.
                m_text->setToolTip(info);
                if (info.isEmpty())
                    QToolTip::hideText();
                else
                    QToolTip::showText(me->globalPosition().toPoint(), info, m_text);
            }
            break;
        case QEvent::MouseButtonPress: {
            auto *me = static_cast<QMouseEvent *>(event);
            // Other modifiers, such as the keypad's, are masked out. Ctrl must be held alone: Ctrl
            // with Shift shows no byte info.
            const Qt::KeyboardModifiers mods =
                me->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
            if (busMode && mods == Qt::ControlModifier)
                showByteInfoInCaption(me->position().toPoint());
            if (me->button() == Qt::RightButton && mods == Qt::NoModifier) {
                raise();
                showPopUp(me->globalPosition().toPoint());
                // The menu has used up the click, so the text widget does not get it.
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            // Also ends the byte info that a Ctrl click put in the caption, which thus shows while
            // the button is down.
            showSelectionInCaption();
            break;
        default:
            break;
        }
    } else if (watched == m_text && event->type() == QEvent::KeyRelease) {
        // Covers selections made with the keyboard.
        showSelectionInCaption();
    }
    return QWidget::eventFilter(watched, event);
}
