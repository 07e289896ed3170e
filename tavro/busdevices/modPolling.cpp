/*
 * Maps baud codes to rates and settings texts, formats and filters bus addresses, and sends a
 * single poll that borrows the bus control's destination.
 */
#include "modPolling.h"

#include "CommandSender.h"
#include "KelvoComm.h"

namespace modPolling {

qint32 baudRate(int baudCode)
{
    // Code 12 gives 115200, while an unlisted code such as 5 gives 9600, not 48000.
    switch (baudCode) {
    case 2:
    case 3:
    case 4:
    case 6:
    case 12:
    case 24:
        return baudCode * BaudUnit;
    default:
        return DefaultRate;
    }
}

QString baudText(int baudCode)
{
    return QString::number(baudRate(baudCode));
}

QString settingsTextForRate(const QString &rate)
{
    return rate + QStringLiteral(",n,8,1");
}

QString settingsText(int baudCode)
{
    return settingsTextForRate(baudText(baudCode));
}

void pollAddress(CommandSender &sender, int address)
{
    KelvoComm &dc = sender.dc();
    const int kept = dc.txDST();
    if (address != CurrentDestination)
        dc.setTxDST(address);
    sender.sendBusCommand(CmdPolling, {});
    dc.setTxDST(kept);
}

QString addressText(int address)
{
    // Only the low byte is shown: 10 and 266 both give "0A".
    return QStringLiteral("%1").arg(address & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

bool isListedAddress(int address)
{
    // 0x1F and 0x21 pass, 0x20 does not.
    return address >= 1 && address <= 255 && (address & 0x0F) != 0;
}

} // namespace modPolling
