/*
 * Runs the main window: it holds the device tree and the pages, hands commands to CConfigApp and
 * brings worker notifications into the user interface. The post functions only queue a call, which
 * later runs in the frame's own thread, where widgets may be touched. A worker notification
 * reaches the application first, then the tree and the pages, and the command states are renewed
 * last. While a progress window is up, m_inputBlocked holds back the client area and the commands
 * other than Exit. m_closing, m_closeQuestion and m_terminating together let a forced stop get
 * past a close that is waiting for its answer.
 */
#include "CMainFrame.h"

#include "AddressStrings.h"
#include "CAboutDlg.h"
#include "CConfigApp.h"
#include "CCopyPages.h"
#include "CHmView.h"
#include "CLeftView.h"
#include "CPageController.h"
#include "CProgressWnd.h"
#include "MessageBoxType.h"
#include "StelvaneCommands.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBrowser>

#include <map>

using namespace stelvanecmd;

namespace {

const char kAppCaption[] = "Stelvane";
const char kWindowTitle[] = "Kelvo Stelvane";
const char kReloadCaption[] = "Modified file reload offer";

// Turns an answer code into the Qt button that stands for it; a code not listed gives OK.
// messageBox keeps its own map for the way back.
QMessageBox::StandardButton standardButtonOf(int answer)
{
    switch (answer) {
    case msgbox::AnswerCancel:
        return QMessageBox::Cancel;
    case msgbox::AnswerAbort:
        return QMessageBox::Abort;
    case msgbox::AnswerRetry:
        return QMessageBox::Retry;
    case msgbox::AnswerIgnore:
        return QMessageBox::Ignore;
    case msgbox::AnswerYes:
        return QMessageBox::Yes;
    case msgbox::AnswerNo:
        return QMessageBox::No;
    default:
        return QMessageBox::Ok;
    }
}

// The HTML view as the page decisions see it.
class HmPageView : public PageView
{
public:
    // Keeps a reference only, so the view has to outlive this object.
    explicit HmPageView(CHmView &view)
        : m_view(view)
    {}
    bool ShowStartScreen() override { return m_view.ShowStartScreen(); }
    bool ShowSearchResult() override { return m_view.ShowSearchResult(); }
    bool ShowStatusText(const std::string &text) override { return m_view.ShowStatusText(text); }
    bool ShowErrorStartPage(const std::string &text) override
    {
        return m_view.ShowErrorStartPage(text);
    }
    bool ShowCommunicationError() override { return m_view.ShowCommunicationError(); }
    bool ShowFormatOverview() override { return m_view.ShowFormatOverview(); }
    bool ShowCompilerListing(const std::string &path) override
    {
        return m_view.ShowCompilerListing(path);
    }
    bool ShowUpdatePage(const std::string &updatePath, bool withButton,
                        const std::string &text) override
    {
        return m_view.ShowUpdatePage(updatePath, withButton, text);
    }
    void ShowPageA() override { m_view.ShowPage(CHmView::PageA); }
    void ShowWaitingPage() override { m_view.ShowWaitingPage(); }

private:
    CHmView &m_view;
};

} // namespace

CMainFrame::CMainFrame(CConfigApp &app, QWidget *parent)
    : CMainFrame(app, PageParts(), parent)
{}

CMainFrame::CMainFrame(CConfigApp &app, PageParts pages, QWidget *parent)
    : QMainWindow(parent)
    , m_app(app)
{
    setWindowTitle(QLatin1String(kWindowTitle));
    setWindowIcon(programIcon());
    resize(1000, 700);
    // The menus come first: buildClient hands m_deviceMenu to the tree.
    buildMenus();
    buildClient(pages);
    statusBar()->showMessage(idleText());
    // Registered once the menus and the client area exist, because from here on the application
    // can call into the frame. The destructor takes it back.
    m_app.setMainFrame(this);
    updateCommandUi();
    // Idle passes: the reload offer and the commands' states.
    connect(&m_idleTimer, &QTimer::timeout, this, [this] {
        m_app.OnIdle();
        updateCommandUi();
        // A menu's prompts clear the line when the pointer leaves them.
        if (statusBar()->currentMessage().isEmpty())
            showIdleStatus();
    });
    m_idleTimer.start(IdlePassMs);
    setAcceptDrops(true);
    m_deferredTimer.setSingleShot(true);
    connect(&m_deferredTimer, &QTimer::timeout, this, [this] { runDeferred(); });
    // m_tree is set only when the tree is shown, and m_htmlView only when the page parts were
    // complete; without them the frame runs with what is left.
    if (m_tree)
        m_tree->OnInitialUpdate();
    if (m_htmlView) {
        // The first page: what was loaded, then the start options (or, with
        // -autostart, the connection about to be made).
        ProgramPageSources::Connection autoStart;
        const bool automatic = m_app.m_options.m_bAutoStart;
        // The last value is true for anything but a network address, so "COM1" gives true. The
        // structure is a local variable, so the pointer passed below is good only for the duration
        // of that call.
        if (automatic)
            autoStart = {m_app.m_options.m_nBusAddress, m_app.m_options.m_strPort.toStdString(),
                         m_app.m_options.m_nBaudRate,
                         addressstrings::GetAddressKind(m_app.m_options.m_strPort) !=
                             addressstrings::KindNetwork};
        m_htmlView->ShowStartupPage(pages.startupReport, automatic ? &autoStart : nullptr,
                                    pages.programList);
    }
}

