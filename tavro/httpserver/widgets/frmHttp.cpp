/*
 * Shows the HTTP server's window and joins the data list, the reply builder and the server. The
 * server's signals drive it: log entries go into the text view and, when switched on, to the log
 * file, state changes renew the caption, and failures reach the user through the presenter.
 * Entries are put into the document at once but painted in batches, which logEntry opens and
 * renderLog ends. The server starts at the end of the constructor and stops when the window closes
 * or is destroyed.
 */
#include "frmHttp.h"

#include "ErrorText.h"
#include "HttpCaption.h"
#include "ProgramTitle.h"
#include "WindowKeys.h"
#include "Windows.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// No alpha is needed: QColor made from a QRgb ignores it and is opaque.
constexpr QRgb Black = 0x000000;
constexpr QRgb Red = 0xFF0000;
constexpr QRgb Blue = 0x0000FF;

} // namespace

// The builder keeps a reference to the data list and the server one to the builder, so the data
// list must outlive the builder and the builder the server.
frmHttp::frmHttp(Setup setup, QWidget *parent)
    : QWidget(parent)
    , m_setup(std::move(setup))
    , m_dataList(m_setup.dateTimeText)
    , m_builder({m_setup.rootFolder, m_setup.placeholder, m_setup.refusedFiles}, m_dataList)
    , m_server(m_builder)
    , m_txtLog(new QTextEdit(this))
    , m_timerServer(new QTimer(this))
    , m_renderTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("frmHttp"));
    setWindowTitle(httpcaption::initialCaption());
    m_logFile = m_setup.rootFolder + QStringLiteral("/httplog.txt");

    auto *menuBar = new QMenuBar(this);
    QMenu *file = menuBar->addMenu(QStringLiteral("File"));
    QAction *exit = file->addAction(QStringLiteral("E&xit"));
    // The question is asked here, and closeFromProgram then keeps closeEvent from asking it a
    // second time.
    connect(exit, &QAction::triggered, this, [this] {
        if (askClosing())
            closeFromProgram();
    });
    QMenu *view = menuBar->addMenu(QStringLiteral("View"));
    QAction *clear = view->addAction(QStringLiteral("Clear Screen"));
    clear->setShortcut(Qt::Key_F7);
    connect(clear, &QAction::triggered, m_txtLog, &QTextEdit::clear);
    QMenu *options = menuBar->addMenu(QStringLiteral("Options"));
    m_writeLogItem = options->addAction(QStringLiteral("Write Log (httplog.txt)"));
    m_writeLogItem->setCheckable(true);
    m_writeLogItem->setChecked(m_setup.writeLog);
    connect(m_writeLogItem, &QAction::triggered, this, [this] {
        m_setup.writeLog = !m_setup.writeLog;
        // The click has already toggled the checkable item; this ties the mark to the setting,
        // which is what logEntry goes by. setChecked does not emit triggered, so the handler is
        // not entered again.
        m_writeLogItem->setChecked(m_setup.writeLog);
        if (m_setup.saveWriteLog)
            m_setup.saveWriteLog(m_setup.writeLog);
    });

    m_txtLog->setObjectName(QStringLiteral("txtLog"));
    m_txtLog->setReadOnly(true);
    // A log is never undone; the history would grow with every entry.
    m_txtLog->setUndoRedoEnabled(false);
    // Entries go into the document at once; the view scrolls to the end and
    // repaints once per pass of this timer, however many came meanwhile.
    m_renderTimer->setSingleShot(true);
    m_renderTimer->setInterval(RenderIntervalMs);
    connect(m_renderTimer, &QTimer::timeout, this, &frmHttp::renderLog);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(menuBar);
    layout->addWidget(m_txtLog);

    connect(&m_server, &HttpFileServer::logEntry, this, &frmHttp::logEntry);
    connect(&m_server, &HttpFileServer::stateChanged, this, &frmHttp::refreshCaption);
    // The socket's own description is passed over for the text errortext has for the number.
    connect(&m_server, &HttpFileServer::startFailed, this, [this](int number, const QString &) {
        m_setup.presenter(QStringLiteral("Error ") + QString::number(number) +
                              QStringLiteral(" (") + errortext::description(number) +
                              QStringLiteral(") in startServer(frmHttp)"),
                          programTitle(), MsgBox::OkOnly);
    });
    connect(&m_server, &HttpFileServer::requestFailed, this,
            [this](int number, const QString &description) {
                m_setup.presenter(QStringLiteral("Error ") + QString::number(number) +
                                      QStringLiteral(" (") + description +
                                      QStringLiteral(") in procedure sckServer_DataArrival of "
                                                     "frmHttp"),
                                  programTitle(), MsgBox::OkOnly);
            });
    m_timerServer->setInterval(CaptionRefreshMs);
    // Polling beside the signals costs little, as refreshCaption returns at once while the state
    // is unchanged.
    connect(m_timerServer, &QTimer::timeout, this, &frmHttp::refreshCaption);
    m_timerServer->start();

    // Comes after the connects above, or a failure of this first start would not be shown.
    startServer();
}

