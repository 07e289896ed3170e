// The TCP connect dialog's logic: recent hosts and ports, the Connect rule,
// the ignored high ports, and the progress of the connect wait.

#include "TcpLoginChoice.h"
#include "CIniFile.h"
#include "TcpConnectProgress.h"
#include "TestSupport.h"
#include "modTcpSettings.h"
#include "modWinsock.h"

#include <gtest/gtest.h>

namespace {

struct LoginRig
{
    LoginRig()
        : ini(testsupport::freshDir(QStringLiteral("tcplogin")) + QStringLiteral("/tavro.ini"))
    {}

    // One use of the dialog: load, type, Connect.
    ConnectionType connect(const QString &host, const QString &port)
    {
        // A new dialog object for each use, so the recent hosts and ports carry over through the
        // ini alone.
        TcpLoginChoice choice;
        choice.load(ini, settings);
        choice.hostText = host;
        choice.portText = port;
        // Starts at loopback, so the type returned is one that confirm has set.
        ConnectionType type = ConnectionLoopback;
        choice.confirm(ini, settings, type);
        return type;
    }
    QStringList stored(const QString &key) const
    {
        QStringList out;
        // Reads two slots more than the ten that are kept, so an eleventh entry would show up in
        // the result.
        for (int n = 1; n <= 12; ++n)
            out << ini.GetString("Winsock", key + QString::number(n), QString());
        // Cuts the empty slots at the end only; a gap between entries stays visible as an empty
        // string.
        while (!out.isEmpty() && out.last().isEmpty())
            out.removeLast();
        return out;
    }