QIcon CMainFrame::programIcon()
{
    // The pages' green with the program's initial, drawn for each size the
    // window system asks for.
    QIcon icon;
    // Radius and letter scale with the size: at 16 pixels the letter is 12 high, at 64 it is 48.
    for (const int size : {16, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x00, 0x8E, 0x52));
        painter.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(size * 3 / 4);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("S"));
        // Painting has to end before the icon takes its copy of the pixmap.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QWidget *CMainFrame::buildPageColumn(PageParts &parts)
{
    // Unless all four parts are given, an empty text browser takes the place of the pages under
    // the same object name. m_htmlView and m_pageController are then not set, which is why their
    // users test them first.
    if (!parts.model || !parts.store || !parts.writer || !parts.sources) {
        auto *text = new QTextBrowser;
        text->setObjectName(QStringLiteral("pageView"));
        return text;
    }
    m_htmlView = new CHmView(*parts.model, *parts.store, *parts.writer);
    m_htmlView->setObjectName(QStringLiteral("pageView"));
    m_htmlView->SetPageSources(parts.sources);
    m_htmlView->SetCompilerAvailable(m_app.m_options.m_bCompilerSet);
    if (m_app.m_options.m_bCompilerSet)
        m_htmlView->SetCompilerCommand(m_app.m_options.m_strCompiler.toStdString());
    // The adapter and the controller refer to the view. They are members and go before the base
    // class destructor deletes the view as a child widget.
    m_pageView = std::make_unique<HmPageView>(*m_htmlView);
    m_pageController =
        std::make_unique<CPageController>(m_app, *parts.model, *parts.sources, *m_pageView);
    // A page's action goes to the controller, and the command states follow at once, since the
    // action may have changed them.
    m_htmlView->SetActionHandler([this](unsigned action, const std::string &value) {
        m_pageController->OnAction(action, value);
        updateCommandUi();
    });
    m_pageController->SetCopyPages(std::make_unique<CCopyPages>(
        m_app, *parts.model, *parts.writer, *parts.sources, *m_pageView, CHmView::PageA));
    // Tells the application that a page view exists; the destructor resets it.
    m_app.m_services.htmlView = true;
    return m_htmlView;
}

void CMainFrame::buildClient(PageParts &parts)
{
    QWidget *pages = buildPageColumn(parts);
    CDeviceList *devices = m_app.deviceList();
    // With the tree switched off or no device list, the pages fill the whole frame.
    if (m_app.m_options.m_bHideTree || !devices) {
        setCentralWidget(pages);
        return;
    }
    auto *splitter = new QSplitter(Qt::Horizontal);
    m_tree = new CLeftView(m_app, *devices);
    m_tree->setContextMenu(m_deviceMenu);
    splitter->addWidget(m_tree);
    splitter->addWidget(pages);
    splitter->setSizes({300, 700});
    // Extra width goes to the pages when the window grows, not to the tree.
    splitter->setStretchFactor(1, 1);
    setCentralWidget(splitter);
}

CProgressWnd *CMainFrame::progressWindow() const
{
    return m_progress.data();
}

QString CMainFrame::idleText() const
{
    return m_app.idlePrompt();
}

void CMainFrame::postStatusIdle()
{
    // Because the frame is the call's context, Qt drops the call if the frame is destroyed before
    // its turn. The same holds for the other post functions.
    QMetaObject::invokeMethod(
        this, [this] { showIdleStatus(); }, Qt::QueuedConnection);
}

