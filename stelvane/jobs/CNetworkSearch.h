#pragma once

#include "BusClock.h"
#include "DiscoveryReply.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class CDeviceInfo;

// The network discovery of serial-to-Ethernet adapters (job 17): on every
// local IPv4 address, three passes of both queries and the answers that come
// back within 8 quiet waits of 100 ms. An answer counts only when it comes
// from the port its protocol was queried on (and, for a query not sent to a
// broadcast address, from the queried host) and says it is such an answer.
// A pass ends after PassDeadlineMs however busy the network is, and an
// adapter's search takes at most MaxAnswers answers, so no sender can keep a
// search running or fill the device list.
class CNetworkSearch
{
public:
    static constexpr int Passes = 3;
    static constexpr int QuietWaits = 8;
    static constexpr int WaitMs = 100;
    static constexpr int MaxAdapters = 65;
    static constexpr std::size_t ReceiveBuffer = 2048;
    static constexpr int PassDeadlineMs = 2000;
    static constexpr int MaxAnswers = 256;

    struct Settings
    {
        // Where the queries go: the broadcast address, or in tests loopback.
        QString destination = QStringLiteral("255.255.255.255");
        quint16 lantronixPort = discovery::LantronixPort;
        quint16 digiPort = discovery::DigiPort;
        // The local addresses to search from; empty: the host's own.
        QStringList adapters = {};
        // The clock of the quiet waits; nullptr: the system clock.
        const BusClock *clock = nullptr;
    };
    struct Hooks
    {
        std::function<bool()> stop = {};                  // the stop test
        std::function<void(const QString &)> status = {}; // progress texts
        std::function<void(CDeviceInfo *)> found = {};    // takes the record
        std::function<void(int)> socketError = {};        // the error box
        // Milliseconds on a monotonic clock (tests step it); none: the
        // system's.
        std::function<qint64()> now = {};
        // One quiet wait: true once the socket `fd` has a datagram, false
        // when none came within `waitMs` of real time. None: poll().
        std::function<bool(int fd, int waitMs)> waitAnswer = {};
    };

    CNetworkSearch(Settings settings, Hooks hooks);

    static QStringList LocalAdapters();
    // All adapters; the number of adapters searched.
    int SearchNetwork();
    // 0, or 255 after a socket error.
    int DiscoverOnAdapter(const QString &address);
    // Counts of answers taken and refused (for tests).
    int accepted() const { return m_accepted; }
    int refused() const { return m_refused; }
    int queriesSent() const { return m_queriesSent.load(); }

private:
    bool stop() const { return m_hooks.stop && m_hooks.stop(); }
    // One quiet wait for an answer on `fd` (the hook's, or poll()).
    bool waitAnswer(int fd, int waitMs) const;
    qint64 now() const;
    int fail(int fd, int error);

    Settings m_settings;
    Hooks m_hooks;
    int m_accepted = 0, m_refused = 0;
    std::atomic<int> m_queriesSent{0};
};