void frmHttp::restorePlacement()
{
    if (m_setup.windows)
        m_setup.windows->restoreWindowOrCentre(this, QString::fromLatin1(windowkeys::frmHttp));
}

frmHttp::~frmHttp()
{
    m_server.stop();
}

void frmHttp::startServer()
{
    // No socket state has this value, so the next refreshCaption writes the title even when the
    // state is the same as before the start.
    m_lastStateShown = -1;
    HttpFileServer::Config config = m_server.config();
    config.address = QHostAddress(m_setup.address);
    // Text that is no IP address, or none at all, gives a null address; the server then listens on
    // the local host only.
    if (config.address.isNull())
        config.address = QHostAddress::LocalHost;
    config.port = m_setup.port;
    m_server.setConfig(config);
    m_server.startServer();
    refreshCaption();
}

void frmHttp::refreshCaption()
{
    const int state = m_server.socketState();
    // Comparing the state alone is enough for the remote address too: when a client ends,
    // stateChanged is emitted with no client set before the next one is taken, so the title is
    // written anew for each.
    if (state == m_lastStateShown)
        return;
    m_lastStateShown = state;
    setWindowTitle(httpcaption::captionText(m_setup.port, m_server.localAddressText(), state,
                                            m_server.remoteAddressText()));
}

void frmHttp::logEntry(const QString &black, const QString &red, const QString &blue)
{
    refreshCaption();
    // The running timer stands for updates being off. The first entry of a batch starts it and
    // later ones leave it alone, so a steady stream of entries cannot put off the repaint.
    if (!m_renderTimer->isActive()) {
        // The whole view waits for the next pass, its scroll bars too: their
        // range changes with every entry, and a scroll bar's paint costs as
        // much as the text's. It waits from before the first entry's edit,
        // which would otherwise be drawn at once as well.
        m_txtLog->setUpdatesEnabled(false);
        m_renderTimer->start();
    }
    // characterCount includes the closing paragraph mark, so above the limit the position
    // MaxLogChars exists. The cut takes that many characters from the front and not just the
    // excess: at one over the limit it empties the document.
    if (m_txtLog->document()->characterCount() > MaxLogChars) {
        QTextCursor cut(m_txtLog->document());
        cut.setPosition(0);
        cut.setPosition(MaxLogChars, QTextCursor::KeepAnchor);
        cut.removeSelectedText();
    }
    const std::pair<const QString *, QRgb> parts[] = {{&black, Black}, {&red, Red}, {&blue, Blue}};
    // One edit for the entry's texts. setPosition rather than
    // movePosition(End), which lays the document out up to its end first.
    QTextDocument *doc = m_txtLog->document();
    QTextCursor end(doc);
    end.beginEditBlock();
    for (const auto &[text, colour] : parts) {
        if (text->isEmpty())
            continue;
        // The last valid position is one below the count; an empty document counts 1 and gives 0.
        // It is worked out anew for each text, as the one before has moved the end.
        end.setPosition(doc->characterCount() - 1);
        QTextCharFormat format;
        format.setForeground(QColor(colour));
        end.insertText(*text + QStringLiteral("\r\n"), format);
        // The file function is called once for each text that is not empty, without the line end
        // added for the view.
        if (m_setup.writeLog && m_setup.appendToLogFile)
            m_setup.appendToLogFile(m_logFile, *text);
    }
    end.endEditBlock();
}

void frmHttp::renderLog()
{
    m_renderTimer->stop();
    // Moved while updates are still off, so that switching them on paints the view once, already
    // at its end.
    m_txtLog->moveCursor(QTextCursor::End);
    m_txtLog->setUpdatesEnabled(true);
}

bool frmHttp::askClosing()
{
    const int answer =
        m_setup.presenter(QStringLiteral("To reopen this window you have to restart ") +
                              programTitle() + QStringLiteral(".\r\nClose anyway ?"),
                          programTitle() + QStringLiteral(" : Confirm closing HTTP-Server"),
                          MsgBox::YesNoCancel | MsgBox::Question);
    // No and Cancel are alike here: both keep the window open.
    return answer == MsgBox::Yes;
}

void frmHttp::closeFromProgram()
{
    // Must be set before either close call below, since closeEvent reads it to decide whether to
    // ask.
    m_closingFromProgram = true;
    // Inside the main window's area the frame closes, and with it this.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->close();
    else
        close();
}

void frmHttp::closeEvent(QCloseEvent *event)
{
    // A refused close leaves everything as it was: the server goes on and no position is saved.
    if (!m_closingFromProgram && !askClosing()) {
        event->ignore();
        return;
    }
    if (m_setup.windows)
        m_setup.windows->saveWindowPosition(this, QString::fromLatin1(windowkeys::frmHttp));
    m_timerServer->stop();
    // Closing a widget by itself only hides it, so without this the server could go on answering
    // behind a closed window.
    m_server.stop();
    event->accept();
}
