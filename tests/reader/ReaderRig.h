/*
 * Runs the reader commands without a device or a window. ReaderRig joins sender, commands and wait
 * to a bus control with no connection open; a sent frame returns through CommandReceived, is
 * stored with its time, and then onSend runs, where a test can play the reader's answer. FakeDesk
 * takes the place of the windows, keys and ASCII port: it answers questions from plain fields that
 * a test sets beforehand. Bus frames end up in sent and ASCII lines in asciiWritten, so a test of
 * both modes has to look at both.
 */
#pragma once

#include "AsciiPort.h"
#include "BusyInfoWindow.h"
#include "CancelState.h"
#include "CommandSender.h"
#include "ConfigurationProgram.h"
#include "HobConfiguration.h"
#include "KelvoComm.h"
#include "QuietDiagnosticsAndEpc.h"
#include "ReaderCommands.h"
#include "ReaderHost.h"
#include "ReaderKeys.h"
#include "ReaderState.h"
#include "ReaderStatusLine.h"
#include "ReaderWindows.h"
#include "ReplyClock.h"
#include "ReplyClockLabel.h"
#include "SendWait.h"
#include "SteppingClock.h"
#include "UhfConfigReplies.h"
#include "WaitUntil.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// The main window and the tool windows as the reader commands see them: every
// call is written into one log, in order.
class FakeDesk : public ReaderHost,
                 public ReaderWindows,
                 public BusyInfoWindow,
                 public ConfigurationProgram,
                 public HobConfiguration,
                 public UhfConfigReplies,
                 public QuietDiagnosticsAndEpc,
                 public ReaderKeys,
                 public ReaderStatusLine,
                 public ReplyClockLabel,
                 public AsciiPort
{
public:
    // Holds the actions as text, with their arguments where these matter. Queries such as
    // isShiftDown and the overrides with an empty body leave no entry, so a missing one says
    // nothing about them.
    QStringList calls;
    // Kept apart from calls, so the order between a written line and a logged call cannot be read
    // from it.
    QList<QByteArray> asciiWritten;
    QString replyTimeText;
    // Answers for the ASCII port, while connected answers for the host; a test that wants
    // everything closed has to clear both.
    bool portOpen = true;
    bool connected = true;
    ConnectionType type = ConnectionSerial;
    bool statusShown = false;
    bool noiseOpen = false;
    bool stelvane = false;
    bool configToolGoOn = false;
    bool configEnable = false;
    QSet<int> keysDown;
    // Separate from keysDown: putting a shift key into that set does not make isShiftDown true.
    bool shift = false;

    // ReaderHost
    void stopUserSchedule() override { calls << QStringLiteral("stopUserSchedule"); }
    void monitorEchoAscii(const QByteArray &line) override
    {
        calls << QStringLiteral("echo ") + QString::fromLatin1(line.toHex(' '));
    }
    void clearAsciiReplyBuffer() override { calls << QStringLiteral("clearAsciiReplyBuffer"); }
    void versionsTipHide() override { calls << QStringLiteral("versionsTipHide"); }
    void clearVersionLabel() override { calls << QStringLiteral("clearVersionLabel"); }
    void clearReaderStatus() override { calls << QStringLiteral("clearReaderStatus"); }
    bool connectionOpen() const override { return connected; }
    ConnectionType connectionType() const override { return type; }
    void usbResetProcedure() override { calls << QStringLiteral("usbResetProcedure"); }
    void showNoPortSelected() override { calls << QStringLiteral("showNoPortSelected"); }
    void showDst() override { calls << QStringLiteral("showDst"); }
    void showPort() override { calls << QStringLiteral("showPort"); }
    void setPortToolTip(const QString &text) override { calls << QStringLiteral("tip ") + text; }
    void loadKelvoSettings() override { calls << QStringLiteral("loadKelvoSettings"); }
    // The bool is written as a number, so the entries read "busyCursor 1" and "busyCursor 0".
    void setBusyCursor(bool busy) override { calls << QStringLiteral("busyCursor %1").arg(busy); }
    void suppressSounds(bool s) override { calls << QStringLiteral("suppressSounds %1").arg(s); }

    // ReaderWindows
    bool statusWindowShown() const override { return statusShown; }
    bool noiseMonitorOpen() const override { return noiseOpen; }
    void clearStatusWindowText() override { calls << QStringLiteral("clearStatusWindowText"); }
    void clearFreeChannelsLabel() override { calls << QStringLiteral("clearFreeChannelsLabel"); }
    bool stelvaneAvailable() const override { return stelvane; }
    void startStelvane() override { calls << QStringLiteral("startStelvane"); }
    bool showConfigToolMissing() override
    {
        calls << QStringLiteral("showConfigToolMissing");
        return configToolGoOn;
    }
    // The Cancel argument is dropped and leaves no trace in the log.
    void showBusyInfo(const QString &caption, const QString &status, Cancel) override
    {
        calls << QStringLiteral("busy ") + caption + QStringLiteral(" | ") + status;
    }
    void hideBusyInfo() override {}
    void requestHobConfiguration() override { calls << QStringLiteral("requestHobConfiguration"); }
    void setConcentratorFirmware(qint32) override {}
    void hobConfigReceived(const QByteArray &, int) override {}

    // UhfConfigReplies
    void setUhfConfigDevice(qint32, qint32) override {}
    bool zubConfigReceived(const QByteArray &) override { return false; }
    void showZubSettings() override {}
    void showZubPowerTable(const QByteArray &) override {}
    bool configurationEnable() const override { return configEnable; }

    // ReaderKeys
    bool isKeyDown(int key) const override { return keysDown.contains(key); }
    bool isShiftDown() const override { return shift; }

    // ReaderStatusLine
    void showAck(const QString &text, int sound) override
    {
        // The quotes make an empty text visible in the log, as in "showAck '' 1".
        calls << QStringLiteral("showAck '%1' %2").arg(text).arg(sound);
    }
    void showError(const QString &text, int sound) override
    {
        calls << QStringLiteral("showError '%1' %2").arg(text).arg(sound);
    }
    void showSuccess(const QString &text, int sound) override
    {
        calls << QStringLiteral("showSuccess '%1' %2").arg(text).arg(sound);
    }

    // ReplyClockLabel
    void setReplyTimeText(const QString &text) override
    {
        // Holds the latest text alone; the earlier ones remain in calls.
        replyTimeText = text;
        calls << QStringLiteral("uhr '%1'").arg(text);
    }

    // AsciiPort
    bool isOpen() const override { return portOpen; }
    void write(const QByteArray &line) override { asciiWritten << line; }
};

