/*
 * Holds what the connect dialog shows and stores. load fills the two lists and texts from the ini
 * file and the current settings; confirm takes the edited texts back into the settings, moves them
 * up in their lists and writes the lists out. Hosts and ports share loadList and saveList, with
 * only the key differing.
 */
#include "TcpLoginChoice.h"

#include "CIniFile.h"
#include "modTcpSettings.h"
#include "mox.h"

#include <cmath>

namespace {

const QString kSection = QStringLiteral("Winsock");
const QString kHostKey = QStringLiteral("RemoteHost");
const QString kPortKey = QStringLiteral("RemotePort");

} // namespace

void TcpLoginChoice::loadList(const CIniFile &ini, const QString &key, QStringListModel &list)
{
    list.setStringList({});
    // Oldest first, so the most recent ends on top.
    for (int n = kRecentEntries; n >= 1; --n) {
        // A number with no entry reads as empty and is skipped, so gaps close up in the list.
        const QString value = ini.GetString(kSection, key + QString::number(n), QString());
        if (!value.isEmpty())
            mox::addRecentToCombo(&list, value, kRecentEntries);
    }
}

void TcpLoginChoice::saveList(CIniFile &ini, const QString &key, const QStringListModel &list)
{
    const QStringList entries = list.stringList();
    // Index 0, the most recent, becomes number 1; numbers beyond the list's length are not
    // written.
    for (qsizetype i = 0; i < entries.size() && i < kRecentEntries; ++i)
        ini.WriteString(kSection, key + QString::number(i + 1), entries[i]);
}

void TcpLoginChoice::load(const CIniFile &ini, const modTcpSettings &settings)
{
    // Each load starts at TCP again; the protocol is not read back.
    udp = false;
    loadList(ini, kHostKey, hosts);
    loadList(ini, kPortKey, ports);
    hostText = settings.winsockRemoteHost;
    portText = QString::number(settings.winsockRemotePort);
}

bool TcpLoginChoice::connectEnabled() const
{
    return !hostText.isEmpty() && !portText.isEmpty();
}

void TcpLoginChoice::confirm(CIniFile &ini, modTcpSettings &settings, ConnectionType &type)
{
    // Copies: a view on the lists may write the texts back while they change.
    const QString host = hostText;
    const QString portEntry = portText;
    settings.winsockRemoteHost = host;
    qint64 port = 0;
    // Read as "-localport:" is: leading blanks, then as far as the number
    // goes.
    if (!modTcpSettings::localPortSwitch(QStringLiteral("-localport:") + portEntry, port))
        port = 0;
    // With 40000 the stored port stays as it was, yet the text still enters the list below.
    if (port < kFirstIgnoredPort)
        settings.winsockRemotePort = static_cast<qint32>(port);
    type = udp ? ConnectionUdp : ConnectionTcp;

    if (!host.isEmpty())
        mox::addRecentToCombo(&hosts, host, kRecentEntries);
    saveList(ini, kHostKey, hosts);
    if (!portEntry.isEmpty())
        mox::addRecentToCombo(&ports, portEntry, kRecentEntries);
    saveList(ini, kPortKey, ports);
}
