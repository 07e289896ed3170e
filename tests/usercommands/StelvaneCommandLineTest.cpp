/*
 * Checks the argument built for the Stelvane program and what a StelvaneRun does around the
 * program's start. The first tests compare StelvaneCommandLine's text with a table, in a newer and
 * an older form. The later ones run StelvaneRun against FakeRunHost, whose log puts the host's
 * calls in one list, so that closing the port or moving the bridge, running the program and
 * restoring are compared in order. The fake can also begin a stop in the middle of a logged step.
 */
#include "StelvaneCommandLine.h"
#include "StelvaneRun.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

StelvaneConnection serialCom3()
{
    StelvaneConnection c;
    c.open = true;
    c.type = ConnectionSerial;
    c.currentComPort = 3;
    c.settings = QStringLiteral("9600,n,8,1");
    c.txDst = 0x3F;
    c.localIP = QStringLiteral("10.0.0.7");
    return c;
}

// One connection with its settings and the text expected in each form; an empty string means that
// no argument is built.
struct ArgumentCase
{
    const char *name;
    StelvaneConnection conn;
    StelvaneSettings settings;
    QString newer;
    QString older;
};

TEST(StelvaneCommandLine, ArgumentTableBothForms)
{
    std::vector<ArgumentCase> cases;
    // The newer form puts the destination 3F before the port; the older one has neither the
    // address nor the two switches. The rate is the part of the settings before the first comma,
    // 9600.
    cases.push_back(
        {"serial", serialCom3(), {}, "/c3F@COM3 /b9600 -autostart -hidetree", "/c3 /b9600"});
    {
        StelvaneConnection c = serialCom3();
        // With routing on, the remote address goes in front of the destination, giving 05@3F; the
        // older form has no place for it and stays as in the serial case.
        c.routingEnabled = true;
        c.remoteAddress = 0x05;
        cases.push_back(
            {"routing", c, {}, "/c05@3F@COM3 /b9600 -autostart -hidetree", "/c3 /b9600"});
    }
    {
        StelvaneConnection c = serialCom3();
        // A TCP link has no baud rate in either form, although the settings text is still filled
        // in.
        c.type = ConnectionTcp;
        c.remoteHost = QStringLiteral("192.168.1.20");
        c.remotePort = 10001;
        cases.push_back(
            {"tcp", c, {}, "/c3F@192.168.1.20:10001 -autostart -hidetree", "/c192.168.1.20:10001"});
    }
    {
        StelvaneConnection c = serialCom3();
        c.type = ConnectionUsb;
        cases.push_back({"usb", c, {}, "/c3F@USBDLL -autostart -hidetree", "/c3 /b9600"});
        StelvaneSettings s;
        s.transportUSB = true;
        cases.push_back(
            {"usb shared", c, s, "/c3F@127.0.0.1:11111 -autostart -hidetree", "/c3 /b9600"});
    }
    {
        StelvaneSettings s;
        s.transportCOM = true;
        s.transportPort = 12000;
        cases.push_back({"serial shared", serialCom3(), s,
                         "/c3F@127.0.0.1:12000 -autostart -hidetree", "/c3 /b9600"});
        s.transportIP.clear();
        cases.push_back({"shared, local IP", serialCom3(), s,
                         "/c3F@10.0.0.7:12000 -autostart -hidetree", "/c3 /b9600"});
    }
    // These two types give the newer form no target, so nothing follows the @ unless transportALL
    // supplies the shared address. The older form is empty for UDP but falls back to the COM port
    // for loopback.
    for (ConnectionType t : {ConnectionUdp, ConnectionLoopback}) {
        StelvaneConnection c = serialCom3();
        c.type = t;
        cases.push_back({"udp/loopback",
                         c,
                         {},
                         "/c3F@ -autostart -hidetree",
                         t == ConnectionUdp ? QString() : QStringLiteral("/c3 /b9600")});
        StelvaneSettings all;
        all.transportALL = true;
        cases.push_back({"all", c, all, "/c3F@127.0.0.1:11111 -autostart -hidetree",
                         t == ConnectionUdp ? QString() : QStringLiteral("/c3 /b9600")});
    }
    {
        StelvaneConnection c = serialCom3();
        // A closed connection gives no argument in either form, even though its port and settings
        // are still filled in.
        c.open = false;
        cases.push_back({"closed", c, {}, QString(), QString()});
        c = serialCom3();
        // The address keeps two hex digits, 05, while the COM number is written as it is, 12.
        c.txDst = 0x05;
        c.currentComPort = 12;
        c.settings = QStringLiteral("115200,n,8,1");
        cases.push_back(
            {"two digits", c, {}, "/c05@COM12 /b115200 -autostart -hidetree", "/c12 /b115200"});
    }
    for (const ArgumentCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StelvaneCommandLine::chooseStelvaneArgument(c.settings, c.conn, true), c.newer);
        EXPECT_EQ(StelvaneCommandLine::chooseStelvaneArgument(c.settings, c.conn, false), c.older);
    }
}

