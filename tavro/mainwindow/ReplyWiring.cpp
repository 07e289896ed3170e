#include "ReplyWiring.h"

#include "BusReply.h"
#include "DiagnosticsWindows.h"
#include "MainSettings.h"
#include "ReaderSettingsView.h"
#include "ReplyWindowView.h"
#include "TavroApp.h"

#include <QApplication>

ReplyWiring::ReplyWiring(TavroApp &app)
    : m_app(app)
{
    app.versionReply.setServices({this, this, &app.mimicTable, &app.sendWait, &app.connection.dc(),
                                  &app.cancel, &app.busDevices, &app.readerConfiguration,
                                  &app.uhfConfiguration});
    app.tagReplies.setServices({&app.views, this, &app.laterWindows});
    app.configReplies.setServices(configServices());
    app.statusReplies.setServices(
        {this, &app.views, this, &app.readerStatusPanel, &app.laterWindows});
    app.readerProgramming.setServices(
        {&app.connection.dc(), &app.sendWait, &app.cancel, this, &app.readerErrorBoxes, this});
    app.busReplyDispatcher.setServices({this, this, &app.replyParsers, &app.tagReplies,
                                        &app.versionReply, &app.views, &app.busDevices,
                                        &app.laterWindows});
    app.asciiReplies.setServices({&app.connectionServices, this, this, &app.replyParsers,
                                  &app.versionReply, &app.views, &app.readerConfiguration});

    app.busReplyDispatcher.attach(app.connection.dc());
    m_asciiConnection = QObject::connect(
        &app.connection.cp(), &PlainSerialPort::bytesReceived, &app.connection.cp(),
        [&app](const QByteArray &bytes) { app.asciiReplies.assembleAsciiFrame(bytes); });

    // The one-shot region timer disables itself before the region step runs.
    m_regionTimer.setSingleShot(true);
    m_regionTimer.setInterval(RegionTimerMs);
    QObject::connect(&m_regionTimer, &QTimer::timeout, &m_regionTimer,
                     [&app] { app.versionReply.queryRegionCode(); });
    // The status panel's clear timer runs while the panel asks for it.
    m_statusPanelTimer.setSingleShot(true);
    m_statusPanelTimer.setInterval(ReaderStatusPanel::ClearAfterMs);
    QObject::connect(&m_statusPanelTimer, &QTimer::timeout, &m_statusPanelTimer,
                     [&app] { app.readerStatusPanel.timerTick(); });
    app.readerStatusPanel.changed = [this] {
        if (m_app.readerStatusPanel.timerEnabled && !m_statusPanelTimer.isActive())
            m_statusPanelTimer.start();
    };
}

ReplyWiring::~ReplyWiring()
{
    // The ports outlive the reply objects.
    QObject::disconnect(m_asciiConnection);
    m_app.busReplyDispatcher.detach();
    m_app.readerStatusPanel.changed = nullptr;
}

void ReplyWiring::setViews(ReaderStatusLine *statusLine, ReplyWindowView *view)
{
    m_statusLine = statusLine;
    m_view = view;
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
    r.logBusReplies = (log.LogFlags & AutoLogOptions::LogReceivedFrames) != 0;
    r.rxMarker = log.RxMarker;
    r.byteDelimiter = log.ByteDelimiter;
    m_statusWindowOption = s.showReaderStatusWindow;
    m_app.configReplies.setServices(configServices());
}

ConfigReplies::Services ReplyWiring::configServices()
{
    ConfigReplies::Services config;
    config.config = this;
    config.host = this;
    config.statusLine = this;
    config.showErrorCode = [this](int code) { m_app.busReplyDispatcher.showErrorCode({}, code); };
    config.traceOn = m_app.debugOutput.debugOutputEnabled;
    config.data = &m_app.views;
    config.devices = &m_app.busDevices;
    config.readerConfig = &m_app.readerConfiguration;
    config.uhf = &m_app.uhfConfiguration;
    config.later = &m_app.laterWindows;
    return config;
}

