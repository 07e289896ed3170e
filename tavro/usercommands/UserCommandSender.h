#pragma once

#include "UserScheduler.h"

#include <QString>

// What the buttons and the Command Builder need besides the scheduler.
class UserCommandSenderHost
{
public:
    virtual ~UserCommandSenderHost() = default;
    virtual bool busMode() const = 0;
    // mox.showAck with an empty text: clears the status line.
    virtual void clearAck() = 0;
    // mox.sendAsciiCommand (stops the schedule itself).
    virtual void sendAsciiCommand(const QString &text) = 0;
    // MDIForm1.startUhr with True.
    virtual void startUhr() = 0;
};

// The send paths of the user command buttons and the Command Builder.
class UserCommandSender
{
public:
    UserCommandSender(UserCommandSenderHost &host, UserScheduler &scheduler);

    // MDIForm1.shortCutSenden: plain mode.
    void shortCutSenden(const QString &command);
    // MDIForm1.shortCutSendenX / Y: the frame head of the current destination
    // (X) or every destination in turn (Y); in ASCII mode one command.
    void shortCutSendenX(const QString &command);
    void shortCutSendenY(const QString &command);
    // A button click: nothing for an empty command; a caption beginning with
    // a lower-case "x" or "y" picks that mode.
    void buttonClicked(const QString &caption, const QString &command);

    // The Command Builder's examples: "FD", destination, source and the
    // command code in hexadecimal ("FD3F1102").
    static QString exampleFrame(quint8 txDst, quint8 txSrc, quint8 command);

private:
    void sendWithHead(const QString &command, qint16 mode);

    UserCommandSenderHost &m_host;
    UserScheduler &m_scheduler;
};
