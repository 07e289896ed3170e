#include "ReplyWiring.h"

#include "BusReply.h"
#include "DiagnosticsWindows.h"
#include "MainSettings.h"
#include "ReaderSettingsView.h"
#include "ReplyWindowView.h"
#include "TavroApp.h"
#include "modMessages.h"

ReplyWiring::ReplyWiring(TavroApp &app)
    : m_app(app)
{
    app.versionReply.setServices(
        {this, this, &app.mimicTable, &app.sendWait, &app.connection.dc(), &app.cancel});
    app.tagReplies.setServices({this, this});
    ConfigReplies::Services config;
    config.config = this;
    config.host = this;
    config.statusLine = this;
    config.showErrorCode = [&app](int code) { app.busReplyDispatcher.showErrorCode({}, code); };
    app.configReplies.setServices(config);
    app.statusReplies.setServices({this, this, this, &app.readerStatusPanel});
    app.readerProgramming.setServices(
        {&app.connection.dc(), &app.sendWait, &app.cancel, this, &app.readerErrorBoxes, this});
    app.busReplyDispatcher.setServices(
        {this, this, &app.replyParsers, &app.tagReplies, &app.versionReply});
    app.asciiReplies.setServices(
        {&app.connectionServices, this, this, &app.replyParsers, &app.versionReply});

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
    ConfigReplies::Services config;
    config.config = this;
    config.host = this;
    config.statusLine = this;
    config.showErrorCode = [this](int code) { m_app.busReplyDispatcher.showErrorCode({}, code); };
    config.traceOn = m_app.debugOutput.debugOutputEnabled;
    m_app.configReplies.setServices(config);
}

void ReplyWiring::readerStatusWindowOptionOff()
{
    m_statusWindowOption = false;
    m_app.settings.showReaderStatusWindow = false;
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

void ReplyWiring::keepDataLine(const QString &line)
{
    m_dataLines << line;
    if (m_dataLines.size() > MaxDataLines)
        m_dataLines.removeFirst();
}

void ReplyWiring::dataToList(const QString &line)
{
    keepDataLine(line);
    m_app.views.serialOutput.dataToList(line);
}

void ReplyWiring::dataAddItem(const QString &line)
{
    keepDataLine(line);
    m_app.views.data.addItem(line, 0);
}

void ReplyWiring::showSerialNumber(int tagType, const QString &serialHex, const QString &suffix)
{
    keepDataLine(serialHex + suffix);
    m_app.views.serialOutput.showSerialNumber(tagType, serialHex, suffix);
}

// The devices on the bus: detection, quick detection and polling hear the
// version replies while they run.
bool ReplyWiring::busPollingRunning() const
{
    return m_app.busDevices.busPollingRunning();
}

void ReplyWiring::retriggerPolling()
{
    m_app.busDevices.retriggerPolling();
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

bool ReplyWiring::pollingRunActive() const
{
    return m_app.busDevices.pollingRunActive();
}

bool ReplyWiring::quickSearchActive() const
{
    return m_app.busDevices.quickSearchActive();
}

void ReplyWiring::pollingShowVersion(qint32 deviceType, qint32 deviceSubType,
                                     const QString &serialHex, const QString &serialDec5,
                                     const QString &line)
{
    m_app.busDevices.pollingShowVersion(deviceType, deviceSubType, serialHex, serialDec5, line);
}

void ReplyWiring::quickSearchAddDevice(qint32 deviceType, qint32 deviceSubType, int source,
                                       const QString &line)
{
    m_app.busDevices.quickSearchAddDevice(deviceType, deviceSubType, source, line);
}

void ReplyWiring::setMaxPendingMessages(int count)
{
    // The burst length the concentrator allows, for the message numbering.
    m_app.busDevices.takeBurstLength(
        QByteArray{char(modMessages::BurstLengthIndex), char(quint8(count))});
}

int ReplyWiring::uidPrefixToFamily(const QString &serial) const
{
    return SerialNumberOutput::uidPrefixToFamily(serial);
}

void ReplyWiring::playEventSound(int event)
{
    m_app.views.sounds.playEventSound(event);
}

void ReplyWiring::addSerialNumber(const QString &serialHex, int tagType)
{
    // The same list the tag dialogs offer.
    m_app.addSerialNumber(serialHex, tagType);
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

// The reader configuration: the register and the settings window's state
// live in the application's readerConfiguration.

bool ReplyWiring::configSnrOption() const
{
    return m_app.readerConfiguration.configurationRegister().bit(2, 0);
}

void ReplyWiring::showReaderSettingsWindow()
{
    if (ReaderSettingsView *view = m_app.readerConfiguration.view())
        view->showAndRaise();
}

void ReplyWiring::readerSettingsShowFilter(bool markModified)
{
    m_app.readerConfiguration.anzeigeFilter(markModified);
}

void ReplyWiring::readerSettingsMakeInvalid()
{
    m_app.readerConfiguration.makeInvalid();
}

void ReplyWiring::showReaderConfigFromBytes(const QByteArray &data)
{
    m_app.readerConfiguration.showFromBytes(data);
}

void ReplyWiring::showReaderConfigFromHexText(const QString &text)
{
    m_app.readerConfiguration.showFromHexText(text);
}

void ReplyWiring::unloadReaderSettings()
{
    m_app.readerConfiguration.unloadWindow();
}

void ReplyWiring::unloadWindow(Window window)
{
    switch (window) {
    case Window::ReaderSettings:
        m_app.readerConfiguration.unloadWindow();
        break;
    case Window::UhfSettings:
        m_app.uhfConfiguration.unloadView();
        break;
    case Window::NoiseMonitor:
        if (m_diagnostics)
            m_diagnostics->showNoiseMonitor(false);
        break;
    case Window::Spectrum:
    case Window::ReadUhf2:
    case Window::WriteUhf2:
        // The program has none of these windows yet.
        break;
    }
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

// The UHF reader family's register image lives in the application's
// uhfConfiguration.

void ReplyWiring::setUhfConfigDevice(qint32 deviceType, qint32 firmwareVersion)
{
    m_app.uhfConfiguration.setUhfConfigDevice(deviceType, firmwareVersion);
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

bool ReplyWiring::zubConfigReceived(const QByteArray &data)
{
    return m_app.uhfConfiguration.zubConfigReceived(data);
}

void ReplyWiring::showZubSettings()
{
    m_app.uhfConfiguration.showZubSettings();
}

bool ReplyWiring::configurationEnable() const
{
    return m_app.uhfConfiguration.configurationEnable();
}
