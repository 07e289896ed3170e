/*
 * Builds a command and reply path around a bus control supplied by the test, with recording fakes
 * in place of windows and message boxes. Commands leave through the sender, and replies come back
 * over the control's signals to the dispatcher. The parts share one ReaderState and one
 * CancelState, so a test steers them by setting members and reads the outcome from the recorded
 * calls and boxes. The control, and the ini file if one is given, must outlive the rig.
 */
#pragma once

// The reader command road and the reply side wired to the bus devices as the
// main window wires them, on a bus control the test connects (a
// pseudo-terminal through the connection handling, or TCP).

#include "BusDevices.h"
#include "BusyView.h"
#include "CHob.h"
#include "ReplyRig.h"
#include "modHob.h"

#include "CIniFile.h"
#include "KelvoComm.h"

#include <functional>

// The desk whose "reload the bus settings" reaches the connection handling.
class RigDesk : public FakeDesk
{
public:
    std::function<void()> onLoadKelvoSettings;
    void loadKelvoSettings() override
    {
        FakeDesk::loadKelvoSettings();
        // Calling an empty std::function throws, so a rig that never sets the callback just gets
        // the fake's own behaviour.
        if (onLoadKelvoSettings)
            onLoadKelvoSettings();
    }
};

struct RecordingBusy : BusyView
{
    QStringList calls;
    void showBusy(const QString &caption) override { calls << "show " + caption; }
    void setBusyStatus(const QString &text) override { calls << "status " + text; }
    void closeBusy() override { calls << "close"; }
};

struct BusRig
{
    BusRig(KelvoComm &control, CIniFile *iniFile)
        : dc(control)
        , ini(iniFile)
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
        c.ini = ini;
        commands.setServices(c);
        version.setServices({.host = &host,
                             .statusLine = &desk,
                             .rules = &host,
                             .windows = &host,
                             .statusWindow = &host,
                             .hob = &host,
                             .regionStep = &host,
                             .mimic = &mimic,
                             .dc = &dc,
                             .cancel = &cancel,
                             .devices = &devices});
        dispatcher.setServices(
            {.host = &host, .statusLine = &desk, .version = &version, .devices = &devices});
        dispatcher.attach(dc);
        BusDevices::Services d;
        d.cancel = &cancel;
        d.ini = ini;
        // Answers each box at once with the preset answer, so no test blocks on a dialog. The text
        // is kept as "title: text", and the third argument is ignored.
        d.presenter = [this](const QString &text, const QString &title, int) {
            boxes << title + ": " + text;
            return answer;
        };
        d.detectionBusy = &busy;
        d.quickSearchBusy = &busy;
        devices.setServices(d);
        // The configuration reply handling hands every configuration reply
        // on, as the main window's does.
        QObject::connect(&dc, &KelvoComm::MessageReceived, [this](int) {
            // Only an answer to command 9 with an error code below 0x20 and at least two bytes
            // goes on, for example 06 04: index 6, value 4.
            if (dc.rxCMD() != 9 || dc.rxERR() >= 0x20 || dc.rxMessageLen() < 2)
                return;
            state.lastReply.configReceived = -1;
            devices.takeBurstLength(dc.currentFrame().data);
        });
    }

    KelvoComm &dc;
    CIniFile *ini;
    RigDesk desk;
    CancelState cancel;
    ReaderState state;
    // Members are initialised in declaration order, and those below take references to earlier
    // ones, so state, replyClock, sender and commands must stay in this order.
    ReplyClock replyClock{state, &desk};
    CommandSender sender{dc, state, replyClock};
    ReaderCommands commands{sender};
    ReplySettings settings;
    MimicTable mimic;
    FakeReplyHost host;
    VersionReply version{state, settings};
    BusReplyDispatcher dispatcher{state, replyClock, settings};
    RecordingBusy busy;
    CHob hob;
    modHob hobConfig{hob, sender};
    BusDevices devices{sender, commands, hobConfig};
    QStringList boxes;
    int answer = MsgBox::Yes;
};
