/*
 * Runs the program's start, the reload of its settings and its shutdown, each as a fixed order of
 * calls. readStartSwitches() comes before load(), which tests the splash flag it sets. Inside
 * load() the settings file is chosen, LoadIniSettings() reads it, command line values then
 * overwrite what was read, and the connection is opened from the result. The two ends meet in
 * flags kept in TavroApp: queryUnload() can run while load() is still waiting, and load() checks
 * appClosing afterwards to stop. Work of other subsystems is reached through StartSteps.
 */
#include "StartSequence.h"

#include "ErrorText.h"
#include "MainWindowView.h"
#include "ProgramTitle.h"
#include "StartConnection.h"
#include "StartSteps.h"
#include "TavroApp.h"
#include "UserPaths.h"
#include "WaitUntil.h"
#include "modTcpSettings.h"
#include "utl.h"
#include "version.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The settings loader's view of the program: the connection side's sections,
// the later subsystems' loaders and the web links.
class Sections : public SettingsSections
{
public:
    // Holds references only; LoadIniSettings() builds one on its stack for a single settings load,
    // so the loader must not keep it after returning.
    Sections(StartConnection &connection, const StartSteps &steps, TavroApp &app)
        : m_connection(connection)
        , m_steps(steps)
        , m_app(app)
    {}
    void loadKelvoSettings() override { m_connection.loadKelvoSettings(); }
    void buildDstMenu() override { m_connection.buildDstMenu(); }
    modTcpSettings &tcpSettings() override { return m_connection.tcpSettings(); }
    void applyBusLinkSettings(const BusLinkSettings &s) override
    {
        m_connection.applyBusLinkSettings(s);
    }
    void resetMsgCounter() override { m_connection.resetMsgCounter(); }
    void checkBcc() override { m_connection.checkBcc(); }
    void loadKillTagSettings() override { m_steps.run(StartStep::LoadKillTagSettings); }
    void loadAutoLogSettings() override { m_steps.run(StartStep::LoadAutoLogSettings); }
    // Unlike its neighbours this does not go through a start step: the table belongs to TavroApp
    // and is loaded directly. A non-empty return is the error text; it is shown in a box and the
    // settings load carries on.
    void loadMimicTable() override
    {
        const QString error = m_app.mimicTable.load(m_app.iniFile);
        if (!error.isEmpty())
            m_app.presenter(error, QString(), MsgBox::OkOnly);
    }
    void loadStelvaneSettings() override { m_steps.run(StartStep::LoadStelvaneSettings); }
    void loadWebLinks() override { m_app.webLinks.loadWebLinks(m_app.iniFile); }

private:
    StartConnection &m_connection;
    const StartSteps &m_steps;
    TavroApp &m_app;
};

} // namespace

StartSequence::StartSequence(TavroApp &app, MainWindowView &view, StartConnection &connection,
                             const StartSteps &steps)
    : m_app(app)
    , m_view(view)
    , m_connection(connection)
    , m_steps(steps)
{}

// Flags are only raised here, so an absent switch leaves the value already in startFlags. Debug
// output is enabled before the first debugPrint() call, so that the lines reporting the switches
// come after it is on.
void StartSequence::readStartSwitches()
{
    const CommandLine &line = m_app.commandLine;
    if (line.debugOutput()) {
        m_app.debugOutput.debugOutputEnabled = true;
        m_app.debugOutput.debugPrint(QStringLiteral("debugOutputEnable = True\n"));
    }
    if (line.noLogo()) {
        m_app.startFlags.bSkipSplashScreen = true;
        m_app.debugOutput.debugPrint(QStringLiteral("bSkipSplashScreen = True\n"));
    }
    if (line.dowser()) {
        m_app.startFlags.bEnableDowserWindow = true;
        m_app.debugOutput.debugPrint(QStringLiteral("bEnableDowserWindow = True\n"));
    }
}

QString StartSequence::captionFor(const QString &text) const
{
    if (!text.isEmpty())
        return text;
    return programTitle() + u' ' + version(m_app.fileVersionText).versionString();
}

void StartSequence::setCaption(const QString &text)
{
    m_view.setWindowCaption(captionFor(text));
}