TEST(StelvaneCommandLine, PathParamsAndArgumentJoinedByBlanks)
{
    StelvaneSettings s;
    // Both separators stay even with nothing to separate, so the path ends in two blanks; the run
    // lines expected further down have the same double blank after the path.
    EXPECT_EQ(StelvaneCommandLine::commandLine(QStringLiteral("/opt/t/stelvane"), s, QString()),
              QStringLiteral("/opt/t/stelvane  "));
    s.params = QStringLiteral("-x");
    EXPECT_EQ(StelvaneCommandLine::commandLine(QStringLiteral("/opt/t/stelvane"), s,
                                               QStringLiteral("/c3 /b9600")),
              QStringLiteral("/opt/t/stelvane -x /c3 /b9600"));
}

// Plays the main window for a StelvaneRun: it answers from its fields, changes them as the real
// calls would, and logs what was asked in order.
struct FakeRunHost : StelvaneRunHost
{
    QStringList log;
    bool shift = false;
    bool noticeTicked = false;
    bool pollingOpen = false;
    bool above24 = true;
    bool startOk = true;
    StelvaneConnection conn = serialCom3();
    qint32 localPort = 11111;
    bool server = false;
    int saves = 0;
    // The stop begins while the step of the log entry that starts with this
    // lets events run ("before": in the caller's wait, before the start).
    QString stopDuring;
    // Once set it stays set, so each later question to stopping() is answered with yes.
    bool stopped = false;

    // Logs first and then compares, so the step that triggers the stop is itself in the log. The
    // match is by prefix: "run" fits the whole "run 0 [...]" entry.
    void step(const QString &entry)
    {
        log << entry;
        if (!stopDuring.isEmpty() && entry.startsWith(stopDuring))
            stopped = true;
    }

    // No log entry starts with "before", so that word is tested here and makes the stop hold from
    // the first question on.
    bool stopping() const override { return stopped || stopDuring == QLatin1String("before"); }
    bool shiftHeld() override { return shift; }
    void sendBusCommand(quint8 cmd, const QByteArray &data) override
    {
        log << QStringLiteral("bus %1 %2").arg(cmd).arg(QString::fromLatin1(data.toHex()));
    }
    bool showStelvaneNotice() override
    {
        step(QStringLiteral("notice"));
        return noticeTicked;
    }
    // Saves are counted and not logged, so the expected logs say nothing of when they happen.
    void saveStelvaneSettings(const StelvaneSettings &) override { ++saves; }
    void unloadToolWindows() override { step(QStringLiteral("unload")); }
    bool pollingWindowOpen() const override { return pollingOpen; }
    // Clears the flag, so a run has to ask pollingWindowOpen() before this call to know whether to
    // show the window again. The entry is logged even if the window was not open.
    void unloadPollingWindow() override
    {
        pollingOpen = false;
        step(QStringLiteral("unload polling"));
    }
    void showPollingWindow() override { log << QStringLiteral("polling"); }
    bool fileVersionAbove24(const QString &) override { return above24; }
    void debugPrint(const QString &) override {}
    StelvaneConnection connection() const override { return conn; }
    qint32 localPortGlobal() const override { return localPort; }
    void setLocalPortGlobal(qint32 p) override { localPort = p; }
    bool serverMode() const override { return server; }
    // The entry holds the local port at the time of the call, which makes the order of setting
    // port and mode visible: "server 1 12000" needs the port to be changed first.
    void setServerMode(bool on) override
    {
        server = on;
        step(QStringLiteral("server %1 %2").arg(on).arg(localPort));
    }
    // This flips the state and takes no target, so one call too many would leave the port the
    // wrong way round; the entry shows the state reached.
    void toggleComPort() override
    {
        conn.open = !conn.open;
        step(QStringLiteral("port %1").arg(conn.open));
    }
    // As modShellWait does: what the run closed comes back once the program
    // has ended and before the windows do ("back"); nothing after a stop.
    bool shellAndWait(const QString &program, const QStringList &arguments, const QString &line,
                      qint16 show, const std::function<void()> &programEnded) override
    {
        // A stop on this entry holds before the check below, so programEnded is not called, nor is
        // it after a failed start. Whatever is put back in those cases is the run's own work after
        // this returns.
        step(QStringLiteral("run %1 [%2]").arg(show).arg(line));
        this->program = program;
        this->arguments = arguments;
        if (!startOk || stopping())
            return startOk;
        programEnded();
        if (!stopping())
            log << QStringLiteral("back");
        return true;
    }
    QString program;
    QStringList arguments;
};

