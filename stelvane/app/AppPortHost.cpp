/*
 * Shows a port's connect progress and passes on its message boxes. showStatusAfter() makes a sink
 * and keeps it until clearStatus() or the next sink replaces it; m_lock guards that pointer.
 */
#include "AppPortHost.h"

#include "CCommPort.h"
#include "CStatusSink.h"

namespace {

// The connect's progress window: Esc or Cancel ends the connect at once.
class ConnectSink : public CStatusSink
{
public:
    ConnectSink(WorkerHost *host, CCommPort *port)
        : CStatusSink(host)
        , m_port(port)
    {}

protected:
    void OnCancelPressed() override
    {
        if (m_port)
            m_port->CancelConnect();
    }

private:
    CCommPort *m_port;
};

} // namespace

AppPortHost::AppPortHost(WorkerHost &host, QObject *uiContext, QueuedMessageBoxes::BoxPresenter box)
    : m_host(host)
    , m_boxes(uiContext, std::move(box))
{}

AppPortHost::~AppPortHost() = default;

void AppPortHost::showStatusAfter(const QString &text, int delayMs)
{
    // The sink copies m_port now, so setPort() must come first for Cancel to have an effect.
    auto sink = std::make_shared<ConnectSink>(&m_host, m_port);
    sink->ShowAfter(delayMs, text);
    std::lock_guard lock(m_lock);
    m_sink = std::move(sink);
}

void AppPortHost::clearStatus()
{
    std::shared_ptr<CStatusSink> gone;
    {
        std::lock_guard lock(m_lock);
        // Swapped out under the lock but released after it, so a destructor run by `gone` doesn't
        // hold m_lock.
        gone.swap(m_sink);
    }
    // The window goes with the sink.
}

void AppPortHost::messageBox(const QString &text, const QString &title)
{
    m_boxes.messageBox(text, title);
}