void CMainFrame::postProgress(std::weak_ptr<CStatusSink> sink, bool active, const QString &text,
                              int delayMs)
{
    QMetaObject::invokeMethod(
        this,
        [this, sink = std::move(sink), active, text, delayMs] {
            // Only one deferred update waits at a time: a new one replaces it.
            m_deferredTimer.stop();
            m_deferred = Deferred{sink, active, text};
            m_deferredPending = true;
            // A delay spares short jobs the window: if a show with 500 ms is followed 100 ms later
            // by a hide without delay, the hide replaces it and no window appears.
            if (delayMs > 0)
                m_deferredTimer.start(delayMs);
            else
                runDeferred();
        },
        Qt::QueuedConnection);
}

void CMainFrame::runDeferred()
{
    if (!m_deferredPending)
        return;
    m_deferredPending = false;
    const Deferred update = m_deferred;
    // The stored update is emptied before it is carried out, so the frame does not hold on to an
    // old sink or text.
    m_deferred = Deferred();
    if (!update.active) {
        if (m_progress)
            m_progress->deleteLater();
        // deleteLater removes the window only once control is back in the event loop. The pointer
        // is reset at once, so a show that comes before then makes a new window.
        m_progress = nullptr;
        blockInput(false);
        return;
    }
    // Input is blocked once, when the window is created; later updates only renew its sink and
    // text.
    if (!m_progress) {
        m_progress = new CProgressWnd(update.sink, this);
        blockInput(true);
        m_progress->show();
    }
    m_progress->setSink(update.sink);
    m_progress->setText(update.text);
}

void CMainFrame::blockInput(bool blocked)
{
    // A modal progress window would block the frame's close as well: the
    // window manager's close request and File > Exit would never reach
    // closeEvent. The pages, the tree and every other command wait instead.
    if (m_inputBlocked == blocked)
        return;
    // Set before updateCommandUi runs, which reads it to disable everything but Exit.
    m_inputBlocked = blocked;
    if (QWidget *client = centralWidget())
        client->setEnabled(!blocked);
    updateCommandUi();
}

void CMainFrame::postMessageBox(const QString &text)
{
    postBox(QMessageBox::Warning, QLatin1String(kAppCaption), text);
}

void CMainFrame::postErrorBox(const QString &text, const QString &title)
{
    postBox(QMessageBox::Critical, title, text);
}

void CMainFrame::postBox(int icon, const QString &title, const QString &text)
{
    // The poster neither waits nor learns the answer. The texts are captured as copies, so they
    // are still there when the box opens.
    QMetaObject::invokeMethod(
        this,
        [this, icon, title, text] {
            QMessageBox box(QMessageBox::Icon(icon), title, text, QMessageBox::Ok, this);
            box.setWindowFlag(Qt::WindowStaysOnTopHint);
            box.exec();
        },
        Qt::QueuedConnection);
}

CMainFrame::~CMainFrame()
{
    // The application lets go of the frame first, so that nothing it does from here on reaches a
    // half-destroyed window.
    m_app.setMainFrame(nullptr);
    if (m_htmlView) {
        m_app.m_services.htmlView = false;
        // The view goes: a job still writing its pages is asked to end.
        m_app.CancelActivity();
    }
}

void CMainFrame::showStartScreen()
{
    if (m_htmlView)
        m_htmlView->ShowStartScreen();
}

void CMainFrame::showCookieTestPage(const QString &url)
{
    if (m_htmlView)
        m_htmlView->ShowCookieTestPage(url.toStdString(), unsigned(m_app.programMilliseconds()));
}

QAction *CMainFrame::makeAction(int id, const QString &text, const char *shortcut)
{
    auto *action = new QAction(text, this);
    if (shortcut)
        action->setShortcut(QKeySequence(QLatin1String(shortcut)));
    for (const Prompt &p : kPrompts) {
        if (p.id == id) {
            const QString prompt = QString::fromLatin1(p.text);
            // A prompt holds the status line and, after a newline, the tool tip: "Opens a
            // file\nOpen" gives "Opens a file" and "Open". Without a newline, left(-1) returns the
            // whole text and the tool tip is left alone.
            const qsizetype newline = prompt.indexOf(QLatin1Char('\n'));
            action->setStatusTip(prompt.left(newline));
            if (newline >= 0)
                action->setToolTip(prompt.mid(newline + 1));
        }
    }
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
    // Being listed by id is what lets updateCommandUi set the action's state.
    m_actions.insert(id, action);
    return action;
}

