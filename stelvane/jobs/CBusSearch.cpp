/*
 * Runs the worker's two device searches as job handlers that are registered by Install and taken
 * out by the destructor. On a port, each baud rate is probed first, then each group of addresses,
 * and single addresses are identified only in groups that showed activity. Behind a router there
 * are no probes: the addresses of four groups are identified one by one. Nodes found become
 * records for the worker's device list. m_sink is set only while a search runs, and stop() reads
 * it together with the worker's cancel request.
 */
#include "CBusSearch.h"

#include "AddressStrings.h"
#include "CBusNode.h"
#include "CBusWorker.h"
#include "CDeviceInfo.h"
#include "CSearchNode.h"
#include "CStatusSink.h"
#include "CommPortApi.h"
#include "CommPortControl.h"
#include "WorkerHost.h"

#include <cstring>

CBusSearch::CBusSearch(CBusWorker &worker, CNetworkSearch::Settings network, Timings timings)
    : m_worker(worker)
    , m_network(std::move(network))
    , m_timings(timings)
{
    // A clock set by the caller is kept; otherwise the network search runs on the clock of the
    // worker's link.
    if (!m_network.clock)
        m_network.clock = &m_worker.link().clock();
}

CBusSearch::~CBusSearch()
{
    // The handlers capture this, so they are taken out before the object goes.
    m_worker.SetJobHandler(JobBusSearch, nullptr);
    m_worker.SetJobHandler(JobNetworkSearch, nullptr);
}

void CBusSearch::Install()
{
    // SearchAllPorts posts NotifySearchDone itself, on the router route too, while SearchNetwork
    // leaves that to its handler; a post here would announce the end twice.
    m_worker.SetJobHandler(JobBusSearch,
                           [this](CBusWorker &, const JobData &) { return SearchAllPorts(); });
    m_worker.SetJobHandler(JobNetworkSearch, [this](CBusWorker &, const JobData &) {
        SearchNetwork();
        m_worker.postNotify(NotifySearchDone, 0);
        return 0;
    });
}

bool CBusSearch::stop()
{
    // Both count: a new job asked for, or Esc in the progress window.
    const bool cancel = m_worker.PollCancel();
    return cancel || (m_sink && m_sink->GetState() == CStatusSink::Cancelled);
}

void CBusSearch::status(const QString &text)
{
    m_worker.SetStatus(text);
    if (m_sink)
        m_sink->Show(text);
}

bool CBusSearch::setRate(quint32 baud)
{
    // Without a port interface no rate can be set, and the caller drops that trial.
    CommPortApi *api = m_worker.portControl().api();
    return api && api->SetBaudRate(baud, 'N', 8, 1);
}

void CBusSearch::found(CBusNode &node, const QString *portName)
{
    quint32 a = 0, b = 0, c = 0;
    const quint32 cfgId = node.ReadInfoIds(&a, &b, &c);
    auto *record = new CDeviceInfo(node, cfgId, a, b, c);
    // Only the router search passes a name: the address text of the router the node was found
    // behind.
    if (portName)
        record->SetPortName(*portName);
    m_worker.AddOrUpdateDevice(record, false);
}