    // Both members last as long as the rig, so several connects in a row build on each other's
    // history and settings.
    CIniFile ini;
    modTcpSettings settings;
};

TEST(TcpLoginChoiceTest, AnEmptySectionOpensWithThePortOnlyAndConnectNeedsBoth)
{
    LoginRig rig;
    TcpLoginChoice choice;
    choice.load(rig.ini, rig.settings);
    EXPECT_TRUE(choice.hostText.isEmpty());
    EXPECT_EQ(choice.portText, QStringLiteral("2101"));
    EXPECT_EQ(choice.hosts.rowCount(), 0);
    EXPECT_EQ(choice.ports.rowCount(), 0);
    EXPECT_FALSE(choice.connectEnabled());
    // The port is already filled in, so typing a host is enough to enable Connect.
    choice.hostText = QStringLiteral("reader");
    EXPECT_TRUE(choice.connectEnabled());
    choice.portText.clear();
    EXPECT_FALSE(choice.connectEnabled());
}

TEST(TcpLoginChoiceTest, RecentHostsKeepTheTenLatestMostRecentFirst)
{
    LoginRig rig;
    // Eleven hosts for ten places: host1 drops out, and host11 to host2 remain.
    for (int i = 1; i <= 11; ++i)
        rig.connect(QStringLiteral("host%1").arg(i), QStringLiteral("2101"));
    QStringList expected;
    for (int i = 11; i >= 2; --i)
        expected << QStringLiteral("host%1").arg(i);
    EXPECT_EQ(rig.stored("RemoteHost"), expected);
    // The same port was used eleven times and is stored once.
    EXPECT_EQ(rig.stored("RemotePort"), QStringList({"2101"}));

    // A known host moves to the top without a duplicate; another case is
    // another host.
    rig.connect(QStringLiteral("host5"), QStringLiteral("2101"));
    // After host5 has moved up, HOST6 counts as new and takes the top place. The list is full, so
    // host2 falls off the end, while host6 keeps its own entry.
    rig.connect(QStringLiteral("HOST6"), QStringLiteral("2101"));
    const QStringList hosts = rig.stored("RemoteHost");
    ASSERT_EQ(hosts.size(), 10);
    EXPECT_EQ(hosts.mid(0, 4), QStringList({"HOST6", "host5", "host11", "host10"}));
    EXPECT_EQ(hosts.count(QStringLiteral("host5")), 1);
    EXPECT_TRUE(hosts.contains(QStringLiteral("host6")));

    TcpLoginChoice choice;
    choice.load(rig.ini, rig.settings);
    EXPECT_EQ(choice.hosts.stringList(), hosts);
    // The dialog opens with the most recent host already entered.
    EXPECT_EQ(choice.hostText, QStringLiteral("HOST6"));
}

TEST(TcpLoginChoiceTest, PortsFrom32768AreIgnoredButRemembered)
{
    LoginRig rig;
    EXPECT_EQ(rig.connect(QStringLiteral("10.0.0.5"), QStringLiteral("4001")), ConnectionTcp);
    EXPECT_EQ(rig.settings.winsockRemoteHost, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(rig.settings.winsockRemotePort, 4001);
    rig.connect(QStringLiteral("10.0.0.5"), QStringLiteral("40000"));
    // 40000 is not taken over, so the settings keep 4001 from the connect before, yet the number
    // goes to the top of the recent ports.
    EXPECT_EQ(rig.settings.winsockRemotePort, 4001);
    EXPECT_EQ(rig.stored("RemotePort"), QStringList({"40000", "4001"}));
    rig.connect(QStringLiteral("10.0.0.5"), QStringLiteral("32767"));
    // The highest port that is still accepted.
    EXPECT_EQ(rig.settings.winsockRemotePort, 32767);
}

TEST(TcpLoginChoiceTest, UdpIsConnectionTypeThree)
{
    LoginRig rig;
    TcpLoginChoice choice;
    choice.load(rig.ini, rig.settings);
    choice.hostText = QStringLiteral("h");
    choice.udp = true;
    // Starts as TCP, so the check below proves that confirm changed it. The port text is the one
    // filled in by load.
    ConnectionType type = ConnectionTcp;
    choice.confirm(rig.ini, rig.settings, type);
    EXPECT_EQ(type, ConnectionUdp);
}

TEST(TcpConnectProgressTest, EachStateEndsTheWaitOrSetsTheStatus)
{
    // One object for the whole table, as it carries the picture number from tick to tick. The
    // picture column therefore depends on the order of the cases.
    TcpConnectProgress progress;
    using O = TcpConnectProgress::Outcome;
    struct Case
    {
        int state;
        O outcome;
        const char *status;
        int picture;
    };
    // The animation goes on through every waiting state, 1 to 4 and round.
    const Case cases[] = {
        {modWinsock::ResolvingHost, O::Waiting, "Searching for host reader.local", 1},
        {modWinsock::HostResolved, O::Waiting, "", 2},
        {modWinsock::Connecting, O::Waiting, "connecting...", 3},
        {modWinsock::ConnectionPending, O::Waiting, "", 4},
        {modWinsock::Open, O::Waiting, "", 1},
        {modWinsock::Connected, O::Connected, "", 0},
        {modWinsock::Error, O::Failed, "", 0},
        {modWinsock::Closing, O::Closed, "", 0},
    };
    // The five waiting states give pictures 1, 2, 3, 4 and then 1 again; the three that end the
    // wait give 0. An empty status means the state brings no text of its own, and the host name
    // appears while it is being looked up.
    for (const Case &c : cases) {
        const auto step = progress.tick(c.state, QStringLiteral("reader.local"));
        EXPECT_EQ(step.outcome, c.outcome) << c.state;
        EXPECT_EQ(step.status, QString::fromLatin1(c.status)) << c.state;
        EXPECT_EQ(step.picture, c.picture) << c.state;
    }
}

TEST(TcpConnectProgressTest, ASocketEventSettlesOnlyAConnectedFailedOrClosedSocket)
{
    using O = TcpConnectProgress::Outcome;
    // settled is called without an object, so a socket event can end the wait but cannot move the
    // animation on.
    EXPECT_EQ(TcpConnectProgress::settled(modWinsock::Connected), O::Connected);
    EXPECT_EQ(TcpConnectProgress::settled(modWinsock::Error), O::Failed);
    EXPECT_EQ(TcpConnectProgress::settled(modWinsock::Closing), O::Closed);
    // Open does not count as connected: like the two earlier states, it leaves the wait running.
    for (int state : {modWinsock::ResolvingHost, modWinsock::Connecting, modWinsock::Open})
        EXPECT_EQ(TcpConnectProgress::settled(state), O::Waiting) << state;
}

} // namespace