void CMainFrame::buildMenus()
{
    for (const Popup &popup : kMenus) {
        QMenu *menu = menuBar()->addMenu(QString::fromLatin1(popup.title));
        // The two special menus are recognised by the address of their item table, so a changed
        // title does no harm.
        if (popup.items == kDeviceMenu)
            m_deviceMenu = menu;
        if (popup.items == kFileMenu) {
            m_fileMenu = menu;
            // The list is rebuilt each time the menu is about to open, so it follows the
            // document's recent files without any notification.
            connect(menu, &QMenu::aboutToShow, this, &CMainFrame::updateRecentFiles);
        }
        for (int i = 0; i < popup.count; ++i) {
            const MenuItem &item = popup.items[i];
            if (item.id == 0)
                menu->addSeparator();
            else
                menu->addAction(makeAction(item.id, QString::fromLatin1(item.text), item.shortcut));
        }
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::updateCommandUi);
    }
    // These actions have no text and sit in no menu; adding them to the frame is what makes their
    // shortcuts work.
    for (const Accelerator &acc : kAccelerators) {
        QAction *action = makeAction(acc.id, QString(), acc.keys);
        addAction(action);
    }
}

void CMainFrame::updateRecentFiles()
{
    // Deleting an action also takes it out of the menu, so the old entries leave no gap.
    for (QAction *action : m_recentActions)
        delete action;
    m_recentActions.clear();
    // The menu table's own entries with this id mark the place of the list. They are hidden, not
    // removed, while there are files, because the new actions are inserted before the first of
    // them.
    const QList<QAction *> placeholders = actions(RecentFile);
    DocumentHost *document = m_app.document();
    const QStringList files = document ? document->RecentFiles() : QStringList();
    for (QAction *placeholder : placeholders)
        placeholder->setVisible(files.isEmpty());
    if (!m_fileMenu || placeholders.isEmpty() || files.isEmpty())
        return;
    // The id range limits the list: the first file gets RecentFile, and files that would go past
    // LastRecentFile are left out.
    for (int i = 0; i < files.size() && i <= LastRecentFile - RecentFile; ++i) {
        const int id = RecentFile + i;
        // The number is filled in before the path, so a "%1" inside a path is not replaced.
        auto *action = new QAction(
            QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(files.at(i))), this);
        action->setData(id);
        // These actions are not in m_actions, so updateCommandUi does not reach them and the block
        // has to be applied here.
        action->setEnabled(!m_inputBlocked);
        connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
        m_fileMenu->insertAction(placeholders.first(), action);
        m_recentActions << action;
    }
}

void CMainFrame::UpdateTitle()
{
    const DocumentHost *document = m_app.document();
    setWindowTitle(document
                       ? document->Title() + QStringLiteral(" - ") + QLatin1String(kWindowTitle)
                       : QLatin1String(kWindowTitle));
}

void CMainFrame::NotifyViews(int hint, qint64 value)
{
    // Passes a hint to the views alone; unlike onWorkerNotify it involves neither the application
    // nor the workerNotified signal.
    if (m_tree)
        m_tree->OnUpdate(hint, value);
    if (m_pageController)
        m_pageController->OnUpdate(hint, value);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent *event)
{
    // Without a document there is nothing to open a file with. dropEvent tests again, since the
    // state may change while the drag is over the window.
    if (!m_inputBlocked && m_app.document() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent *event)
{
    DocumentHost *document = m_app.document();
    if (!document || m_inputBlocked)
        return;
    // One document: of several files the first one that is a local file.
    for (const QUrl &url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            document->OpenFromShell(url.toLocalFile());
            updateCommandUi();
            return;
        }
    }
}

void CMainFrame::updateCommandUi()
{
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        const CConfigApp::CommandState state = m_app.commandState(it.key());
        QAction *action = it.value();
        // Exit stays usable while input is blocked, so that a running job cannot keep the operator
        // from closing the program.
        action->setEnabled(state.enabled && (!m_inputBlocked || it.key() == Exit));
        // Has to come before setChecked, which has no effect on an action that is not checkable.
        // Neither call emits triggered, so no command runs.
        action->setCheckable(state.checkable);
        if (state.checkable)
            action->setChecked(state.checked);
    }
}

void CMainFrame::runCommand(int id)
{
    m_app.OnCommand(id);
    // Renewed right away rather than at the next idle pass, so a command that has become
    // impossible cannot be chosen again in between.
    updateCommandUi();
}

void CMainFrame::postNotify(int code, qint64 value)
{
    QMetaObject::invokeMethod(
        this, [this, code, value] { onWorkerNotify(code, value); }, Qt::QueuedConnection);
}

void CMainFrame::postCommand(int id)
{
    // Queued even when called from the frame's own thread, so the command starts only after the
    // current handler has returned.
    QMetaObject::invokeMethod(
        this, [this, id] { runCommand(id); }, Qt::QueuedConnection);
}

