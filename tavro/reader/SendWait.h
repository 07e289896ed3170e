#pragma once

#include "WaitUntil.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <functional>

struct CancelState;
class CommandSender;
class ReaderCommands;
struct ReaderState;
class ReaderHost;
class BusyInfoWindow;
struct TagCommand;

// Operations that need the reply before they go on. Two families: the
// waits for any reply after the caller has sent (waitForReply and its
// relatives), and sendAndWait, which sends, resends and waits for a done
// flag. All run events while they wait, so the ordinary reply handlers parse
// the reply and raise the flags; the operator's cancel and the program's
// closing end every wait at once.
//
// Waits nest (a handler running inside one may start another). Each wait
// notes which replies it has seen by ReaderState::replyActivity.messageCount
// instead of clearing a shared flag, so an inner wait cannot hide a reply
// from the outer one; sendAndWait keeps its own copy of the message it
// resends and of the accepted errors, which an inner wait replaces in the
// bus control and in ReaderState. The done flags themselves are shared: an
// inner wait of the same kind clears the outer one's.
class SendWait
{
public:
    struct Services
    {
        ReaderHost *host = nullptr;
        BusyInfoWindow *windows = nullptr; // the busy dialog
        const WaitClock *clock = nullptr;  // none: the steady clock
    };

    // The overall time of sendAndWait, the silence after which it resends,
    // and the pause before a resend after another reply.
    static constexpr qint64 OverallMs = 5000;
    static constexpr qint64 ResendAfterMs = 2000;
    static constexpr qint64 ResendPauseMs = 100;
    // "error card type": ends a tag read or write at once.
    static constexpr quint8 ErrCardType = 0x82;

    SendWait(CommandSender &sender, ReaderCommands &commands, CancelState &cancel);
    SendWait(CommandSender &sender, ReaderCommands &commands, CancelState &cancel,
             const Services &services);
    void setServices(const Services &services) { m_services = services; }

    // 0 when a bus reply came within the time, -1 on time-out or cancel.
    int waitForReply(double seconds);
    // Up to 1 s: -1 nothing came, -2 the reply's command differs, else the
    // reply's error byte.
    int waitReplyError(int command);
    // -1 nothing came, -2 command differs, -3 error differs, 0 both match;
    // -1 in either code matches any.
    int waitReplyMatch(double seconds, int command, int error);
    // Version request and wait: 0 only when the version reply came.
    int versionAndWait(double seconds);

    void setAcceptedErrors(const QList<quint8> &codes);
    bool isAcceptedError() const;

    // Sends the message prepared in the bus control and waits for the done
    // flag: resends after 2 s of silence and 100 ms after any other reply,
    // ends at once on an accepted error, gives up after 5 s.
    bool sendAndWait(bool &doneFlag);
    // Sends once; any reply other than the awaited one ends the wait.
    bool sendOnceAndWait(bool &doneFlag, double seconds);

    void sendReadBlocks(const TagCommand &command);
    void sendWriteBlocks(const TagCommand &command);
    void sendTransponderCommand(const TagCommand &command);
    void showPresentTransponderInfo(const QString &serialNumber, const QString &title);

private:
    enum class Outcome { Condition, TimedOut, Cancelled };
    qint64 now() const;
    bool cancelled() const;
    Outcome wait(const std::function<bool()> &condition, qint64 ms);
    void runTagCommand(int cmd, const QByteArray &data, bool &doneFlag);

    CommandSender &m_sender;
    ReaderCommands &m_commands;
    ReaderState &m_state;
    CancelState &m_cancel;
    Services m_services;
    SteadyWaitClock m_steady;
};
