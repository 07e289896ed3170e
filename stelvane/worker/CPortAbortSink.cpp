/*
 * Passes Esc on to the link as a cancel.
 */
#include "CPortAbortSink.h"

#include "CBusLink.h"

CPortAbortSink::CPortAbortSink(WorkerHost *host, CBusLink &link)
    : CStatusSink(host)
    , m_link(link)
{}

CPortAbortSink::~CPortAbortSink()
{
    // The link outlives this sink; a cancel left set would reach later waits.
    m_link.SetCancel(false);
}

void CPortAbortSink::OnCancelPressed()
{
    m_abort.store(true);
    m_link.SetCancel(true);
}
