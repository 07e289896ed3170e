/*
 * Runs the jobs on one bus node: identify it, watch it, change its baud rate or address, and reset
 * it. The jobs share m_node, which talks through m_link either directly or through a chain of
 * CSearchNode hops kept in m_hops. A route set by ParseRoute or RouteThroughRouter therefore
 * applies to the jobs that follow, until it is replaced or cleared. Jobs return a result code and
 * tell the operator the rest through the log, status and progress calls.
 */
#include "CBusMaster.h"

#include "CommPortControl.h"

namespace {

// The width is a minimum: 5 with width 2 gives "05", but a longer value is not cut.
QString hex(quint32 value, int width)
{
    return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0')).toUpper();
}

// "v%u.%02X" of a version word.
QString version(quint16 word)
{
    // The high byte is shown in decimal and the low byte in hex: 0x021A gives "v2.1A".
    return QStringLiteral("v%1.%2").arg(word >> 8).arg(hex(word & 0xFF, 2));
}

// Takes both cases and gives -1 for anything that is not a hex digit, which ParseRoute relies on.
int hexDigit(QChar c)
{
    return int(QStringLiteral("0123456789ABCDEF").indexOf(c.toUpper()));
}

} // namespace

// The node starts at address 0 directly on the link, with no hop between.
CBusMaster::CBusMaster(CommPortControl &port, WorkerHost *host, WorkerClock &clock,
                       BusAddressing *addressing, BusClock *busClock)
    : CPortThread(port, host, clock)
    , m_link(port.api(), addressing, busClock)
    , m_node(&m_link, 0)
{}

QString CBusMaster::DescribeConnection(CBusNode &node, bool warn)
{
    // The third placeholder is a label because secondVersion() is shown as "BL" for a running
    // application but as "HW" for a boot loader.
    const QString versions3 = QStringLiteral("  PRG:%1  %2:%3  IBL:%4");
    const QString device =
        hex(node.deviceType(), 4) + QLatin1Char('/') + QString::number(node.serialNumber());
    switch (node.kind()) {
    case CBusNode::Application:
        return QStringLiteral("ADR %1 : connected to Device ").arg(hex(node.Responder(), 2)) +
               device +
               versions3.arg(version(node.applicationVersion()), QStringLiteral("BL"),
                             version(node.secondVersion()), version(node.updaterVersion()));
    case CBusNode::BootLoaderRuns:
    case CBusNode::BootLoaderNoApplication: {
        const QString prefix = node.kind() == CBusNode::BootLoaderNoApplication && warn
                                   ? QStringLiteral("Application not valid!\r\n")
                                   : QString();
        return prefix +
               QStringLiteral("ADR %1 : connected to BOOTLOADER ").arg(hex(node.Responder(), 2)) +
               device +
               versions3.arg(version(node.applicationVersion()), QStringLiteral("HW"),
                             version(node.secondVersion()), version(node.updaterVersion()));
    }
    default:
        return QStringLiteral("connect failed!\r\n");
    }
}

int CBusMaster::PrintConnection(CBusNode &node, bool warn)
{
    LogLine(DescribeConnection(node, warn) + QStringLiteral("\r\n"));
    const int kind = node.kind();
    // Callers get a kind from 0 to 3; any other value becomes 0.
    return kind >= 0 && kind <= 3 ? kind : 0;
}

// Compares with the job's own node when b is null. The bus address is left out, so the same device
// at another address does not count as different.
bool CBusMaster::IdentityDiffers(const CBusNode &a, const CBusNode *b) const
{
    const CBusNode &other = b ? *b : m_node;
    return a.deviceType() != other.deviceType() || a.serialNumber() != other.serialNumber() ||
           a.applicationVersion() != other.applicationVersion() ||
           a.secondVersion() != other.secondVersion() ||
           a.updaterVersion() != other.updaterVersion();
}

int CBusMaster::GetVersion(quint8 address)
{
    SetStatus(QStringLiteral("get version ..."));
    m_node.SetAddress(address);
    const int kind = m_node.IdentifyRetry(VersionReplyMs, VersionTries);
    ClearStatus();
    PrintConnection(m_node, true);
    return kind == CBusNode::Unknown ? ResultFailed : ResultDone;
}

int CBusMaster::CheckConnection()
{
    // A single try, unlike GetVersion, so one missed reply already reports the connection as lost.
    const int kind = m_node.IdentifyRetry(CheckReplyMs, 1);
    CBusInterface *wrapped = m_node.Wrapped();
    const QString text = hex(m_node.Address(), 2) + QLatin1Char('@') +
                         (wrapped ? wrapped->GetDescription() : QString());
    // The line blinks: the text on odd repetitions, a blank on even ones.
    const bool odd = (followUpCount() & 1) != 0;
    switch (kind) {
    case CBusNode::Application:
        SetStatus(odd ? QStringLiteral("connected to device ") + text : QStringLiteral(" "));
        return ResultDone;
    case CBusNode::BootLoaderRuns:
    case CBusNode::BootLoaderNoApplication:
        SetStatus(odd ? QStringLiteral("connected to boot loader ") + text : QStringLiteral(" "));
        return ResultDone;
    default:
        SetStatus(QStringLiteral("lost connection"));
        return ResultFailed;
    }
}

