#pragma once

#include "KelvoReplyFlags.h"
#include "ReaderState.h"

// The main bus control asks whether the reply handler is still running; a
// reply that completes meanwhile is held back.
class ReaderReplyFlags : public KelvoReplyFlags
{
public:
    explicit ReaderReplyFlags(const ReaderState &state)
        : m_state(state)
    {}

    bool msgReceivedBusy() const override { return m_state.replyActivity.handlerBusy; }

private:
    const ReaderState &m_state;
};
