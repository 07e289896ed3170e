/*
 * Connects the reply objects held by TavroApp to whoever plays the roles they call. attachWindow
 * stores the window's role owners and has wire() hand every reply object its set of pointers; on
 * the first attach it also starts the flow of bus replies and serial bytes. detachWindow cuts both
 * flows again. applySettings is independent of this and copies loaded settings into the shared
 * replySettings. TavroApp is held by reference, also inside lambdas, so it must outlive this
 * object.
 */
#include "ReplyWiring.h"

#include "BusReply.h"
#include "MainSettings.h"
#include "ReplyWindowView.h"
#include "TavroApp.h"

ReplyWiring::ReplyWiring(TavroApp &app)
    : m_app(app)
    , m_regionStep(app.versionReply)
{
    // The status panel's clear timer runs while the panel asks for it.
    m_statusPanelTimer.setSingleShot(true);
    m_statusPanelTimer.setInterval(ReaderStatusPanel::ClearAfterMs);
    QObject::connect(&m_statusPanelTimer, &QTimer::timeout, &m_statusPanelTimer,
                     [&app] { app.readerStatusPanel.timerTick(); });
    // The panel's callback captures this object, so the destructor has to clear it. A timer
    // already running is not started again, so further changes do not push back the pending clear.
    app.readerStatusPanel.changed = [this] {
        if (m_app.readerStatusPanel.timerEnabled && !m_statusPanelTimer.isActive())
            m_statusPanelTimer.start();
    };
}

ReplyWiring::~ReplyWiring()
{
    // The ports outlive the reply objects.
    detachWindow();
    // Without this the panel could call into a destroyed object on its next change.
    m_app.readerStatusPanel.changed = nullptr;
}

void ReplyWiring::attachWindow(const WindowRoles &roles)
{
    // wire() passes these pointers on without checking them, so the caller must fill in every
    // role.
    Q_ASSERT(roles.view && roles.stelvane && roles.statusWindowOption && roles.status &&
             roles.config && roles.diagnostics && roles.plot);
    m_roles = roles;
    // Runs on every call, so attaching again while attached swaps the role owners. It comes before
    // the hooks below so that the first reply already finds its owners.
    wire();
    if (m_attached)
        return;
    // The hooks are made once per attachment. A second connect would feed each received block to
    // assembleAsciiFrame twice.
    m_attached = true;
    TavroApp &app = m_app;
    app.busReplyDispatcher.attach(app.connection.dc());
    // The connection's context is the port, not this object, so it would not end with this object.
    // The handle is kept for detachWindow to disconnect.
    m_asciiConnection = QObject::connect(
        &app.connection.cp(), &PlainSerialPort::bytesReceived, &app.connection.cp(),
        [&app](const QByteArray &bytes) { app.asciiReplies.assembleAsciiFrame(bytes); });
}

void ReplyWiring::detachWindow()
{
    // Makes repeated calls harmless, as when the destructor runs after an explicit detach.
    if (!m_attached)
        return;
    m_attached = false;
    QObject::disconnect(m_asciiConnection);
    m_app.busReplyDispatcher.detach();
    // window() and configurationProgram() dereference these pointers, so call them only while
    // attached() is true.
    m_roles = {};
}

