/*
 * Requests one configuration byte with command 9 and waits, while events run, until a reply for
 * the same index arrives, the tries run out or the program closes. The received flag in the shared
 * ReaderState and rxByte(1) of the bus control decide together whether a try succeeded.
 */
#include "modHobConfigByte.h"

#include "CommandSender.h"
#include "KelvoComm.h"
#include "ReaderState.h"
#include "WaitUntil.h"
#include "modDebugOutput.h"

modHobConfigByte::modHobConfigByte(CommandSender &sender, const Services &services)
    : m_sender(sender)
    , m_services(services)
{}

bool modHobConfigByte::requestConfigByte(quint8 idx, quint8 mode, int timeoutMs, int maxCount)
{
    // Its waits run events, so a timer tick can ask again while a request
    // still waits: the nested call gives up at once.
    if (m_running)
        return false;
    m_running = true;
    ReaderState &state = m_sender.state();
    modDebugOutput *trace = m_services.trace;
    if (trace)
        trace->debugPrintF(
            QStringLiteral("requestConfigByte idx %1 mode %2 timeout %3 maxcount %4"), int(idx),
            int(mode), timeoutMs, maxCount);
    // A flag left over from an earlier reply with the same index would otherwise end the first
    // wait at once.
    state.lastReply.configReceived = 0;
    bool ok = false;
    // The time counts per try: 300 ms with 20 tries can take about 6 seconds.
    const int wait = timeoutMs == 0 ? DefaultTimeoutMs : timeoutMs;
    for (int remaining = maxCount; remaining > 0 && !ok; --remaining) {
        if (state.appClosing)
            break;
        if (trace)
            trace->debugPrintF(QStringLiteral("requestConfigByte attempts remaining %1"),
                               remaining);
        m_sender.sendBusCommand(CmdConfig, {idx, mode});
        waitUntil(
            [&] {
                if (!state.lastReply.configReceived)
                    return false;
                const quint8 first = m_sender.dc().rxByte(1);
                if (trace)
                    trace->debugPrintF(QStringLiteral("configRecieved IDX %1"), int(first));
                if (first == idx)
                    return true;
                // A reply for another index only clears the flag, and the same try waits on.
                state.lastReply.configReceived = 0;
                return false;
            },
            wait, &state.appClosing, m_services.clock);
        // The wait also ends on timeout or closing, so both conditions are tested again.
        ok = state.lastReply.configReceived && m_sender.dc().rxByte(1) == idx;
    }
    if (trace)
        trace->debugPrint(ok ? QStringLiteral("requestConfigByte ok")
                             : QStringLiteral("requestConfigByte ***FAILED"));
    m_running = false;
    return ok;
}
