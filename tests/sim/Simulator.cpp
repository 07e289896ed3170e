/*
 * Builds the simulated bus from a configuration, opens and closes its links together, and turns
 * requests made by device and tag name into changes on one device. addLink() picks the link class
 * by kind, attaches it to the bus and records it twice: m_links owns it, m_linkList holds plain
 * pointers in the same order for callers. start() lets the devices begin only after every link is
 * open, and a failure there goes through stop(), which the destructor runs too.
 */
#include "Simulator.h"

#include "PtyLink.h"
#include "TcpClientLink.h"
#include "TcpServerLink.h"
#include "UdpLink.h"

namespace kelvosim {

Simulator::Simulator(QObject *parent)
    : QObject(parent)
    , m_bus(m_recorder)
{}

Simulator::Simulator(const SimConfig &config, QObject *parent)
    : Simulator(parent)
{
    for (const DeviceConfig &d : config.devices)
        addDevice(d);
    for (const LinkConfig &l : config.links)
        addLink(l);
    if (config.timeScale != 1.0)
        clock().setTimeScale(config.timeScale);
}

Simulator::~Simulator()
{
    stop();
}

SimDevice *Simulator::addDevice(const DeviceConfig &config)
{
    DeviceConfig named = config;
    // The number counts every device on the bus, named or not: an unnamed device added after one
    // named one becomes "device2".
    if (named.name.isEmpty())
        named.name = QStringLiteral("device%1").arg(m_bus.devices().size() + 1);
    return m_bus.addDevice(named);
}

SimLink *Simulator::addLink(const LinkConfig &config)
{
    LinkConfig named = config;
    if (named.name.isEmpty())
        named.name = QStringLiteral("link%1").arg(m_links.size() + 1);
    std::unique_ptr<SimLink> link;
    switch (named.kind) {
    case LinkKind::TcpServer:
        link = std::make_unique<TcpServerLink>(named);
        break;
    case LinkKind::TcpClient:
        link = std::make_unique<TcpClientLink>(named);
        break;
    case LinkKind::Udp:
        link = std::make_unique<UdpLink>(named);
        break;
    case LinkKind::Pty:
        link = std::make_unique<PtyLink>(named);
        break;
    }
    m_bus.attach(link.get());
    // The plain pointer is taken before the move, which leaves `link` empty; that is why the
    // return value comes from m_linkList.
    m_linkList.push_back(link.get());
    m_links.push_back(std::move(link));
    return m_linkList.back();
}

void Simulator::shareTime(SharedTime *time)
{
    // Only links already in the list are told, so this belongs after the last addLink().
    clock().follow(time);
    for (SimLink *link : m_linkList)
        link->shareTime(time);
}

bool Simulator::start(QString *error)
{
    if (m_running)
        return true;
    for (SimLink *link : m_linkList) {
        if (link->isOpen())
            continue;
        QString why;
        if (!link->open(&why)) {
            if (error)
                *error = QStringLiteral("link %1: %2").arg(link->name(), why);
            // Closes the links that this loop has opened so far. It also calls close() on the one
            // that failed and on those not tried yet, so close() must accept a link that is not
            // open.
            stop();
            return false;
        }
    }
    m_running = true;
    m_bus.startDevices();
    return true;
}

void Simulator::stop()
{
    m_bus.stopDevices();
    for (SimLink *link : m_linkList)
        link->close();
    m_running = false;
}

SimDevice *Simulator::device(const QString &name) const
{
    return m_bus.device(name);
}

SimDevice *Simulator::device(int index) const
{
    const auto &all = m_bus.devices();
    return index >= 0 && size_t(index) < all.size() ? all[size_t(index)].get() : nullptr;
}

SimLink *Simulator::link(const QString &name) const
{
    for (SimLink *l : m_linkList)
        if (l->name() == name)
            return l;
    return nullptr;
}

bool Simulator::tagEnters(const QString &device, const QString &tag)
{
    SimDevice *d = m_bus.device(device);
    // A missing device and a missing tag both end as null here, so one check covers the two.
    TagState *t = d ? d->tag(tag) : nullptr;
    if (!t)
        return false;
    // Stays in force until the next tagEnters() or tagLeaves() for this tag.
    t->forcedPresent = true;
    return true;
}

bool Simulator::tagLeaves(const QString &device, const QString &tag)
{
    SimDevice *d = m_bus.device(device);
    TagState *t = d ? d->tag(tag) : nullptr;
    if (!t)
        return false;
    t->forcedPresent = false;
    return true;
}

bool Simulator::addTag(const QString &device, const TagConfig &tag)
{
    SimDevice *d = m_bus.device(device);
    if (!d)
        return false;
    d->addTag(tag);
    return true;
}

bool Simulator::powerOn(const QString &device)
{
    SimDevice *d = m_bus.device(device);
    if (!d)
        return false;
    d->restart();
    return true;
}

bool Simulator::setDeviceState(const QString &device, DeviceState state)
{
    SimDevice *d = m_bus.device(device);
    if (!d)
        return false;
    d->setState(state);
    return true;
}

SimLink *Simulator::link(int index) const
{
    return index >= 0 && size_t(index) < m_linkList.size() ? m_linkList[size_t(index)] : nullptr;
}

} // namespace kelvosim
