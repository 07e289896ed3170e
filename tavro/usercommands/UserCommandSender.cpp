/*
 * Turns a button click or a typed command into a schedule or a single ASCII command. In bus mode
 * all send paths go through the scheduler; in ASCII mode just the plain one does.
 */
#include "UserCommandSender.h"

#include "mox.h"

UserCommandSender::UserCommandSender(UserCommandSenderHost &host, UserScheduler &scheduler)
    : m_host(host)
    , m_scheduler(scheduler)
{}

void UserCommandSender::shortCutSenden(const QString &command)
{
    // Loading sends the first command before it returns, so the status line is cleared ahead of
    // it.
    if (m_host.busMode())
        m_host.clearAck();
    m_scheduler.loadUserTimer(command, 0);
}

void UserCommandSender::sendWithHead(const QString &command, qint16 mode)
{
    // ASCII text is handed over whole here; its commas are not parsed as repeat counts and
    // intervals.
    if (!m_host.busMode()) {
        m_host.sendAsciiCommand(command);
        return;
    }
    m_scheduler.loadUserTimer(command, mode);
    m_host.clearAck();
}

void UserCommandSender::shortCutSendenX(const QString &command)
{
    sendWithHead(command, 1);
}

void UserCommandSender::shortCutSendenY(const QString &command)
{
    sendWithHead(command, 2);
}

void UserCommandSender::buttonClicked(const QString &caption, const QString &command)
{
    if (command.isEmpty())
        return;
    if (caption.startsWith(QLatin1Char('x')))
        shortCutSendenX(command);
    else if (caption.startsWith(QLatin1Char('y')))
        shortCutSendenY(command);
    else
        shortCutSenden(command);
    m_host.startUhr();
}

QString UserCommandSender::exampleFrame(quint8 txDst, quint8 txSrc, quint8 command)
{
    return QStringLiteral("FD") + mox::hex2(txDst) + mox::hex2(txSrc) + mox::hex2(command);
}