void StartSequence::load()
{
    StartFlags &flags = m_app.startFlags;
    MainSettings &settings = m_app.settings;

    if (!flags.bSkipSplashScreen) {
        // Raised before the splash is shown, because the wait near the end of load() runs until
        // this flag drops. With "-nologo" it keeps its initial false and there is nothing to wait
        // for.
        m_app.aboutBoxLoaded = true;
        m_view.showSplash();
    }
    // Any number except 0 turns the names on. This is read ahead of applyMyIniFileSwitch(), so the
    // value comes from the file that iniFile names at this point; it has to be known before
    // preparePortMenus() is called below.
    flags.useComportNames =
        m_app.iniFile.GetNumber(QStringLiteral("Options"), QStringLiteral("ComportNames"), 1) != 0;
    m_steps.run(StartStep::InitMenus);
    m_steps.run(StartStep::CreateConcentrator);
    m_steps.run(StartStep::CreateTagCaptureTable);
    m_connection.nameAuxiliaryPort();

    m_app.stelvanePath =
        QDir(userpaths::programDir()).filePath(QString::fromLatin1(StelvaneFileName));
    const QFileInfo stelvane(m_app.stelvanePath);
    // A folder with this name does not count as available.
    m_app.stelvaneAvailable = stelvane.exists() && stelvane.isFile();

    m_connection.preparePortMenus(flags.useComportNames);
    setCaption(QString());
    parseCommandLine();
    // Has to stay ahead of LoadIniSettings(): the switch only changes the file name in iniFile,
    // and settings already read from the earlier file would not be replaced.
    applyMyIniFileSwitch();
    m_view.setUsbMenuEnabled(m_connection.usbInit());
    m_connection.loadUsbSettings();
    m_view.restorePlacement();
    m_steps.run(StartStep::LoadUserCommandList);
    LoadIniSettings();
    m_steps.run(StartStep::CreateUserButtons);
    m_connection.loadConnectionType();
    // Runs after the settings and the connection type are loaded so that the command line wins.
    // With 3 as the loaded startComPort and 5 on the command line, 5 is what immidiateConnect()
    // receives further down.
    setCommSettingsFromCommandLine();
    // Both indexes are reset after the settings load and before the next step, so the actions of
    // that step already find -1.
    settings.tagOps.readSettings.serialIndex = -1;
    settings.tagOps.writeSettings.serialIndex = -1;
    m_steps.run(StartStep::ClearDialogSerialSelection);
    m_steps.run(StartStep::ShowDataWindow);
    m_steps.run(StartStep::ApplyToolbar);
    m_steps.run(StartStep::ShowToolWindows);
    m_steps.run(StartStep::UpdateUiState);
    // Set ahead of ArrangeWindows and the steps around it, as resizes act only once this is true.
    m_app.loadComplete = true;
    if (!flags.bSkipSplashScreen)
        m_view.startSplashTimer();
    m_steps.run(StartStep::ShowBigCounter);
    m_steps.run(StartStep::ArrangeWindows);
    m_steps.run(StartStep::LoadUserButtons);
    m_steps.run(StartStep::SetLogFileNames);
    m_steps.run(StartStep::ApplyMenuVisibility);
    m_view.setSoundIconVisible(settings.sound);
    m_steps.run(StartStep::ShowRouterPanel);
    m_view.showMainWindow();

    // The splash closes itself; closing the main window meanwhile ends the
    // wait too.
    waitUntil([this] { return !m_app.aboutBoxLoaded; }, -1, &m_app.cancel.cancelRequested);
    // queryUnload() may have run during the wait and closed the ports already; going on would open
    // a connection after the shutdown.
    if (m_app.readerState.appClosing)
        return;

    m_connection.immidiateConnect(settings.startComPort, settings.auxPort);
    // Closed while the connection's box was open: the shutdown has run.
    if (m_app.readerState.appClosing)
        return;
    // Windows that stay hidden are built now, so the first command has not
    // waited for them.
    m_steps.run(StartStep::BuildHiddenWindows);
    m_connection.setServerMode(m_connection.tcpSettings().winsockServer);
    if (settings.http.server)
        m_steps.run(StartStep::ShowHttpWindow);
    if (m_app.commandLine.autoLog())
        m_steps.run(StartStep::ApplyAutoLog);
}

// fftAllowed is raised by either source and not lowered here, so a missing "-fft" leaves a start
// option's choice in force.
void StartSequence::parseCommandLine()
{
    StartFlags &flags = m_app.startFlags;
    if (m_app.commandLine.fft() || flags.startOptionsFFTallowed)
        flags.fftAllowed = true;
    flags.tagCaptureMenuAllowed = true;
    flags.accessLevelSwitch = m_app.commandLine.accessLevelSwitch();
    m_app.commandLine.parseCommandLine(m_app.debugOutput, m_app.presenter);
}

void StartSequence::applyMyIniFileSwitch()
{
    if (m_app.commandLine.myIniFile())
        m_app.iniFile.setFilename(myIniFileName());
}

QString StartSequence::settingsUnreadableText(const QString &reason)
{
    return QStringLiteral("The settings file cannot be read:\r\n") + reason +
           QStringLiteral("\r\n\r\nThe program runs with its default settings and "
                          "saves no changes.");
}

