/*
 * Maps Qt's socket errors to Winsock numbers and such numbers to their texts. ServerBridge calls
 * number and then description when listening fails, so its PortError carries a matching pair:
 * AddressInUseError gives 10048 and "Address in use".
 */
#include "SocketErrors.h"

#include <array>
#include <utility>

namespace socketerrors {

int number(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return 10061;
    case QAbstractSocket::RemoteHostClosedError:
        return 10054;
    case QAbstractSocket::HostNotFoundError:
        return 11001;
    case QAbstractSocket::SocketAccessError:
        return 10013;
    case QAbstractSocket::SocketResourceError:
        return 10055;
    case QAbstractSocket::SocketTimeoutError:
        return 10060;
    case QAbstractSocket::DatagramTooLargeError:
        return 10040;
    case QAbstractSocket::NetworkError:
        return 10050;
    case QAbstractSocket::AddressInUseError:
        return 10048;
    case QAbstractSocket::SocketAddressNotAvailableError:
        return 10049;
    case QAbstractSocket::UnsupportedSocketOperationError:
        return 10045;
    case QAbstractSocket::OperationError:
        return 10057;
    // Errors without a case of their own, such as those of proxies and TLS, share the number for
    // an invalid argument.
    default:
        return 10022;
    }
}

QString description(int number)
{
    // Holds a text for each number returned above, and also for 10053, which number does not
    // produce. The size has to match the entries: a larger one would add pairs of 0 and null, and
    // 0 would then give an empty text.
    static constexpr std::array<std::pair<int, const char *>, 14> kTexts = {{
        {10013, "Permission denied"},
        {10022, "Invalid argument"},
        {10040, "The datagram is too large to fit into the buffer and is truncated"},
        {10045, "Operation not supported"},
        {10048, "Address in use"},
        {10049, "Address not available from the local machine"},
        {10050, "Network subsystem is failed"},
        {10053, "Connection is aborted due to timeout or other failure"},
        {10054, "The connection is reset by remote side"},
        {10055, "No buffer space is available"},
        {10057, "Socket is not connected"},
        {10060, "Time-out occurred"},
        {10061, "Connection is forcefully rejected"},
        {11001, "Authoritative answer: Host not found"},
    }};
    for (const auto &[code, text] : kTexts) {
        if (code == number)
            return QString::fromLatin1(text);
    }
    // Reached by numbers that did not come from number().
    return QStringLiteral("Unknown socket error");
}

} // namespace socketerrors