void CMainFrame::onWorkerNotify(int code, qint64 value)
{
    // The application comes first, so the tree and the pages ask it and the device list only after
    // it has dealt with the notification.
    m_app.OnWorkerNotify(code, value);
    if (m_tree)
        m_tree->OnUpdate(code, value);
    if (m_pageController)
        m_pageController->OnUpdate(code, value);
    emit workerNotified(code, value);
    updateCommandUi();
}

void CMainFrame::showIdleStatus()
{
    statusBar()->showMessage(idleText());
}

int CMainFrame::messageBox(const QString &text, int type)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (type & msgbox::IconMask) {
    case msgbox::IconError:
        icon = QMessageBox::Critical;
        break;
    case msgbox::IconQuestion:
        icon = QMessageBox::Question;
        break;
    case msgbox::IconWarning:
        icon = QMessageBox::Warning;
        break;
    case msgbox::IconInformation:
        icon = QMessageBox::Information;
        break;
    default:
        break;
    }
    QMessageBox box(icon, QLatin1String(kAppCaption), text, QMessageBox::NoButton, this);
    if (type & msgbox::TopMost)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // The type's button part decides which answers are offered, in which order, and which one
    // Enter gives.
    const msgbox::Layout layout = msgbox::layoutOf(type);
    std::map<QAbstractButton *, int> answers;
    for (int i = 0; i < layout.count; ++i) {
        const int answer = layout.answers[i];
        QAbstractButton *button = box.addButton(standardButtonOf(answer));
        // Remembers the answer by button, because the box reports a clicked button and not the
        // code the caller expects.
        answers[button] = answer;
        if (i == layout.defaultIndex)
            box.setDefaultButton(static_cast<QPushButton *>(button));
    }
    // Makes the box known to closeTerminating, but only while closeEvent is running; a question
    // asked at another time is not answered by a stop.
    if (m_closing)
        m_closeQuestion = &box;
    box.exec();
    const auto it = answers.find(box.clickedButton());
    if (it != answers.end())
        return it->second;
    // Closed without a button (Esc or the window's close): Cancel where the
    // box has it, else its only button.
    for (int i = 0; i < layout.count; ++i)
        if (layout.answers[i] == msgbox::AnswerCancel)
            return msgbox::AnswerCancel;
    // If no button was reported and the box offers several without Cancel, as with Yes and No, the
    // caller gets AnswerCancel, a code the box did not show. Callers should therefore test for the
    // answer they need.
    return layout.count == 1 ? layout.answers[0] : msgbox::AnswerCancel;
}

bool CMainFrame::askReload(const QString &fileName, bool *automatic)
{
    QMessageBox box(QMessageBox::Question, QLatin1String(kReloadCaption),
                    CConfigApp::reloadQuestion(fileName), QMessageBox::Yes | QMessageBox::No, this);
    auto *remember =
        new QCheckBox(QStringLiteral("Choose the given answer automatically from now on"), &box);
    box.setCheckBox(remember);
    // The check box is read whatever the answer was, so a No can be remembered as well as a Yes.
    // automatic must not be null.
    const bool yes = box.exec() == QMessageBox::Yes;
    *automatic = remember->isChecked();
    return yes;
}

void CMainFrame::showAbout()
{
    CAboutDlg about(QString(), this);
    about.Show();
}

void CMainFrame::closeFrame()
{
    close();
}

bool CMainFrame::closeTerminating()
{
    // Set before anything else, because closeEvent reads it, both in a close started here and in
    // one already waiting for its answer.
    m_terminating = true;
    // The stop comes while the close's question is up (it runs in the
    // box's event loop): it answers Yes, and that close ends the job and
    // the frame at once, as a stop without the question does.
    if (m_closeQuestion) {
        if (QAbstractButton *yes = m_closeQuestion->button(QMessageBox::Yes)) {
            // The click ends the box's exec. The waiting closeEvent goes on only after this
            // function has returned, so true here means that the close is under way, not finished.
            yes->click();
            return true;
        }
    }
    return close();
}

void CMainFrame::closeEvent(QCloseEvent *event)
{
    // Restores m_closing on both ways out, so a refused close does not leave later boxes marked as
    // close questions.
    const QScopedValueRollback closing(m_closing, true);
    // A stop that came while the question was up has answered it Yes; the
    // frame goes whatever the question's answer was.
    if (!m_app.CanCloseFrame(m_terminating) && !m_terminating) {
        // Reached only without a forced stop. CanCloseFrame runs first in either case, and
        // m_terminating is read again after it, so a stop that arrived during the question counts.
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void CMainFrame::focusPane(bool next)
{
    // Goes one widget along the Tab order, forwards or backwards, rather than to a fixed pane.
    focusNextPrevChild(next);
}
