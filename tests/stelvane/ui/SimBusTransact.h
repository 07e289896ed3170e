#pragma once

// A Transact straight on the bus classes, for tests: each request is one
// command frame to the node's device and its reply. The worker's own
// transaction takes this place in the program.

#include "CBusNode.h"
#include "Transact.h"

#include <algorithm>

class SimBusTransact : public Transact
{
public:
    explicit SimBusTransact(CBusNode &node)
        : m_node(node)
    {}

    bool LinkConnected() const override { return true; }

    bool Exchange(TransactRequest &r) override
    {
        if (r.requestLength < 1 || !m_node.SendCommand(r.request, int(r.requestLength)))
            return false;
        const int result = m_node.WaitResult(r.timeoutMs);
        if (result == CBusNodeBase::NoReply || result == CBusNodeBase::Cancelled)
            return false;
        r.status = quint32(result);
        r.received = 0;
        if (result == 0) {
            const int count = std::min(m_node.Remaining(), int(r.replyCapacity));
            r.received = std::size_t(std::max(0, m_node.ReadBytes(r.reply, count)));
        }
        return true;
    }

private:
    CBusNode &m_node;
};
