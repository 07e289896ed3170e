#include "AddressStrings.h"

#include <QStringList>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

namespace addressstrings {

namespace {

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Digits alone ("0", "2101"): inet_addr and the resolver read them as a
// short IPv4 form (0.0.8.53), which nobody types for a host; a COM number
// on the command line has become "COMn" before a text is read here.
bool isBareNumber(QStringView host)
{
    return !host.isEmpty() && std::all_of(host.begin(), host.end(), isDigit);
}

// The characters of inet_addr's forms: decimal, octal and "0x" numbers
// joined by dots.
bool isInetAddrChar(QChar c)
{
    return isHex(c) || c == u'x' || c == u'X' || c == u'.';
}

// inet_addr's reading (dotted, with the short and hexadecimal forms) of the
// whole text, but no bare number. inet_addr itself stops at a blank and
// ignores what follows ("7 " would be 0.0.0.7, "1.2.3.4 foo" 1.2.3.4).
bool inetAddr(const QString &text, in_addr_t *out)
{
    if (isBareNumber(text) || !std::all_of(text.begin(), text.end(), isInetAddrChar))
        return false;
    const QByteArray latin = text.toLatin1();
    const in_addr_t a = ::inet_addr(latin.constData());
    if (a == INADDR_NONE)
        return false;
    if (out)
        *out = a;
    return true;
}

// The longest host name and label the name service takes.
constexpr int MaxHostName = 253;
constexpr int MaxHostLabel = 63;

// A host name by its form: labels of letters, digits, '-' and '_' that
// neither start nor end with '-', joined by dots (a final dot allowed);
// digits alone are no name.
bool isHostNameShape(QStringView host)
{
    if (host.endsWith(u'.'))
        host.chop(1);
    if (host.isEmpty() || host.size() > MaxHostName || isBareNumber(host))
        return false;
    for (QStringView label : host.tokenize(u'.')) {
        if (label.isEmpty() || label.size() > MaxHostLabel || label.front() == u'-' ||
            label.back() == u'-')
            return false;
        for (QChar c : label) {
            const char16_t u = c.unicode();
            const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
                            (u >= u'0' && u <= u'9') || u == u'-' || u == u'_';
            if (!ok)
                return false;
        }
    }
    return true;
}

} // namespace

QString SkipAddressPrefixes(const QString &text)
{
    int i = 0;
    while (i + 3 <= text.size() && isHex(text[i]) && isHex(text[i + 1]) && text[i + 2] == u'@')
        i += 3;
    return text.mid(i);
}

QString IsComPortName(const QString &text)
{
    const QString port = SkipAddressPrefixes(text);
    if (port.size() < 4 || port.size() > 6 ||
        !port.startsWith(QStringLiteral("COM"), Qt::CaseInsensitive))
        return QString();
    for (int i = 3; i < port.size(); ++i)
        if (!isDigit(port[i]))
            return QString();
    return port;
}

bool IsPortSuffix(const QString &text)
{
    if (text.isEmpty())
        return true;
    if (text.size() < 2 || text.size() > MaxPortSuffix || text[0] != u':')
        return false;
    quint32 port = 0;
    for (int i = 1; i < text.size(); ++i) {
        if (!isDigit(text[i]))
            return false;
        port = port * 10 + quint32(text[i].unicode() - u'0');
    }
    return port >= 1 && port <= 65535;
}

namespace {

// Host and port of "host[:port]"; false when the part from the first ':' on
// is no port suffix ("host:" included: a ':' always comes with a port).
bool splitHostPort(const QString &port, QString *host, quint32 *number)
{
    const int colon = port.indexOf(u':');
    *host = colon < 0 ? port : port.left(colon);
    const QString suffix = colon < 0 ? QString() : port.mid(colon);
    *number = 0;
    if (!IsPortSuffix(suffix))
        return false;
    if (!suffix.isEmpty())
        *number = suffix.mid(1).toUInt();
    return true;
}

} // namespace

QString GetIpAddress(const QString &text)
{
    const QString port = SkipAddressPrefixes(text);
    int n = 0;
    while (n < port.size() && (port[n] == u'x' || port[n] == u'.' || isDigit(port[n])))
        ++n;
    const QString run = port.left(n);
    if (n == 0 || !inetAddr(run, nullptr) || !IsPortSuffix(port.mid(n)))
        return QString();
    return run;
}

QString GetMacAddress(const QString &text)
{
    const QString port = SkipAddressPrefixes(text);
    int n = 0;
    while (n < port.size() && (port[n] == u':' || isHex(port[n])))
        ++n;
    QString run = port.left(n);
    if (run.endsWith(u':'))
        run.chop(1);
    const QStringList groups = run.split(u':');
    if (groups.size() != 6)
        return QString();
    QString mac;
    for (const QString &g : groups) {
        if (g.isEmpty() || g.size() > 2)
            return QString();
        if (!mac.isEmpty())
            mac += u':';
        mac += g.toUpper().rightJustified(2, u'0');
    }
    if (!IsPortSuffix(port.mid(n)))
        return QString();
    return mac;
}

QString GetPathPart(const QString &text)
{
    const QString port = SkipAddressPrefixes(text);
    // On this system a path holds a '/' (a '\' is taken too), never a drive
    // colon: a name with a ':' and a port is a network address.
    if (port.contains(u'\\') || port.contains(u'/'))
        return port;
    return QString();
}

int GetAddressKind(const QString &text)
{
    const QString port = SkipAddressPrefixes(text);
    if (port == QLatin1String(Offline))
        return KindNone;
    if (!IsComPortName(port).isEmpty())
        return KindComPort;
    if (!GetIpAddress(port).isEmpty())
        return KindNetwork;
    if (!GetMacAddress(port).isEmpty())
        return KindMac;
    if (port == QLatin1String(UsbRadioHost))
        return KindUsbRadio;
    if (!GetPathPart(port).isEmpty())
        return KindPath;
    if (!port.isEmpty() && IsHostPort(port))
        return KindNetwork;
    return KindNone;
}

bool IsHostPort(const QString &text)
{
    QString host;
    quint32 number = 0;
    if (!splitHostPort(SkipAddressPrefixes(text), &host, &number))
        return false;
    return inetAddr(host, nullptr) ||
           host.compare(QLatin1String(UsbRadioHost), Qt::CaseInsensitive) == 0 ||
           isHostNameShape(host);
}

bool NamesConnection(const QString &text)
{
    const int kind = GetAddressKind(text);
    return kind >= KindComPort && kind <= KindMac;
}

bool NamesStoredPort(const QString &text)
{
    return text.endsWith(QLatin1Char('@')) && SkipAddressPrefixes(text).isEmpty();
}

bool ResolveWithSystem(const QString &host, in_addr *address)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found) != 0 || !found)
        return false;
    std::memcpy(address, &reinterpret_cast<sockaddr_in *>(found->ai_addr)->sin_addr,
                sizeof *address);
    ::freeaddrinfo(found);
    return true;
}

bool IsUsbRadioHost(const QString &text)
{
    QString host;
    quint32 number = 0;
    return splitHostPort(SkipAddressPrefixes(text), &host, &number) &&
           host.compare(QLatin1String(UsbRadioHost), Qt::CaseInsensitive) == 0;
}

bool ParseHostPort(const QString &text, HostPort *out, const HostResolver &resolve)
{
    QString host;
    quint32 number = 0;
    if (!splitHostPort(SkipAddressPrefixes(text), &host, &number))
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(number));
    in_addr_t a = 0;
    if (inetAddr(host, &a)) {
        address.sin_addr.s_addr = a;
    } else if (host.compare(QLatin1String(UsbRadioHost), Qt::CaseInsensitive) != 0) {
        if (!isHostNameShape(host))
            return false;
        if (!(resolve ? resolve(host, &address.sin_addr)
                      : ResolveWithSystem(host, &address.sin_addr)))
            return false;
    }
    if (out) {
        out->host = host;
        out->port = quint16(number);
        out->address = address;
    }
    return true;
}

} // namespace addressstrings