// One bus frame the control sent, as the loopback handed it back: the
// unstuffed frame without CRC and stop byte ("fd 3f 11 02"), and when.
struct SentFrame
{
    QByteArray head;
    qint64 atMs = 0;
};

// The reader command code wired as the main window wires it, on the bus
// control's loopback (nothing open), so each sent frame comes straight back
// as a command of the own control.
struct ReaderRig
{
    // The services are set in the body because they point to members of this same object. For that
    // reason, and because the lambda below keeps this, a rig has to stay where it was built.
    explicit ReaderRig(qint64 clockStep = 1)
        : clock(clockStep)
    {
        CommandSender::Services s;
        s.host = &desk;
        s.statusLine = &desk;
        s.asciiPort = &desk;
        sender.setServices(s);
        ReaderCommands::Services c;
        c.host = &desk;
        c.windows = &desk;
        c.stelvane = &desk;
        c.hob = &desk;
        c.keys = &desk;
        c.cancel = &cancel;
        c.clock = &clock;
        c.uhf = &desk;
        c.diagnosticsAndEpc = &desk;
        commands.setServices(c);
        // The wait gets the rig's clock so that timeouts pass without real waiting; left out, it
        // would run on the steady clock.
        wait.setServices({.host = &desk, .windows = &desk, .clock = &clock});
        // Shows up as the second byte of the frames, the 3f in "fd 3f 11 02".
        dc.setTxDST(0x3F);
        QObject::connect(&dc, &KelvoComm::CommandReceived, [this](int) {
            const QByteArray raw = dc.currentFrame().raw;
            // Cuts off two CRC bytes and the stop byte: the seven bytes fd 3f 11 02 96 9f fe leave
            // fd 3f 11 02. The frame is stored before onSend runs, so a test can already find it
            // in sent there.
            sent.append({raw.left(raw.size() - 3), clock.peek()});
            // Calling an empty std::function throws, and many tests set none.
            if (onSend)
                onSend();
        });
    }

    // The sent frames as hex text, one entry each.
    QStringList sentHex() const
    {
        QStringList out;
        for (const SentFrame &f : sent)
            out << QString::fromLatin1(f.head.toHex(' '));
        return out;
    }
    // Has the same order as sentHex, so entry i of both belongs to the same frame.
    QList<qint64> sendTimes() const
    {
        QList<qint64> out;
        for (const SentFrame &f : sent)
            out << f.atMs;
        return out;
    }

    // The order of the members matters: replyClock takes state, desk and clock, sender takes dc,
    // state and replyClock, commands takes sender, and wait takes sender, commands and cancel. A
    // member moved above one it needs would be built from an object that does not exist yet.
    SteppingClock clock;
    FakeDesk desk;
    CancelState cancel;
    ReaderState state;
    KelvoComm dc;
    ReplyClock replyClock{state, &desk, &clock};
    CommandSender sender{dc, state, replyClock};
    ReaderCommands commands{sender};
    SendWait wait{sender, commands, cancel};
    QList<SentFrame> sent;
    // Runs after each sent frame (inside the send).
    std::function<void()> onSend;
};