void ReplyWiring::readerStatusWindowOptionOff()
{
    m_statusWindowOption = false;
    m_app.settings.showReaderStatusWindow = false;
}

QString ReplyWiring::windowName(Window window)
{
    switch (window) {
    case Window::ReaderSettings:
        return QStringLiteral("frmReaderSettings");
    case Window::UhfSettings:
        return QStringLiteral("frmZubSettings");
    case Window::Spectrum:
        return QStringLiteral("frmFFT");
    case Window::ReadUhf2:
        return QStringLiteral("frmReadUHF2");
    case Window::WriteUhf2:
        return QStringLiteral("frmWriteUHF2");
    case Window::NoiseMonitor:
        return QStringLiteral("frmNoiseMonitor");
    }
    return QString();
}

void ReplyWiring::unloadWindow(Window window)
{
    m_app.windowRegistry.unload(windowName(window));
}

void ReplyWiring::applyReaderStatusWindow()
{
    if (!m_statusWindowOption)
        m_app.windowRegistry.unload(QStringLiteral("frmReaderStatus"));
}

void ReplyWiring::playSystemSound(const QString &)
{
    QApplication::beep();
}

void ReplyWiring::versionsTipHide()
{
    if (m_view)
        m_view->hideVersionTip();
}

bool ReplyWiring::mainWindowVisible() const
{
    // Headless runs have no window to hide: their replies are parsed.
    return !m_view || m_view->windowVisible();
}

void ReplyWiring::showUnexpectedData(const QString &frameHex)
{
    m_app.presenter(frameHex, QStringLiteral("unexpected data received"), MsgBox::OkOnly);
}

void ReplyWiring::logData(const QString &line)
{
    // Written when AutoLog is on; the HTTP server's data list takes it
    // either way.
    m_app.autoLog.logData(line, false);
}

void ReplyWiring::trace(const QString &line)
{
    m_app.debugOutput.debugPrint(line);
}

void ReplyWiring::showBusErrorLine(const QString &line)
{
    if (m_view)
        m_view->showBusErrorLine(line);
    else
        trace(line);
}

bool ReplyWiring::stressTestRunning() const
{
    return m_app.userScheduler.stressTest && m_app.userScheduler.running();
}

void ReplyWiring::restartUserTimer(int intervalMs)
{
    m_app.userScheduler.stressInterval = qint16(qBound(0, intervalMs, 32767));
    m_app.userScheduler.replyReceived();
}

bool ReplyWiring::stelvaneAvailable() const
{
    return m_app.stelvaneAvailable;
}

void ReplyWiring::startStelvane()
{
    if (m_stelvane.startStelvane)
        m_stelvane.startStelvane();
}

bool ReplyWiring::showConfigToolMissing()
{
    return m_stelvane.showConfigToolMissing && m_stelvane.showConfigToolMissing();
}

QString ReplyWiring::versionLabel() const
{
    return m_view ? m_view->versionLabel() : m_versionLabel;
}

void ReplyWiring::setVersionLabel(const QString &line)
{
    m_versionLabel = line;
    if (m_view)
        m_view->setVersionLabel(line);
}

void ReplyWiring::popUpVersionTip(const QString &modelName)
{
    if (m_view)
        m_view->popUpVersionTip(modelName);
}

void ReplyWiring::updateUiState()
{
    m_app.connectionServices.updateUiState();
}

void ReplyWiring::broadcast(int code)
{
    m_app.broadcaster.send(qint16(code));
}

void ReplyWiring::setStatus(const QString &text)
{
    m_statusText = text;
}

void ReplyWiring::showAck(const QString &text, int sound)
{
    setStatus(text);
    if (m_statusLine)
        m_statusLine->showAck(text, sound);
}

void ReplyWiring::showError(const QString &text, int sound)
{
    setStatus(text);
    if (m_statusLine)
        m_statusLine->showError(text, sound);
}

void ReplyWiring::showSuccess(const QString &text, int sound)
{
    setStatus(text);
    if (m_statusLine)
        m_statusLine->showSuccess(text, sound);
}

