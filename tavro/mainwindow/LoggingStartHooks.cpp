/*
 * Ties the log and the HTTP window to the main window for as long as this object lives. The
 * constructor makes its LogServices the log's host and enters the log commands in the main
 * window's table; the destructor withdraws the host and the command handler. The start steps
 * registered by addStartSteps call back into this object to name the log files, load the settings,
 * switch logging on, and open or close the HTTP window. Menu commands pass to the log in the same
 * way.
 */
#include "LoggingStartHooks.h"

#include "MainCommands.h"
#include "MainMenuBar.h"
#include "StartSteps.h"

#include "DateTimeText.h"
#include "LogClock.h"
#include "MDIForm1.h"
#include "TavroApp.h"
#include "UserPaths.h"
#include "frmHttp.h"
#include "frmLogOptions.h"

#include <QAction>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

LoggingStartHooks::LoggingStartHooks(TavroApp &app, MDIForm1 &window)
    : m_app(app)
    , m_window(window)
    , m_services(app)
{
    m_services.setMainWindow(&window);
    m_app.autoLog.setHost(&m_services);
    window.commands().setLogCommands(this);
    addFileMenuEntries();
}

LoggingStartHooks::~LoggingStartHooks()
{
    // The log and the command object keep plain pointers to this object and its m_services member,
    // so both are cleared before the members go. The files are closed last, when the log has no
    // host any more.
    m_window.commands().setLogCommands(nullptr);
    m_app.autoLog.setHost(nullptr);
    m_app.autoLog.closeFiles();
}

void LoggingStartHooks::addFileMenuEntries()
{
    // The File menu's log items belong to the main window's menu; the log
    // gives them their commands.
    CommandTable &commands = m_window.commands().commands;
    commands.add(QStringLiteral("mnuLoadLogfile"), [this] { selectLogFile(false); });
    commands.add(QStringLiteral("mnuNewLogfile"), [this] { selectLogFile(true); });
    commands.add(QStringLiteral("mnuLaunchLogfile"), [this] { launchLogFile(); });
    commands.add(QStringLiteral("mnuLogOptions"), [this] { showLogOptions(); });
    // These four commands join the table after the main window has been built, so the menus have
    // to look again at which commands exist.
    m_window.commands().refreshAvailability();
    // Launching needs the file.
    QAction *launch = m_window.commands().menus().action(QStringLiteral("mnuLaunchLogfile"));
    QMenu *file = m_window.commands().menus().menu(QStringLiteral("mnuFile"));
    // The file can appear or vanish while the program runs, so its existence is checked each time
    // the menu opens. With launch as the context object, Qt drops the connection when the action
    // is destroyed.
    if (launch && file)
        connect(file, &QMenu::aboutToShow, launch, [this, launch] {
            launch->setEnabled(QFileInfo::exists(m_app.autoLog.autoLogFile));
        });
}

void LoggingStartHooks::setLogFileNames()
{
    m_app.autoLog.initLogFileNames();
}

void LoggingStartHooks::loadAutoLogSettings()
{
    m_app.autoLog.loadLogSettings();
}

void LoggingStartHooks::applyAutoLog()
{
    // "-autolog" switches logging on at start.
    m_app.autoLog.autoLogOn = true;
    m_app.autoLog.applyAutoLog();
}

void LoggingStartHooks::showHttpWindow()
{
    // One HTTP window at a time: a repeated call does nothing until the earlier window has been
    // destroyed or httpServerOff has let go of it.
    if (m_services.httpWindow())
        return;
    const HttpSettings &http = m_app.settings.http;
    frmHttp::Setup setup;
    setup.rootFolder = userpaths::programDir();
    setup.address = http.serverAddress;
    setup.port = quint16(http.httpPort);
    setup.placeholder = http.textToReplaceInFiles;
    setup.writeLog = http.writeLog;
    // The list is put together when the window asks for it, so it follows a log file chosen after
    // the window was opened.
    setup.refusedFiles = [this] {
        return QStringList{m_app.autoLog.autoLogFile, m_app.autoLog.noiseLogFile,
                           m_app.autoLog.appPathFile(QStringLiteral("httplog.txt"))};
    };
    setup.appendToLogFile = [this](const QString &path, const QString &text) {
        m_app.autoLog.appendToLogFile(path, text);
    };
    setup.saveWriteLog = [this](bool on) {
        m_app.settings.http.writeLog = on;
        // On is stored as -1 and off as 0. The live setting changes together with the file, so the
        // two agree within this run.
        m_app.iniFile.WriteNumber(QStringLiteral("Http"), QStringLiteral("WriteLog"), on ? -1 : 0);
    };
    setup.dateTimeText = [] { return datetimetext::dateTimeText(QDateTime::currentDateTime()); };
    setup.presenter = m_app.presenter;
    setup.windows = &m_app.windows;
    auto *window = new frmHttp(std::move(setup));
    // Both the window and its MDI frame delete themselves on closing. m_services merely watches
    // the window and does not own it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow *sub = m_window.mdiArea()->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    m_services.setHttpWindow(window);
    window->restorePlacement();
    sub->show();
}

void LoggingStartHooks::httpServerOff()
{
    // The local pointer keeps the window reachable for closeFromProgram after m_services has let
    // go of it. Releasing it first also lets showHttpWindow build a new one.
    if (frmHttp *window = m_services.httpWindow()) {
        // Lines that come from now on are dropped.
        m_services.setHttpWindow(nullptr);
        window->closeFromProgram();
    }
}

void LoggingStartHooks::toggleAutoLog()
{
    m_app.autoLog.toggleAutoLog();
}

bool LoggingStartHooks::selectLogFile(bool create)
{
    return m_app.autoLog.selectLogFile(create);
}

void LoggingStartHooks::launchLogFile()
{
    m_app.linkStarter.shellExecuteChecked(m_app.autoLog.autoLogFile);
}

void LoggingStartHooks::showLogOptions()
{
    frmLogOptions dialog(m_app.autoLog.options, LogClock::system(), &m_window);
    // A cancelled dialog passes nothing on: the log takes the new options on Accepted, and the
    // application's settings are applied after that.
    if (dialog.exec() == QDialog::Accepted) {
        m_app.autoLog.applyOptions(dialog.choice().options);
        m_app.applySettings();
    }
}

void LoggingStartHooks::saveToLogFile(bool always)
{
    m_app.autoLog.saveToLogFile(always);
}

void LoggingStartHooks::addStartSteps(StartSteps &steps)
{
    // The steps capture this object, so it has to live for as long as the start sequence may run
    // them.
    steps.add(StartStep::SetLogFileNames, [this] { setLogFileNames(); });
    steps.add(StartStep::LoadAutoLogSettings, [this] { loadAutoLogSettings(); });
    steps.add(StartStep::ApplyAutoLog, [this] { applyAutoLog(); });
    steps.add(StartStep::ShowHttpWindow, [this] { showHttpWindow(); });
    steps.add(StartStep::HttpServerOff, [this] { httpServerOff(); });
}
