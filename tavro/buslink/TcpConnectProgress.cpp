/*
 * Turns a socket state into the connect dialog's next step. tick first asks settled whether the
 * wait is over, and only a waiting step carries a status text and a picture.
 */
#include "TcpConnectProgress.h"

#include "modWinsock.h"

TcpConnectProgress::Outcome TcpConnectProgress::settled(int winsockState)
{
    switch (winsockState) {
    case modWinsock::Connected:
        return Outcome::Connected;
    case modWinsock::Error:
        return Outcome::Failed;
    case modWinsock::Closing:
        return Outcome::Closed;
    default:
        return Outcome::Waiting;
    }
}

TcpConnectProgress::Step TcpConnectProgress::tick(int winsockState, const QString &remoteHost)
{
    Step step;
    step.outcome = settled(winsockState);
    if (step.outcome != Outcome::Waiting)
        return step;
    switch (winsockState) {
    case modWinsock::ResolvingHost:
        step.status = QStringLiteral("Searching for host ") + remoteHost;
        break;
    case modWinsock::Connecting:
        step.status = QStringLiteral("connecting...");
        break;
    default:
        break;
    }
    // Counted up before use, so the pictures run 1, 2, 3, 4, 1; a tick that ends the wait leaves
    // the frame alone.
    if (++m_frame > kPictures)
        m_frame = 1;
    step.picture = m_frame;
    return step;
}
