/*
 * Builds a ready-made configuration, one reader with three tags behind one TCP link, and converts
 * link kinds to and from the words used for them in configuration text.
 */
#include "SimConfig.h"

namespace kelvosim {

SimConfig SimConfig::defaults()
{
    SimConfig config;
    DeviceConfig reader;
    reader.name = QStringLiteral("reader");
    // Three HF transponders, so an inventory shows something: two I-Code SLI
    // labels and a Tag-it, the last with signal strength.
    const char *uids[] = {"E004010012345678", "E00401009ABCDEF0", "E007000011223344"};
    // Runs parallel to uids: entry i of both describes one tag, so the two arrays and the loop
    // bound change together.
    const quint8 types[] = {4, 4, 3};
    for (int i = 0; i < 3; ++i) {
        TagConfig tag;
        tag.name = QStringLiteral("tag%1").arg(i + 1);
        tag.type = types[i];
        tag.uid = QByteArray::fromHex(uids[i]);
        tag.memory = QByteArray::fromHex("0102030405060708090A0B0C0D0E0F10");
        if (i == 2)
            tag.rssi = QByteArray::fromHex("3203");
        reader.tags.push_back(tag);
    }
    // Stelvane shows its configuration page.
    reader.configurable = true;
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
    // Searches through linkKindName(), so each word is spelt in one place and the two functions
    // cannot disagree. A new kind must join this list too, or its name is not recognised. Case
    // counts.
    for (LinkKind kind : {LinkKind::TcpServer, LinkKind::TcpClient, LinkKind::Udp, LinkKind::Pty})
        if (linkKindName(kind) == name)
            return kind;
    return std::nullopt;
}

} // namespace kelvosim
