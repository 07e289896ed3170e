// Reading adapter answers, and the discovery against fake adapters on
// loopback (nothing leaves 127.0.0.0/8).

#include "CDeviceInfo.h"
#include "CNetworkSearch.h"
#include "DiscoveryReply.h"
#include "FakeDiscoveryAdapter.h"
#include "ThreadEventWait.h"

#include <gtest/gtest.h>

#include <QMap>

#include <poll.h>

#include <memory>
#include <vector>

using namespace discovery;

namespace {

QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray b;
    for (int v : list)
        b.append(char(v));
    return b;
}

QByteArray lantronixAnswer()
{
    // 20 bytes: answer code, two unused, version 6.02, model XP1, MAC last.
    return bytes({0,    0, 0, 0xF7, 0,    0,    0x02, 0x06, 0x58, 0x31,
                  0x24, 0, 0, 0,    0x00, 0x20, 0x4A, 0x11, 0x22, 0x33});
}

QByteArray digiAnswer(bool withC = true)
{
    QByteArray b("DIGI");
    b += bytes({0, 2, 0x34, 0x12});                         // value 0x1234
    b += bytes({1, 6, 0x00, 0x40, 0x9D, 0xAA, 0xBB, 0xCC}); // MAC
    b += bytes({4, 4}) + "port";
    b += bytes({8, 7}) + "Connect";
    if (withC)
        b += bytes({13, 3}) + "One";
    b += bytes({99, 2, 0, 0}); // unknown item skipped
    return b;
}

Adapter parse(const QByteArray &b)
{
    return ParseReply(reinterpret_cast<const quint8 *>(b.constData()), std::size_t(b.size()));
}

// The fake adapters on loopback, and the search's quiet waits decided by
// what they did rather than by real time: a wait first lets every query the
// search sent reach its adapter and be answered, then takes an answer that is
// on its way (blocking until it arrives) and is quiet when none is.
struct LoopbackAdapters
{
    std::vector<kelvosim::FakeDiscoveryAdapter *> adapters;
    testsupport::ThreadEventWait events;
    const CNetworkSearch *search = nullptr;
    int datagramsBefore = 0, answersBefore = 0, read = 0;

    explicit LoopbackAdapters(std::vector<kelvosim::FakeDiscoveryAdapter *> list)
        : adapters(std::move(list))
    {
        for (auto *a : adapters)
            a->setObserver([this] { events.changed("adapter handled a datagram"); });
    }
    ~LoopbackAdapters()
    {
        for (auto *a : adapters)
            a->setObserver({});
    }
    int datagrams() const
    {
        int n = 0;
        for (auto *a : adapters)
            n += a->datagrams();
        return n;
    }
    int answers() const
    {
        int n = 0;
        for (auto *a : adapters)
            n += a->answersSent();
        return n;
    }
    // For the next search (made after this call, before it runs).
    void watch(const CNetworkSearch &next)
    {
        search = &next;
        datagramsBefore = datagrams();
        answersBefore = answers();
        read = 0;
    }
    std::function<bool(int, int)> quietWait()
    {
        return [this](int fd, int) {
            EXPECT_TRUE(events.until(
                [this] { return datagrams() - datagramsBefore == search->queriesSent(); }));
            if (answers() - answersBefore == read)
                return false;
            pollfd p{fd, POLLIN, 0};
            const bool arrived = ::poll(&p, 1, testsupport::ThreadEventWait::DefaultDeadlineMs) > 0;
            EXPECT_TRUE(arrived) << "an answer sent never arrived";
            read += arrived ? 1 : 0;
            return arrived;
        };
    }
};

} // namespace

TEST(DiscoveryReply, KnownAnswersAndRefusals)
{
    const Adapter l = parse(lantronixAnswer());
    EXPECT_EQ(l.text, "XP1 v6.02 MAC:00-20-4A-11-22-33");
    EXPECT_EQ(l.version, 0x0602);
    EXPECT_EQ(l.portSuffix, ":10001");

    const Adapter d = parse(digiAnswer());
    EXPECT_EQ(d.text, "One Connect MAC:00-40-9D-AA-BB-CC(port)");
    EXPECT_EQ(d.version, 0x1234);
    EXPECT_EQ(d.displayName, "port");
    EXPECT_EQ(d.portSuffix, ":2101");

    struct Case
    {
        const char *what;
        QByteArray answer;
    };
    QByteArray otherModel = lantronixAnswer();
    otherModel[9] = 0x39;
    QByteArray tooLong = lantronixAnswer();
    tooLong.insert(12, QByteArray(1000, 0));
    const Case refused[] = {
        {"Digi without item 13", digiAnswer(false)},
        {"unknown model tag", otherModel},
        {"Lantronix cut before its MAC", lantronixAnswer().left(15)},
        {"1000 bytes or more", tooLong},
        {"item length past the end", QByteArray("DIGI") + bytes({13, 200}) + "x"},
        {"other first bytes", bytes({1, 2, 3, 4, 5})},
        {"empty", QByteArray()},
    };
    for (const Case &c : refused)
        EXPECT_TRUE(parse(c.answer).text.isEmpty()) << c.what;
}

