#include "TcpConnectProgress.h"

#include "modWinsock.h"

TcpConnectProgress::Step TcpConnectProgress::tick(int winsockState, const QString &remoteHost)
{
    Step step;
    switch (winsockState) {
    case modWinsock::Connected:
        step.outcome = Outcome::Connected;
        return step;
    case modWinsock::Error:
        step.outcome = Outcome::Failed;
        return step;
    case modWinsock::Closing:
        step.outcome = Outcome::Closed;
        return step;
    case modWinsock::ResolvingHost:
        step.status = QStringLiteral("Searching for host ") + remoteHost;
        break;
    case modWinsock::Connecting:
        step.status = QStringLiteral("connecting...");
        break;
    default:
        break;
    }
    if (++m_frame > kPictures)
        m_frame = 1;
    step.picture = m_frame;
    return step;
}
