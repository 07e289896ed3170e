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
    // A stop can begin wherever events run: in the caller's wait before the
    // start, in the notice, the unloads, the port's close and the bridge's
    // switch. From then on the start is abandoned: nothing is started, and
    // what was closed for it stays closed.
    if (m_host.stopping())
        return;
    if (shiftRequestsConfiguration()) {
        m_host.sendBusCommand(configurationCommand, QByteArray::fromHex("0241"));
        return;
    }
    if (m_settings.showStartMessage) {
        const bool ticked = m_host.showStelvaneNotice();
        // A stop closes the notice without its OK.
        if (m_host.stopping())
            return;
        if (ticked) {
            m_settings.showStartMessage = false;
            m_host.saveStelvaneSettings(m_settings);
        }
    }
    m_host.unloadToolWindows();
    if (m_host.stopping())
        return;
    const bool pollingWasOpen = m_host.pollingWindowOpen();
    m_host.unloadPollingWindow();
    if (m_host.stopping())
        return;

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
        if (!m_host.stopping())
            m_host.setServerMode(true);
    } else if (conn.open) {
        m_host.toggleComPort();
        portClosed = true;
    }

    // The port, the bridge and the polling window come back once the program
    // has ended and the main window is visible again, so that the reply to
    // the reopened port's version request is handled as after any opening
    // (replies are not handled while the main window is hidden); the main
    // window is activated afterwards, once the reopen's progress window has
    // gone. A failed start was reported by shellAndWait; they come back all
    // the same. During a stop only closes are sound: the
    // bridge on the program's port goes and the local port takes its old
    // value, but no port, no listener and no window comes back.
    bool restored = false;
    const auto restore = [&] {
        if (restored)
            return;
        restored = true;
        if (portClosed && !m_host.stopping())
            m_host.toggleComPort();
        if (isShared) {
            m_host.setServerMode(false);
            m_host.setLocalPortGlobal(oldLocalPort);
            if (!m_host.stopping())
                m_host.setServerMode(oldServerMode);
        }
        if (pollingWasOpen && !m_host.stopping())
            m_host.showPollingWindow();
    };
    if (!m_host.stopping())
        m_host.shellAndWait(m_stelvanePath, StelvaneCommandLine::arguments(m_settings, argument),
                            m_lastCommandLine, 0, restore);
    restore();
}
