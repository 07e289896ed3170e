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
// it (the attempt goes on in the socket). A connection told through
// socketChanged() ends the wait at once; the window itself stays a moment
// longer with its last picture and then closes.
class frmTcpConnect : public QDialog
{
    Q_OBJECT

public:
    // `winsockState` and `remoteHost` read the bus control; `tickMs` is the
    // refresh period (tests shorten it).
    frmTcpConnect(std::function<int()> winsockState, std::function<QString()> remoteHost,
                  QWidget *parent = nullptr, int tickMs = TcpConnectProgress::kTickMs);

    // Lets pending events run, shows the dialog application-modal and waits,
    // letting events run, until the connection stands (the window then
    // still shows and closes itself kSettledShowMs later) or the window has
    // closed (failed, closed by the remote side, cancelled). Returns
    // outcome().
    TcpConnectProgress::Outcome wait();

    // How the wait ended; Waiting when the operator cancelled before the
    // connection stood.
    TcpConnectProgress::Outcome outcome() const { return m_outcome; }
    QLabel *lblStatus() const { return m_lblStatus; }

    // One look at the socket (Timer1's tick).
    void timerTick();
    // The socket's state changed (connected, closed, failed): the dialog
    // ends at once when that settles the wait.
    void socketChanged();

signals:
    // The connection stands (told by the socket): the wait ends now, the
    // window closes kSettledShowMs later.
    void connectionStands();

protected:
    // Once the connection stands the window only finishes showing: it goes
    // at once when its owner is hidden or closed.
    bool eventFilter(QObject *watched, QEvent *event) override;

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