QString StartSequence::myIniFileName()
{
    return userpaths::programName() + QStringLiteral(".ini");
}

// Shared by the start and by reloadIniSettings(). An unreadable file is reported but does not end
// the function: the loader still runs, and the modes and views are set from whatever settings
// result.
void StartSequence::LoadIniSettings()
{
    // A settings file that cannot be read would leave the run on defaults
    // and lose every change the operator makes: say so.
    const QString unreadable = m_app.iniFile.readError();
    if (!unreadable.isEmpty())
        m_app.presenter(settingsUnreadableText(unreadable), QString(),
                        MsgBox::OkOnly | MsgBox::Exclamation);
    Sections sections(m_connection, m_steps, m_app);
    m_app.settings.LoadIniSettings(m_app.iniFile, m_app.commandLine,
                                   m_app.startFlags.startOptionsTcpServer, sections,
                                   m_app.debugOutput);
    m_app.readerOptions.load(m_app.iniFile);
    // The mode is handed on only after the loader has filled settings; moved above that call, the
    // reader state and the connection would get the previous values.
    m_app.readerState.busMode = m_app.settings.busMode;
    m_connection.setModeFromSettings(m_app.settings.busMode, m_app.settings.bcc);
    // The views hold copies of the settings, so without this call a reload would leave them
    // showing the old values.
    m_app.applyViewSettings();
}

// Zero or an empty host means the option was not given, and the loaded value stays.
void StartSequence::setCommSettingsFromCommandLine()
{
    const CommandLine::Connection &c = m_app.commandLine.connection();
    if (c.cmdLineComPort != 0)
        m_app.settings.startComPort = c.cmdLineComPort;
    // Only the rate can be chosen; the rest of the line is fixed, so 19200 becomes "19200,n,8,1".
    // If the connection refuses it, a box appears and the function returns: the COM port above is
    // already taken over, while connection type, host, TCP port and destination keep their loaded
    // values.
    if (c.cmdLineBaudRate != 0 &&
        !m_connection.setSettings(QStringLiteral("%1,n,8,1").arg(c.cmdLineBaudRate))) {
        m_app.presenter(CommandLine::errorBoxText(errortext::InvalidPropertyValue,
                                                  QStringLiteral("setCommSettingsFromCommandLine")),
                        QString(), MsgBox::OkOnly);
        return;
    }
    if (c.cmdLineConnectionType != 0)
        m_connection.setConnectionType(c.cmdLineConnectionType);
    modTcpSettings &tcp = m_connection.tcpSettings();
    if (!c.cmdLineHost.isEmpty())
        tcp.winsockRemoteHost = c.cmdLineHost;
    if (c.cmdLineTcpPort != 0)
        tcp.winsockRemotePort = c.cmdLineTcpPort;
    if (c.cmdLineDestination != 0)
        m_connection.setDestination(c.cmdLineDestination);
}

// setCommSettingsFromCommandLine() is not called again here. The reloaded winsockServer value
// reaches the connection through the setServerMode() call at the end.
void StartSequence::reloadIniSettings()
{
    LoadIniSettings();
    m_steps.run(StartStep::ReloadToolbarChoices);
    m_app.presenter(QStringLiteral("IniSettings reloaded"), QString(), MsgBox::OkOnly);
    m_connection.setServerMode(m_connection.tcpSettings().winsockServer);
}

void StartSequence::editIniFile()
{
    m_app.linkStarter.shellExecuteChecked(m_app.iniFile.resolvedPath());
}

void StartSequence::queryUnload()
{
    // The flags come before any teardown because load() may still be on the call stack:
    // cancelRequested ends its wait for the splash, and appClosing makes it return instead of
    // connecting or building windows.
    m_app.cancel.cancelRequested = true;
    m_app.readerState.appClosing = true;
    m_app.readerState.flags.timeoutElapsed = true;
    m_connection.stopMsgCountTimer();
    // What the program keeps is written first: the main window's placement
    // (with those of the windows inside it) and the user command list.
    // Neither changes while the rest goes, so a stop cut off later (a forced
    // end, a crash in a window's teardown) still leaves them written.
    m_view.savePlacement();
    m_steps.run(StartStep::SaveUserCommandList);
    // Then the tool windows, each writing what its close writes as the first
    // part of its unload, and the ports.
    m_steps.run(StartStep::UnloadHobSettings);
    // Cleared before the step runs, since step actions read the settings at the time they are
    // called and would otherwise still find the server switched on.
    m_app.settings.http.server = false;
    m_steps.run(StartStep::HttpServerOff);
    m_steps.run(StartStep::UnloadToolWindows);
    // Ports go last, so they are not closed until the tool windows' unload actions have run.
    m_connection.closeAllPorts();
}
