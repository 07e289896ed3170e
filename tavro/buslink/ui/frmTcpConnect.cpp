#include "frmTcpConnect.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kPictureSize = 32;

// The animation's pictures: a ring of dots with one lit, turning on.
QPixmap picture(int lit)
{
    QPixmap pixmap(kPictureSize, kPictureSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QPoint centres[TcpConnectProgress::kPictures] = {{16, 6}, {26, 16}, {16, 26}, {6, 16}};
    for (int i = 0; i < TcpConnectProgress::kPictures; ++i) {
        p.setBrush(i + 1 == lit ? QColor(Qt::blue) : QColor(Qt::lightGray));
        p.setPen(Qt::NoPen);
        p.drawEllipse(centres[i], 4, 4);
    }
    return pixmap;
}

} // namespace

frmTcpConnect::frmTcpConnect(std::function<int()> winsockState, std::function<QString()> remoteHost,
                             QWidget *parent, int tickMs)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_winsockState(std::move(winsockState))
    , m_remoteHost(std::move(remoteHost))
{
    setObjectName(QStringLiteral("frmTcpConnect"));
    setWindowTitle(QStringLiteral("TCP connect"));
    for (int i = 1; i <= TcpConnectProgress::kPictures; ++i)
        m_pictures.append(picture(i));
    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("Image1"));
    m_image->setPixmap(m_pictures.first());
    m_lblStatus = new QLabel(QStringLiteral("searching..."), this);
    m_lblStatus->setObjectName(QStringLiteral("lblStatus"));
    m_lblStatus->setAlignment(Qt::AlignCenter);
    m_lblStatus->setMinimumWidth(240);
    m_cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *top = new QHBoxLayout;
    top->addWidget(m_image);
    top->addWidget(m_lblStatus, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdCancel);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Esc answers Cancel too (QDialog's reject).
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(tickMs);
    connect(m_timer, &QTimer::timeout, this, &frmTcpConnect::timerTick);
    m_timer->start();
    if (parent)
        parent->installEventFilter(this);
}

bool frmTcpConnect::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Hide && isVisible() &&
        m_outcome == TcpConnectProgress::Outcome::Connected)
        accept();
    return QDialog::eventFilter(watched, event);
}

TcpConnectProgress::Outcome frmTcpConnect::wait()
{
    const QPointer<frmTcpConnect> self(this);
    // Pending events run first, so a connection that already stands (on
    // this machine it does at once) is taken before the window paints.
    QCoreApplication::processEvents();
    if (!self)
        return TcpConnectProgress::Outcome::Waiting;
    setWindowModality(Qt::ApplicationModal);
    show();
    // A state that settled before the window came up is taken at its start.
    socketChanged();
    if (m_outcome == TcpConnectProgress::Outcome::Connected)
        return m_outcome;
    QEventLoop loop;
    connect(this, &frmTcpConnect::connectionStands, &loop, &QEventLoop::quit);
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::DialogExec);
    return self ? m_outcome : TcpConnectProgress::Outcome::Waiting;
}

void frmTcpConnect::timerTick()
{
    const TcpConnectProgress::Step step =
        m_progress.tick(m_winsockState(), m_remoteHost ? m_remoteHost() : QString());
    if (step.outcome != TcpConnectProgress::Outcome::Waiting) {
        finish(step.outcome);
        return;
    }
    m_lblStatus->setText(step.status);
    m_image->setPixmap(m_pictures[step.picture - 1]);
}

void frmTcpConnect::socketChanged()
{
    // Only while the dialog waits (not after it ended or was cancelled).
    if (!isVisible() || m_outcome != TcpConnectProgress::Outcome::Waiting)
        return;
    const TcpConnectProgress::Outcome settled = TcpConnectProgress::settled(m_winsockState());
    if (settled == TcpConnectProgress::Outcome::Waiting)
        return;
    m_timer->stop();
    if (settled == TcpConnectProgress::Outcome::Connected) {
        // The connection is taken now; what becomes of it from here on is
        // the open connection's business. Only the window ends a moment
        // later rather than merely flashing up.
        m_outcome = settled;
        QTimer::singleShot(TcpConnectProgress::kSettledShowMs, this, [this] {
            if (isVisible())
                accept();
        });
        emit connectionStands();
        return;
    }
    // A failure is shown once the window has closed, a moment later.
    QTimer::singleShot(TcpConnectProgress::kSettledShowMs, this, [this] {
        if (!isVisible() || m_outcome != TcpConnectProgress::Outcome::Waiting)
            return;
        const TcpConnectProgress::Outcome outcome = TcpConnectProgress::settled(m_winsockState());
        if (outcome == TcpConnectProgress::Outcome::Waiting)
            m_timer->start();
        else
            finish(outcome);
    });
}

void frmTcpConnect::finish(TcpConnectProgress::Outcome outcome)
{
    m_timer->stop();
    m_outcome = outcome;
    accept();
}
