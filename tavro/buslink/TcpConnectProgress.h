#pragma once

#include <QString>

// The TCP connect progress (`frmTcpConnect`) without its window: each tick
// looks at the socket's state and says whether to go on waiting (with the
// status text and the animation's picture) or to end, and how.
class TcpConnectProgress
{
public:
    // The socket is looked at this often.
    static constexpr int kTickMs = 500;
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

    // The text of the network error window when the remote side closed.
    static QString closedByRemoteText()
    {
        return QStringLiteral("connection closed by remote computer");
    }

private:
    int m_frame = 0;
};