// The argument gives COM3 to the program, so the port is closed before the run and opened after
// it, in both outcomes.
TEST(StelvaneRunTest, ClosedPortIsReopenedEvenWhenTheStartFails)
{
    for (bool ok : {true, false}) {
        FakeRunHost host;
        host.startOk = ok;
        host.pollingOpen = true;
        StelvaneSettings s;
        StelvaneRun run(host, s, QStringLiteral("/p/stelvane"));
        run.startStelvane();
        // The port and the bus window come back before the main window (a
        // program that did not start never hid it).
        EXPECT_EQ(host.log,
                  (QStringList{"notice", "unload", "unload polling", "port 0",
                               "run 0 [/p/stelvane  /c3F@COM3 /b9600 -autostart -hidetree]",
                               "port 1", "polling"} +
                   (ok ? QStringList{"back"} : QStringList())));
    }
}

// The serial port stays open here. The bridge goes off on 11111, on at 12000 for the program, off
// again there, and last back to its earlier state, off on 11111.
TEST(StelvaneRunTest, SharedSerialMovesTheBridgeAndRestoresIt)
{
    FakeRunHost host;
    host.above24 = false; // the older form still shares
    StelvaneSettings s;
    s.transportCOM = true;
    s.transportPort = 12000;
    s.showStartMessage = false;
    host.localPort = 11111;
    StelvaneRun run(host, s, QStringLiteral("/p/stelvane"));
    run.startStelvane();
    EXPECT_EQ(host.log, (QStringList{"unload", "unload polling", "server 0 11111", "server 1 12000",
                                     "run 0 [/p/stelvane  /c3 /b9600]", "server 0 12000",
                                     "server 0 11111", "back"}));
    EXPECT_EQ(host.localPort, 11111);
    EXPECT_FALSE(host.server);
    EXPECT_TRUE(host.conn.open);
}

// With Shift held the log has the bus command alone: no notice, no unloading and no run.
TEST(StelvaneRunTest, ShiftOnlyRequestsTheConfigurationAndTickedNoticeIsSaved)
{
    FakeRunHost host;
    host.shift = true;
    StelvaneSettings s;
    StelvaneRun(host, s, QStringLiteral("/p/stelvane")).startStelvane();
    EXPECT_EQ(host.log, QStringList{"bus 9 0241"});

    FakeRunHost quiet;
    quiet.noticeTicked = true;
    // A closed connection gives an empty argument and leaves no port to close or reopen, so the
    // command line is the path and two blanks.
    quiet.conn.open = false;
    StelvaneRun run(quiet, s, QStringLiteral("/p/stelvane"));
    run.startStelvane();
    EXPECT_FALSE(s.showStartMessage);
    EXPECT_EQ(quiet.saves, 1);
    EXPECT_EQ(run.lastCommandLine(), QStringLiteral("/p/stelvane  "));
    quiet.log.clear();
    // The run works on the caller's settings, so the tick kept by the first start suppresses the
    // notice in the second.
    run.startStelvane();
    EXPECT_FALSE(quiet.log.contains(QStringLiteral("notice")));
    EXPECT_FALSE(quiet.log.join(' ').contains(QStringLiteral("port")));
}

