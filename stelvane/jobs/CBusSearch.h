#pragma once

#include "CNetworkSearch.h"

#include <array>
#include <memory>

class CStatusSink;

class CBusWorker;

// The bus search's waits, in milliseconds of the worker's bus clock.
struct BusSearchTimings
{
    quint32 probeMs = 250;
    int probeTries = 2;
    quint32 identifyMs = 250;
    quint32 firstRoutedIdentifyMs = 3000;
    int firstRoutedAddresses = 4;
};

// The device searches of the worker: job 16 on the bus of the job's port
// over all baud rates (or, when the job's device is a router, behind it) and
// job 17 in the network (CNetworkSearch). Found devices are merged into the
// device list; every search ends with notification 0x9010.
class CBusSearch
{
public:
    enum Job : int { JobBusSearch = 16, JobNetworkSearch = 17 };
    static constexpr int NotifySearchDone = 0x9010;
    static constexpr std::array<quint32, 8> Rates = {9600,   19200,  38400,  57600,
                                                     115200, 230400, 460800, 921600};
    static constexpr int UnitsPerRate = 225, UnitsPerGroup = 15, RouterUnits = 60;
    static constexpr quint8 SearchOwnAddress = 0x11;

    using Timings = BusSearchTimings;

    CBusSearch(CBusWorker &worker, CNetworkSearch::Settings network = {}, Timings timings = {});
    ~CBusSearch();
    void Install();

    int SearchAllPorts();
    int SearchBehindRouter();
    int SearchNetwork();

private:
    bool stop();
    bool setRate(quint32 baud);
    void status(const QString &text);
    void found(class CBusNode &node, const QString *portName);

    CBusWorker &m_worker;
    CNetworkSearch::Settings m_network;
    Timings m_timings;
    // The progress window of the running search (Esc: state 2).
    std::shared_ptr<CStatusSink> m_sink;
};
