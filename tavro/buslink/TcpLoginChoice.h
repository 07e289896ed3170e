#pragma once

#include "ConnectionType.h"

#include <QString>
#include <QStringListModel>

class CIniFile;
class modTcpSettings;

// The TCP connect dialog (`frmTcpLogin`) without its window: the remote
// host and port, each with the ten entries used last ([Winsock]
// "RemoteHost1" … "RemoteHost10", "RemotePort1" …, number 1 the most
// recent), the Connect rule and what Connect stores.
class TcpLoginChoice
{
public:
    static constexpr int kRecentEntries = 10;
    // Port texts from this number up are not taken (the previous port stays).
    static constexpr qint64 kFirstIgnoredPort = 32768;

    // The lists as the combo boxes show them; the window uses them as its
    // boxes' models.
    QStringListModel hosts;
    QStringListModel ports;
    QString hostText;
    QString portText;
    bool udp = false; // optProtocol 1

    // The lists from the settings file, the texts from the current settings.
    void load(const CIniFile &ini, const modTcpSettings &settings);
    // "Connect" is offered when both texts are non-empty.
    bool connectEnabled() const;
    // "Connect": the host, the port (below 32768 only) and the protocol into
    // the settings and `type`; the texts to the top of their lists, which
    // are written back.
    void confirm(CIniFile &ini, modTcpSettings &settings, ConnectionType &type);

private:
    static void loadList(const CIniFile &ini, const QString &key, QStringListModel &list);
    static void saveList(CIniFile &ini, const QString &key, const QStringListModel &list);
};