void ReplyWiring::resetCursor()
{
    m_app.connectionServices.setHourglass(false);
}

void ReplyWiring::message(const QString &title, const QString &text, bool infoImage)
{
    if (m_view)
        m_view->showMessage(title, text, infoImage);
    else
        m_app.presenter(text, title, MsgBox::OkOnly);
}

void ReplyWiring::showMessage(const QString &title, const QString &text)
{
    message(title, text, true);
}

void ReplyWiring::showPlainMessage(const QString &title, const QString &text)
{
    message(title, text, false);
}

void ReplyWiring::activateMainWindow()
{
    if (m_view)
        m_view->activateMainWindow();
}

void ReplyWiring::showBusyInfo(const QString &caption, const QString &status)
{
    if (m_view)
        m_view->showBusyInfo(caption, status);
}

void ReplyWiring::hideBusyInfo()
{
    if (m_view)
        m_view->hideBusyInfo();
}

// ---- Diagnostics windows -------------------------------------------------------

bool ReplyWiring::readerStatusWindowOption() const
{
    return m_diagnostics ? m_diagnostics->statusWindowShown() : m_statusWindowOption;
}

void ReplyWiring::showPlot(const QByteArray &data)
{
    if (m_diagnostics)
        m_diagnostics->showPlot(data);
}

void ReplyWiring::showFreeChannels(const QString &text)
{
    if (m_diagnostics)
        m_diagnostics->showFreeChannels(text);
}

bool ReplyWiring::noiseMonitorOpen() const
{
    return m_diagnostics && m_diagnostics->noiseMonitorOpen();
}

void ReplyWiring::showDiagnosticsOrvik(const LongRangeStatusRecord &record)
{
    if (m_diagnostics)
        m_diagnostics->showDiagnosticsOrvik(record);
}

void ReplyWiring::showDiagnosticsMox(const LongRangeStatusRecord &record)
{
    if (m_diagnostics)
        m_diagnostics->showDiagnosticsMox(record);
}

void ReplyWiring::showDiagnosticsJom()
{
    if (m_diagnostics)
        m_diagnostics->showDiagnosticsJom();
}

void ReplyWiring::showDiagnosticsKiv(const QByteArray &data)
{
    if (m_diagnostics)
        m_diagnostics->showDiagnosticsKiv(data);
}

void ReplyWiring::setNoiseDiagString(const QString &text)
{
    if (m_diagnostics)
        m_diagnostics->setNoiseDiagString(text);
}

void ReplyWiring::showNoiseLevel(bool)
{
    if (m_diagnostics)
        m_diagnostics->showNoiseLevel();
}

void ReplyWiring::parseZubStatus(const QByteArray &data)
{
    if (m_diagnostics)
        m_diagnostics->parseZubStatus(data);
}

StatusReplyHost::ModuleRegisters ReplyWiring::moduleRegisters(const QByteArray &data)
{
    const DiagnosticsWindows::ModuleRegisters r = DiagnosticsWindows::moduleRegisters(data);
    return {r.rfMode, r.transmitPower};
}

bool ReplyWiring::statusWindowShown() const
{
    return m_diagnostics && m_diagnostics->statusWindowShown();
}

void ReplyWiring::clearStatusWindowText()
{
    if (m_diagnostics)
        m_diagnostics->clearStatusWindowText();
}

void ReplyWiring::clearFreeChannelsLabel()
{
    if (m_diagnostics)
        m_diagnostics->clearFreeChannelsLabel();
}

// The concentrator's configuration lives in the application's hob.

void ReplyWiring::setConcentratorFirmware(qint32 firmwareVersion)
{
    m_app.hob.setFirmwareVersion(firmwareVersion);
}

void ReplyWiring::hobConfigReceived(const QByteArray &valueBytes, int position)
{
    m_app.hobConfig.hobConfigReceived(valueBytes, position);
}

void ReplyWiring::requestHobConfiguration()
{
    m_app.hobConfig.requestHobConfiguration();
}