void ReplyWiring::wire()
{
    TavroApp &app = m_app;
    ReaderStatusLine *statusLine = &app.views.statusLine;
    ReplyWindowView *view = m_roles.view;

    VersionReply::Services version;
    version.host = view;
    version.statusLine = statusLine;
    version.trace = &app.debugOutput;
    version.broadcaster = &app.broadcaster;
    version.rules = &app.connectionServices;
    version.windows = &app.windowRegistry;
    version.statusWindow = m_roles.statusWindowOption;
    version.hob = &app.hobConfig;
    version.regionStep = &m_regionStep;
    version.mimic = &app.mimicTable;
    version.wait = &app.sendWait;
    version.dc = &app.connection.dc();
    version.cancel = &app.cancel;
    version.devices = &app.busDevices;
    version.readerConfig = &app.readerConfiguration;
    version.uhf = &app.uhfConfiguration;
    app.versionReply.setServices(version);

    app.tagReplies.setServices({&app.views, statusLine, &app.diagnosticsAndEpc});

    ConfigReplies::Services config;
    config.config = m_roles.config;
    config.trace = &app.debugOutput;
    config.statusLine = statusLine;
    config.showErrorCode = [&app](int code) { app.busReplyDispatcher.showErrorCode({}, code); };
    config.hob = &app.hobConfig;
    config.data = &app.views;
    config.devices = &app.busDevices;
    config.readerConfig = &app.readerConfiguration;
    config.uhf = &app.uhfConfiguration;
    config.diagnosticsAndEpc = &app.diagnosticsAndEpc;
    app.configReplies.setServices(config);

    app.statusReplies.setServices(
        {m_roles.status, &app.views, statusLine, &app.readerStatusPanel, &app.diagnosticsAndEpc});
    // The values are matched by position, so their order must follow the Services declaration. The
    // view fills two places, the fourth and the sixth.
    app.readerProgramming.setServices(
        {&app.connection.dc(), &app.sendWait, &app.cancel, view, &app.readerErrorBoxes, view});

    BusReplyDispatcher::Services bus;
    bus.host = view;
    bus.statusLine = statusLine;
    bus.log = &app.autoLogSendLog;
    bus.stressTest = &app.userScheduler;
    bus.plot = m_roles.plot;
    bus.parsers = &app.replyParsers;
    bus.tags = &app.tagReplies;
    bus.version = &app.versionReply;
    bus.data = &app.views;
    bus.devices = &app.busDevices;
    bus.diagnosticsAndEpc = &app.diagnosticsAndEpc;
    app.busReplyDispatcher.setServices(bus);

    AsciiReplies::Services ascii;
    ascii.host = &app.connectionServices;
    ascii.replyHost = view;
    ascii.trace = &app.debugOutput;
    ascii.statusLine = statusLine;
    ascii.parsers = &app.replyParsers;
    ascii.version = &app.versionReply;
    ascii.data = &app.views;
    ascii.readerConfig = &app.readerConfiguration;
    app.asciiReplies.setServices(ascii);

    // Starts from the services already in place and replaces three of them, so the remaining
    // fields keep their values.
    ReaderCommands::Services commands = app.readerCommands.services();
    commands.windows = m_roles.diagnostics;
    commands.stelvane = m_roles.stelvane;
    commands.hob = &app.hobConfig;
    app.readerCommands.setServices(commands);

    app.readerErrorBoxes.setWindow(view);
}

void ReplyWiring::applySettings(const MainSettings &s)
{
    ReplySettings &r = m_app.replySettings;
    r.showTimeInMonitor = s.showTimeInMonitor;
    r.pollImmediateOnReply = s.busLink.pollImmidiateOnReply;
    r.stressInterval = s.stressInterval;
    r.showSerialNumberInVersion = s.showSerialNumberInVersion;
    r.requestRegionCode = s.requestRegioncode;
    r.showVersionTip = s.showVersionTip;
    r.showTagFunctionsAscii = s.tagOps.showTagFunctionsAscii;
    r.showAscii = s.showAscii;
    r.dataType0Like1 = s.dataType0Like1;
    r.tagLeftMessage = s.tagLeftMessage;
    r.showEpcNumbers = s.showEpcNumbers;
    r.showSuccessLines = s.dataWindowShowSuccess;
    r.showErrorLines = s.dataWindowShowError;
    r.readFailedText = s.readFailed;
    r.writeFailedText = s.writeFailed;
    r.writeSuccessText = s.writeSuccess;
    // The received frames' log line, as the log options put it in force.
    const AutoLogOptions &log = m_app.autoLog.options;
    // Tests one bit and ignores the other flags. It is worked out once from the AutoLog options,
    // not from the settings passed in, so those options must be up to date before this call, and a
    // later change needs another call.
    r.logBusReplies = (log.LogFlags & AutoLogOptions::LogReceivedFrames) != 0;
    r.rxMarker = log.RxMarker;
    r.byteDelimiter = log.ByteDelimiter;
}
