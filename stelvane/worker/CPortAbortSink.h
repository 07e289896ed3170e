#pragma once

#include "CStatusSink.h"

class CBusLink;

// A progress sink whose Esc also cancels the bus wait that is running: the
// link's WaitReply then ends with 7 and the job takes its failure path.
class CPortAbortSink : public CStatusSink
{
public:
    CPortAbortSink(WorkerHost *host, CBusLink &link);
    ~CPortAbortSink() override;

    bool aborted() const { return m_abort.load(); }

protected:
    void OnCancelPressed() override;

private:
    CBusLink &m_link;
    std::atomic<bool> m_abort{false};
};