int CBusMaster::ChangeBaudJob(quint32 baud)
{
    if (baud == 0)
        return ResultBadData;
    // A node still at address 0 is identified first. The result is not looked at here; the change
    // itself decides success.
    if (m_node.Address() == 0)
        GetVersion(0);
    // Read before the change, so the log can still name the old rate.
    const quint32 old = m_link.GetBaudRate();
    if (!m_node.ChangeBaudRate(baud)) {
        LogLine(QStringLiteral("baud rate change failed\r\n"));
        return ResultFailed;
    }
    // Reached only after the node accepted the change, so a failed one leaves the job's rate as it
    // was.
    setJobBaud(baud);
    LogLine(QStringLiteral("baud rate changed from %1 to %2\r\n").arg(old).arg(baud));
    ClearStatus();
    return ResultDone;
}

int CBusMaster::ChangeAddressJob(quint8 address)
{
    if (address == 0)
        return ResultBadData;
    if (m_node.Address() == 0)
        GetVersion(0);
    // The low digit must not be 0: 0x20 is refused, 0x21 goes on.
    if ((address & 0x0F) == 0) {
        LogLine(QStringLiteral("%1 is not a valid address\r\n").arg(hex(address, 2)));
        return ResultBadData;
    }
    const quint8 old = m_node.Address();
    bool ok = true;
    // Asking for the present address skips the probing and the change, and ends as a success.
    if (address != old) {
        // The probe uses the same route as the node, so it asks on the bus where the new address
        // would be used.
        CBusNode probe(m_node.Wrapped(), address);
        ok = false;
        for (int i = 1; i <= AddressCheckTries; ++i) {
            SetProgress(i, AddressCheckTries + 1, QStringLiteral("check if address free"));
            // Any reply means the address is taken and ends the loop with ok still false.
            if (probe.IdentifyRetry(AddressCheckReplyMs, 1) != CBusNode::Unknown) {
                LogLine(QStringLiteral("bus address %1 seems to be in use already\r\n")
                            .arg(hex(address, 2)));
                break;
            }
            // The change is sent only once every try stayed silent; a single missed reply is not
            // taken as proof of a free address.
            if (i == AddressCheckTries)
                ok = m_node.ChangeAddress(address) != 0;
        }
    }
    ClearProgress();
    ClearStatus();
    if (!ok) {
        LogLine(QStringLiteral("bus address change failed\r\n"));
        return ResultFailed;
    }
    LogLine(
        QStringLiteral("bus address changed from %1 to %2\r\n").arg(hex(old, 2), hex(address, 2)));
    return ResultDone;
}

int CBusMaster::ResetJob()
{
    SetStatus(QStringLiteral("execute reset command"));
    SetProgress(0, ResetPolls);
    m_node.Reset(ResetReplyMs);
    for (int i = 1; i <= ResetPolls; ++i) {
        SetProgress(i, ResetPolls);
        // Polls until the node replies again. Running out of polls is not a failure: the job ends
        // with ResultDone either way.
        if (m_node.IdentifyRetry(ResetReplyMs, 1) != CBusNode::Unknown)
            break;
    }
    ProgressWait(100, 100);
    ClearStatus();
    return ResultDone;
}

int CBusMaster::ClosePort()
{
    // The port is closed first and the receiver reset after it; the result returned is that of the
    // close.
    const int result = CPortThread::ClosePort();
    m_link.ResetReceiver();
    return result;
}

void CBusMaster::clearRoute()
{
    // The node is moved back to the link before the hops are destroyed, as it may still point to
    // the last of them.
    m_node.SetWrapped(&m_link);
    m_hops.clear();
}

void CBusMaster::RouteThroughRouter(quint8 routerAddress)
{
    clearRoute();
    m_hops.push_back(std::make_unique<CSearchNode>(&m_link, routerAddress));
    m_node.SetWrapped(m_hops.back().get());
}

// Returns 0 for a usable text and 1 for a malformed one. The old route is gone in both cases, and
// a malformed text leaves the port name unchanged.
int CBusMaster::ParseRoute(const QString &text, quint8 targetAddress)
{
    clearRoute();
    m_routeAddress = 0;
    if (text.isEmpty())
        return 0;
    const qsizetype last = text.lastIndexOf(QLatin1Char('@'));
    if (last < 0) {
        setJobPortName(text);
        return 0;
    }
    // Everything up to the last "@" is "HH@" groups; read from the port
    // leftwards, so the first group is the hop next to the port.
    if ((last + 1) % 3 != 0)
        return 1;
    std::vector<quint8> groups;
    // In "12@34@COM1" the last "@" is at 5, so 34 is read first and then 12 at position 2. The
    // check above guarantees that at - 2 is never negative.
    for (qsizetype at = last; at > 0; at -= 3) {
        const int high = hexDigit(text[at - 2]), low = hexDigit(text[at - 1]);
        if (text[at] != QLatin1Char('@') || high < 0 || low < 0)
            return 1;
        groups.push_back(quint8(high * 16 + low));
    }
    setJobPortName(text.mid(last + 1));
    // Without a target address the leftmost group is the target and not a hop: in the example
    // m_routeAddress becomes 0x12 and only 0x34 stays in the chain.
    if (targetAddress == 0 && !groups.empty()) {
        m_routeAddress = groups.back();
        groups.pop_back();
    }
    CBusInterface *inner = &m_link;
    // Each hop wraps the one before it, starting at the link, so the node ends up behind the hop
    // farthest from the port.
    for (const quint8 hop : groups) {
        m_hops.push_back(std::make_unique<CSearchNode>(inner, hop));
        inner = m_hops.back().get();
    }
    m_node.SetWrapped(inner);
    return 0;
}
