#pragma once

#include <QString>

// The TCP connect progress (`frmTcpConnect`) without its window: each tick
// looks at the socket's state and says whether to go on waiting (with the
// status text and the animation's picture) or to end, and how. Between ticks
// the socket's own events (connected, closed, failed) end the wait at once
// through settled(), so a connection is taken as soon as it stands.
class TcpConnectProgress
{
public:
    // The socket is looked at this often.
    static constexpr int kTickMs = 500;
    // After the socket's own event settled the wait, the dialog stays this
    // long with its last picture before it ends.
    static constexpr int kSettledShowMs = 20;
    static constexpr int kPictures = 4;

    enum class Outcome {
        Waiting,   // keep the dialog open
        Connected, // close it, the connection stands
        Failed,    // close it, show the socket's error
        Closed,    // close the socket, say the remote side closed it
    };

    struct Step
    {
        Outcome outcome = Outcome::Waiting;
        QString status;  // lblStatus while waiting
        int picture = 0; // 1 … 4 while waiting
    };

    Step tick(int winsockState, const QString &remoteHost);
    // How a wait in this state ends; Waiting while the socket is still
    // resolving or connecting. Moves neither the status nor the animation.
    static Outcome settled(int winsockState);

    // The text of the network error window when the remote side closed.
    static QString closedByRemoteText()
    {
        return QStringLiteral("connection closed by remote computer");
    }

private:
    int m_frame = 0;
};
