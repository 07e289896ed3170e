#pragma once

#include "TcpConnectProgress.h"

#include <QDialog>
#include <QList>
#include <QPixmap>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;

// "TCP connect" while the socket connects: a status line and a small
// animation, refreshed from the socket's state every 500 ms. It closes when
// the connection stands, fails or is closed by the remote side (at once when
// told through socketChanged(), else on the next tick); "Cancel" only closes
// it (the attempt goes on in the socket).
class frmTcpConnect : public QDialog
{
    Q_OBJECT

public:
    // `winsockState` and `remoteHost` read the bus control; `tickMs` is the
    // refresh period (tests shorten it).
    frmTcpConnect(std::function<int()> winsockState, std::function<QString()> remoteHost,
                  QWidget *parent = nullptr, int tickMs = TcpConnectProgress::kTickMs);

    // How the wait ended; Waiting when the operator cancelled.
    TcpConnectProgress::Outcome outcome() const { return m_outcome; }
    QLabel *lblStatus() const { return m_lblStatus; }

    // One look at the socket (Timer1's tick).
    void timerTick();
    // The socket's state changed (connected, closed, failed): the dialog
    // ends at once when that settles the wait.
    void socketChanged();

private:
    void finish(TcpConnectProgress::Outcome outcome);

    std::function<int()> m_winsockState;
    std::function<QString()> m_remoteHost;
    TcpConnectProgress m_progress;
    TcpConnectProgress::Outcome m_outcome = TcpConnectProgress::Outcome::Waiting;
    QLabel *m_lblStatus = nullptr;
    QLabel *m_image = nullptr;
    QList<QPixmap> m_pictures;
    QPushButton *m_cmdCancel = nullptr;
    QTimer *m_timer = nullptr;
};