int CBusSearch::SearchAllPorts()
{
    if (m_worker.IsRouterTarget())
        return SearchBehindRouter();
    CommPortApi *api = m_worker.portControl().api();
    const quint32 start = api ? api->GetBaudRate() : 0;
    const bool serial = !addressstrings::IsComPortName(m_worker.jobPortName()).isEmpty();
    CBusLink &link = m_worker.link();
    m_sink = std::make_shared<CStatusSink>(m_worker.host());

    // The trials: the current rate first, then the table from the top.
    std::vector<quint32> trials{start};
    // A trial is worth 225 units, 15 groups of 15 addresses. With a start rate of 9600 the table
    // adds the seven other rates, so total becomes 8 * 225 = 1800; a port that is not serial keeps
    // its single trial.
    int total = UnitsPerRate;
    if (serial) {
        for (auto it = Rates.rbegin(); it != Rates.rend(); ++it)
            if (*it != start) {
                trials.push_back(*it);
                total += UnitsPerRate;
            }
    }
    int done = 0;
    bool stopped = false;
    for (std::size_t t = 0; t < trials.size() && !stopped; ++t) {
        const quint32 rate = trials[t];
        // The first trial runs at the rate the port already has. A rate that cannot be set is
        // taken out of the total, so the progress can still reach its end.
        if (t > 0 && !setRate(rate)) {
            total -= UnitsPerRate;
            continue;
        }
        // Without a rate the trial only tells the status line.
        if (serial)
            status(QStringLiteral("searching at %1 Bd").arg(rate));
        else
            m_worker.SetStatus(QStringLiteral("searching"));
        m_worker.SetProgress(done, total);
        if ((stopped = stop()))
            break;
        // No activity at address 0 rules out the whole rate, so its 225 units count as done at
        // once.
        if (!link.ProbeActivity(0, m_timings.probeMs, 1, m_timings.probeTries)) {
            done += UnitsPerRate;
            continue;
        }
        for (int group = 0x10; group <= 0xF0 && !stopped; group += 0x10) {
            if ((stopped = stop()))
                break;
            const QString digit = QString::number(group >> 4, 16).toUpper();
            status(serial ? QStringLiteral("searching at %1 Bd, [%2x]").arg(rate).arg(digit)
                          : QStringLiteral("searching [%1x]").arg(digit));
            // A silent group saves 15 single waits: without activity at 0x30, addresses 0x31 to
            // 0x3F are skipped and done grows by 15.
            if (!link.ProbeActivity(quint8(group), m_timings.probeMs, 1, m_timings.probeTries)) {
                done += UnitsPerGroup;
                m_worker.SetProgress(done, total);
                continue;
            }
            for (int address = group + 1; address <= group + 0x0F; ++address) {
                if ((stopped = stop()))
                    break;
                const QString hex =
                    QStringLiteral("%1").arg(address, 2, 16, QLatin1Char('0')).toUpper();
                status(serial ? QStringLiteral("searching at %1 Bd, [%2]").arg(rate).arg(hex)
                              : QStringLiteral("searching [%1]").arg(hex));
                CBusNode node(&link, quint8(address), SearchOwnAddress);
                const int kind = node.IdentifyRetry(m_timings.identifyMs, 1);
                // Relies on the order of the enum: the kinds from Application through
                // BootLoaderNoApplication count as found devices.
                if (kind >= CBusNode::Application && kind <= CBusNode::BootLoaderNoApplication)
                    found(node, nullptr);
                m_worker.SetProgress(++done, total);
            }
        }
    }
    // A pending cancel request leaves the rate of the interrupted trial.
    if (serial && start != 0 && !m_worker.cancelRequested())
        setRate(start);
    m_worker.ClearProgress();
    m_worker.ClearStatus();
    m_worker.postNotify(NotifySearchDone, 0);
    m_sink.reset(); // the progress window closes
    return 0;
}

int CBusSearch::SearchBehindRouter()
{
    m_worker.SetProgress(0, RouterUnits);
    m_sink = std::make_shared<CStatusSink>(m_worker.host());
    CSearchNode router(m_worker.node());
    const QString path = router.GetAddressText();
    int done = 0;
    for (int group = 0x20; group <= 0x50; group += 0x10) {
        for (int address = group + 1; address <= group + 0x0F; ++address) {
            // The jump leaves both loops at once and still clears the progress and posts the
            // notification.
            if (stop())
                goto end;
            m_worker.SetProgress(++done, RouterUnits);
            const QString hex =
                QStringLiteral("%1").arg(address, 2, 16, QLatin1Char('0')).toUpper();
            m_worker.SetStatus(QStringLiteral("searching [%1]").arg(hex));
            CBusNode node(&router, quint8(address));
            if (m_sink)
                m_sink->Show(QStringLiteral("searching [%1] @ %2").arg(hex, path));
            // done is already raised here and so counts from 1: with the default timings 0x21 to
            // 0x24 are identified with 3000 ms, the addresses from 0x25 on with 250 ms.
            const quint32 ms = done <= m_timings.firstRoutedAddresses
                                   ? m_timings.firstRoutedIdentifyMs
                                   : m_timings.identifyMs;
            const int kind = node.IdentifyRetry(ms, 1);
            if (kind >= CBusNode::Application && kind <= CBusNode::BootLoaderNoApplication)
                found(node, &path);
        }
    }
end:
    m_worker.ClearProgress();
    m_worker.ClearStatus();
    m_worker.postNotify(NotifySearchDone, 0);
    m_sink.reset();
    return 0;
}

int CBusSearch::SearchNetwork()
{
    m_worker.SetStatus(QStringLiteral("scanning Network for new Kelvo devices"));
    m_sink = std::make_shared<CStatusSink>(m_worker.host());
    CNetworkSearch::Hooks hooks;
    hooks.stop = [this] { return stop(); };
    // An empty text is dropped, so the window keeps its last message.
    hooks.status = [this](const QString &text) {
        if (m_sink && !text.isEmpty())
            m_sink->Show(text);
    };
    hooks.found = [this](CDeviceInfo *record) { m_worker.AddOrUpdateDevice(record, true); };
    hooks.socketError = [this](int code) {
        if (m_worker.host())
            m_worker.host()->errorBox(QStringLiteral("ATTENTION:  Windows Error #%1\n\n%2")
                                          .arg(code)
                                          .arg(QString::fromLocal8Bit(strerror(code))),
                                      QStringLiteral("Error"));
    };
    // The hooks capture this and use m_sink, so the sink is released only after the search has
    // returned.
    CNetworkSearch search(m_network, hooks);
    const int count = search.SearchNetwork();
    m_worker.ProgressWait(100, 100);
    m_worker.ClearStatus();
    m_sink.reset();
    return count;
}