TEST(NetworkSearch, FindsBothKindsOnLoopbackAndIgnoresAForgedAnswer)
{
    auto query = [](Protocol p) {
        std::size_t n = 0;
        const quint8 *q = Query(p, &n);
        return QByteArray(reinterpret_cast<const char *>(q), qsizetype(n));
    };
    kelvosim::FakeDiscoveryAdapter lantronix(query(Protocol::Lantronix), lantronixAnswer());
    kelvosim::FakeDiscoveryAdapter digi(query(Protocol::Digi), digiAnswer());
    // An intruder answering the Lantronix query from another port.
    kelvosim::FakeDiscoveryAdapter forger(query(Protocol::Lantronix), lantronixAnswer(), true);

    LoopbackAdapters loopback({&lantronix, &digi, &forger});

    std::vector<std::unique_ptr<CDeviceInfo>> found;
    QStringList statuses;
    CNetworkSearch::Settings settings;
    settings.destination = "127.0.0.1";
    settings.lantronixPort = lantronix.port();
    settings.digiPort = digi.port();
    settings.adapters = {"127.0.0.1"};
    CNetworkSearch::Hooks hooks;
    hooks.status = [&](const QString &s) { statuses << s; };
    hooks.found = [&](CDeviceInfo *r) { found.emplace_back(r); };
    hooks.waitAnswer = loopback.quietWait();
    CNetworkSearch search(settings, hooks);
    loopback.watch(search);
    EXPECT_EQ(search.SearchNetwork(), 1);
    // Each pass is answered by both (the list merges the repeats).
    ASSERT_GE(found.size(), 2u);
    EXPECT_LE(found.size(), 6u);
    QMap<QString, CDeviceInfo *> byPort;
    for (const auto &r : found)
        byPort.insert(r->GetPortName(), r.get());
    EXPECT_EQ(byPort.keys(), (QStringList{"127.0.0.1:10001", "127.0.0.1:2101"}));
    ASSERT_EQ(byPort.size(), 2);
    EXPECT_EQ(byPort["127.0.0.1:10001"]->m_prgVersion, 0x0602);
    EXPECT_EQ(byPort["127.0.0.1:2101"]->GetDisplayName(), "port");
    EXPECT_EQ(lantronix.queries(), 3);
    EXPECT_TRUE(statuses.contains("search TCP device at adapter 127.0.0.1 [3]"));
    EXPECT_TRUE(statuses.contains("search TCP device at adapter 127.0.0.1 [1]"));

    // The forger, queried directly, answers from its other socket: refused.
    CNetworkSearch::Settings aimed = settings;
    aimed.lantronixPort = forger.port();
    found.clear();
    hooks.status = nullptr;
    CNetworkSearch second(aimed, hooks);
    loopback.watch(second);
    second.SearchNetwork();
    EXPECT_EQ(forger.queries(), 3);
    EXPECT_GE(second.refused(), 1);
    for (const auto &r : found)
        EXPECT_EQ(r->GetPortName(), "127.0.0.1:2101");
}

// A sender that answers without end neither keeps a pass running (each has a
// deadline on the search's clock) nor fills the list (answers are capped).
TEST(NetworkSearch, AnEndlessSenderNeitherKeepsTheSearchRunningNorFillsTheList)
{
    std::size_t n = 0;
    const quint8 *q = Query(Protocol::Lantronix, &n);
    kelvosim::FakeDiscoveryAdapter flooder(
        QByteArray(reinterpret_cast<const char *>(q), qsizetype(n)), lantronixAnswer());
    flooder.setFlood(true);
    CNetworkSearch::Settings settings;
    settings.destination = "127.0.0.1";
    settings.lantronixPort = flooder.port();
    settings.digiPort = flooder.port();
    settings.adapters = {"127.0.0.1"};
    // The clock moves 10 ms whenever the search looks at it.
    qint64 clock = 0;
    int found = 0;
    CNetworkSearch search(settings, {nullptr, nullptr,
                                     [&](CDeviceInfo *r) {
                                         ++found;
                                         delete r;
                                     },
                                     nullptr, [&] { return clock += 10; }});
    EXPECT_EQ(search.SearchNetwork(), 1);
    EXPECT_LE(found, CNetworkSearch::MaxAnswers);
    EXPECT_LE(search.accepted(), CNetworkSearch::MaxAnswers);
    // Every pass ended by its deadline, not by quiet: at most three of them
    // on the clock (and a few looks at it around them).
    EXPECT_LE(clock, CNetworkSearch::Passes * (CNetworkSearch::PassDeadlineMs + 100));
    EXPECT_GE(found, 1);
}
