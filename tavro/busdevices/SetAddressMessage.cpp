/*
 * Packs a device's serial number, type and new address into seven data bytes and broadcasts them,
 * borrowing the shared bus control's destination for that one send.
 */
#include "SetAddressMessage.h"

#include "CommandSender.h"
#include "KelvoComm.h"
#include "utl.h"

namespace SetAddressMessage {

QByteArray build(const QString &serialNumberHex, const QString &deviceTypeHex, int newAddress)
{
    QByteArray data =
        utl::hexToBytesLsbFirst(serialNumberHex.trimmed(), 2 * SerialBytes).left(SerialBytes);
    data += utl::hexToBytesLsbFirst(deviceTypeHex.trimmed(), 2 * TypeBytes).left(TypeBytes);
    data += char(quint8(newAddress));
    return data;
}

void send(CommandSender &sender, const QString &serialNumberHex, const QString &deviceTypeHex,
          int newAddress)
{
    KelvoComm &dc = sender.dc();
    // Left at 0, the destination would turn later polls of the current destination into
    // broadcasts.
    const int kept = dc.txDST();
    dc.setTxDST(BroadcastAddress);
    dc.setTxCMD(CmdSetAddress);
    dc.msgBufferTx().AppendBytes(build(serialNumberHex, deviceTypeHex, newAddress), true);
    sender.sendBusMessage();
    dc.setTxDST(kept);
}

} // namespace SetAddressMessage
