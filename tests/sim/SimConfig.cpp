#include "SimConfig.h"

namespace kelvosim {

SimConfig SimConfig::defaults()
{
    SimConfig config;
    DeviceConfig reader;
    reader.name = QStringLiteral("reader");
    config.devices.push_back(reader);
    LinkConfig tcp;
    tcp.name = QStringLiteral("tcp");
    config.links.push_back(tcp);
    return config;
}

QString linkKindName(LinkKind kind)
{
    switch (kind) {
    case LinkKind::TcpServer:
        return QStringLiteral("tcp-server");
    case LinkKind::TcpClient:
        return QStringLiteral("tcp-client");
    case LinkKind::Udp:
        return QStringLiteral("udp");
    case LinkKind::Pty:
        return QStringLiteral("pty");
    }
    return QString();
}

std::optional<LinkKind> linkKindFromName(const QString &name)
{
    for (LinkKind kind : {LinkKind::TcpServer, LinkKind::TcpClient, LinkKind::Udp, LinkKind::Pty})
        if (linkKindName(kind) == name)
            return kind;
    return std::nullopt;
}

} // namespace kelvosim