// A stop (a stop signal, the main window's close) that begins while a step
// of the start lets events run: nothing is started after it, no port, bridge
// or window comes back, the bridge on the program's port goes and the local
// port is the old one again. A notice the stop closed is no OK: its tick is
// not kept.
TEST(StelvaneRunTest, AStopDuringAnyStepAbandonsTheStart)
{
    const QString run =
        QStringLiteral("run 0 [/p/stelvane  /c3F@COM3 /b9600 -autostart -hidetree]");
    const QString shared =
        QStringLiteral("run 0 [/p/stelvane  /c3F@127.0.0.1:12000 -autostart -hidetree]");
    const QStringList before{"notice", "unload", "unload polling"};
    // The expected log ends with what is still undone after the stop. The saves are 0 up to the
    // notice and 1 from the first unload on, when the ticked notice has been accepted.
    struct Case
    {
        const char *stopDuring;
        bool shared;
        QStringList log;
        int saves;
    };
    const Case cases[] = {
        {"before", false, {}, 0},
        {"notice", false, {"notice"}, 0},
        {"unload", false, {"notice", "unload"}, 1},
        {"unload polling", false, before, 1},
        // The port's close: it stays closed.
        {"port 0", false, before + QStringList{"port 0"}, 1},
        // The wait for the program: it ends, and the port stays closed.
        {"run", false, before + QStringList{"port 0", run}, 1},
        // The bridge's switch: its server stays off.
        {"server 0 11111", true, before + QStringList{"server 0 11111", "server 0 12000"}, 1},
        {"server 1 12000", true,
         before + QStringList{"server 0 11111", "server 1 12000", "server 0 12000"}, 1},
        {"run", true,
         before + QStringList{"server 0 11111", "server 1 12000", shared, "server 0 12000"}, 1},
        // The port's reopening once the program has ended: the bus window
        // and the main window stay away.
        {"port 1", false, before + QStringList{"port 0", run, "port 1"}, 1},
        // The bridge's restoring: its server stays off, no window comes back.
        {"server 0 12000", true,
         before + QStringList{"server 0 11111", "server 1 12000", shared, "server 0 12000"}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.stopDuring) + (c.shared ? " (shared)" : ""));
        FakeRunHost host;
        host.stopDuring = QString::fromLatin1(c.stopDuring);
        host.noticeTicked = true;
        host.pollingOpen = true;
        // The bridge starts switched on, so its final state tells the cases apart: untouched
        // without sharing, left off with it.
        host.server = true;
        StelvaneSettings s;
        s.transportCOM = c.shared;
        s.transportPort = 12000;
        StelvaneRun(host, s, QStringLiteral("/p/stelvane")).startStelvane();
        EXPECT_EQ(host.log.join(QStringLiteral(" | ")).toStdString(),
                  c.log.join(QStringLiteral(" | ")).toStdString());
        EXPECT_EQ(host.saves, c.saves);
        EXPECT_EQ(s.showStartMessage, c.saves == 0);
        EXPECT_EQ(host.localPort, 11111);
        EXPECT_EQ(host.server, !c.shared);
        // Sharing does not touch the port. Otherwise it is open if it was not closed or was
        // reopened: a stop at "run" logs "port 0" alone and leaves it closed, one at "port 1"
        // leaves it open.
        EXPECT_EQ(host.conn.open, c.shared || !c.log.contains(QStringLiteral("port 0")) ||
                                      c.log.contains(QStringLiteral("port 1")));
    }
}

TEST(StelvaneRunTest, ProgramFolderWithBlanksStaysOnePath)
{
    FakeRunHost host;
    StelvaneSettings s;
    s.showStartMessage = false;
    // The quotes keep "a b" together as one argument and are gone from the list, while the command
    // line text still has them.
    s.params = QStringLiteral("-x \"a b\"");
    const QString path = QStringLiteral("/opt/my tools/stelvane");
    StelvaneRun run(host, s, path);
    run.startStelvane();
    // The text stays as it is built, the path unquoted.
    EXPECT_EQ(
        run.lastCommandLine(),
        QStringLiteral("/opt/my tools/stelvane -x \"a b\" /c3F@COM3 /b9600 -autostart -hidetree"));
    // The program is passed apart from its arguments, so the blank in the folder name cannot split
    // it.
    EXPECT_EQ(host.program, path);
    EXPECT_EQ(host.arguments,
              (QStringList{"-x", "a b", "/c3F@COM3", "/b9600", "-autostart", "-hidetree"}));
}

} // namespace
