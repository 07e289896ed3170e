#include "StelvaneRun.h"

StelvaneRun::StelvaneRun(StelvaneRunHost &host, StelvaneSettings &settings, QString stelvanePath)
    : m_host(host)
    , m_settings(settings)
    , m_stelvanePath(std::move(stelvanePath))
{}

bool StelvaneRun::shiftRequestsConfiguration()
{
    // The first reading can still carry a press from before; the second
    // decides.
    m_host.shiftHeld();
    return m_host.shiftHeld();
}

void StelvaneRun::startStelvane()
{
    if (shiftRequestsConfiguration()) {
        m_host.sendBusCommand(configurationCommand, QByteArray::fromHex("0241"));
        return;
    }
    if (m_settings.showStartMessage && m_host.showStelvaneNotice()) {
        m_settings.showStartMessage = false;
        m_host.saveStelvaneSettings(m_settings);
    }
    m_host.unloadToolWindows();
    const bool pollingWasOpen = m_host.pollingWindowOpen();
    m_host.unloadPollingWindow();

    const bool newForm = m_host.fileVersionAbove24(m_stelvanePath);
    const StelvaneConnection conn = m_host.connection();
    const QString argument = StelvaneCommandLine::chooseStelvaneArgument(m_settings, conn, newForm);
    m_lastCommandLine = StelvaneCommandLine::commandLine(m_stelvanePath, m_settings, argument);
    m_host.debugPrint(m_lastCommandLine);

    const bool isShared = StelvaneCommandLine::shared(m_settings, conn);
    bool portClosed = false;
    qint32 oldLocalPort = 0;
    bool oldServerMode = false;
    if (isShared) {
        oldLocalPort = m_host.localPortGlobal();
        oldServerMode = m_host.serverMode();
        m_host.setServerMode(false);
        m_host.setLocalPortGlobal(m_settings.transportPort);
        m_host.setServerMode(true);
    } else if (conn.open) {
        m_host.toggleComPort();
        portClosed = true;
    }

    // A failed start was reported by shellAndWait; the port and the bridge
    // come back all the same.
    m_host.shellAndWait(m_stelvanePath, StelvaneCommandLine::arguments(m_settings, argument),
                        m_lastCommandLine, 0);

    if (portClosed)
        m_host.toggleComPort();
    if (isShared) {
        m_host.setServerMode(false);
        m_host.setLocalPortGlobal(oldLocalPort);
        m_host.setServerMode(oldServerMode);
    }
    if (pollingWasOpen)
        m_host.showPollingWindow();
}
