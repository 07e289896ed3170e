#include "CMainFrame.h"

#include "CAboutDlg.h"
#include "CConfigApp.h"
#include "StelvaneCommands.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>

using namespace stelvanecmd;

namespace {

const char kAppCaption[] = "Stelvane";
const char kWindowTitle[] = "Kelvo Stelvane";

} // namespace

CMainFrame::CMainFrame(CConfigApp &app, QWidget *parent)
    : QMainWindow(parent)
    , m_app(app)
{
    setWindowTitle(QLatin1String(kWindowTitle));
    resize(900, 640);
    buildMenus();
    statusBar()->showMessage(idleText());
    m_app.setMainFrame(this);
    updateCommandUi();
    // Idle passes: the reload offer and the commands' states.
    connect(&m_idleTimer, &QTimer::timeout, this, [this] {
        m_app.OnIdle();
        updateCommandUi();
    });
    m_idleTimer.start(IdlePassMs);
}

CMainFrame::~CMainFrame()
{
    m_app.setMainFrame(nullptr);
}

QAction *CMainFrame::makeAction(int id, const QString &text, const char *shortcut)
{
    auto *action = new QAction(text, this);
    if (shortcut)
        action->setShortcut(QKeySequence(QLatin1String(shortcut)));
    for (const Prompt &p : kPrompts) {
        if (p.id == id) {
            const QString prompt = QString::fromLatin1(p.text);
            const qsizetype newline = prompt.indexOf(QLatin1Char('\n'));
            action->setStatusTip(prompt.left(newline));
            if (newline >= 0)
                action->setToolTip(prompt.mid(newline + 1));
        }
    }
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
    m_actions.insert(id, action);
    return action;
}

void CMainFrame::buildMenus()
{
    for (const Popup &popup : kMenus) {
        QMenu *menu = menuBar()->addMenu(QString::fromLatin1(popup.title));
        for (int i = 0; i < popup.count; ++i) {
            const MenuItem &item = popup.items[i];
            if (item.id == 0)
                menu->addSeparator();
            else
                menu->addAction(makeAction(item.id, QString::fromLatin1(item.text), item.shortcut));
        }
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::updateCommandUi);
    }
    for (const Accelerator &acc : kAccelerators) {
        QAction *action = makeAction(acc.id, QString(), acc.keys);
        addAction(action);
    }
}

void CMainFrame::updateCommandUi()
{
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        const CConfigApp::CommandState state = m_app.commandState(it.key());
        QAction *action = it.value();
        action->setEnabled(state.enabled);
        action->setCheckable(state.checkable);
        if (state.checkable)
            action->setChecked(state.checked);
    }
}

void CMainFrame::runCommand(int id)
{
    m_app.OnCommand(id);
    updateCommandUi();
}

void CMainFrame::postNotify(int code, qint64 value)
{
    QMetaObject::invokeMethod(
        this, [this, code, value] { onWorkerNotify(code, value); }, Qt::QueuedConnection);
}

void CMainFrame::postCommand(int id)
{
    QMetaObject::invokeMethod(
        this, [this, id] { runCommand(id); }, Qt::QueuedConnection);
}

void CMainFrame::onWorkerNotify(int code, qint64 value)
{
    m_app.OnWorkerNotify(code, value);
    emit workerNotified(code, value);
    updateCommandUi();
}

void CMainFrame::showIdleStatus()
{
    statusBar()->showMessage(idleText());
}

int CMainFrame::messageBox(const QString &text, int)
{
    QMessageBox::information(this, QLatin1String(kAppCaption), text);
    return 1;
}

bool CMainFrame::askReload(const QString &fileName, bool *automatic)
{
    QMessageBox box(QMessageBox::Question, QLatin1String(kAppCaption),
                    CConfigApp::reloadQuestion(fileName), QMessageBox::Yes | QMessageBox::No, this);
    auto *remember =
        new QCheckBox(QStringLiteral("Choose the given answer automatically from now on"), &box);
    box.setCheckBox(remember);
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

void CMainFrame::focusPane(bool next)
{
    focusNextPrevChild(next);
}
