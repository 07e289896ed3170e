/*
 * Turns the choices of the lock and AFI dialogs into reader requests. Both send functions first
 * store the choice in the record, then stop if there is no tag type code. Type 1 goes through
 * dedicated ReaderCommands calls, while other types get one command whose bytes are put together
 * here. Setting the AFI on type 1 is a read, change and write sequence that waits on flags in the
 * sender's ReaderState.
 */
#include "TagSecurity.h"

#include "CancelState.h"
#include "CommandSender.h"
#include "ReaderCommands.h"
#include "ReaderState.h"
#include "WaitUntil.h"

#include <QStringList>

namespace transponder {
namespace {

constexpr int CmdSecurity = 134;
constexpr int CmdWriteAfi = 135;
constexpr quint8 SecurityLock = 0x01;
constexpr quint8 SecurityStatus = 0x02;
constexpr qint16 TagTypeIcode = 1;
constexpr int AfiBlock = 4;
constexpr int AfiBlockBytes = 4;
constexpr int AfiCount = 256;

} // namespace

QString lockConfirmationText(int blockPosition)
{
    return QStringLiteral("Warning !\r\nchanging the security status of a block can't be undone "
                          "!\r\n\r\nDo you want to lock block %1 ?")
        .arg(blockPosition);
}

bool sendLock(ReaderCommands &commands, CommandSender &sender, const LockSelection &selection,
              const MsgBox::Presenter &ask, TagOpSettings &record)
{
    // Stored before the early returns, so a declined question still keeps the block and serial
    // choice. Without a type code the earlier TagType stays.
    record.BlockNumber = static_cast<qint16>(selection.blockPosition);
    record.TagType = selection.tagTypeCode.value_or(record.TagType);
    record.serialIndex = static_cast<qint16>(selection.serialIndex);
    if (!selection.tagTypeCode)
        return false;
    const qint16 code = *selection.tagTypeCode;
    if (selection.mode == LockMode::Lock) {
        // A status request skips the question. An answer other than Yes ends the call with nothing
        // sent.
        const int answer = ask(lockConfirmationText(selection.blockPosition), LockTitle,
                               MsgBox::YesNoCancel | MsgBox::Exclamation | MsgBox::DefaultButton2);
        if (answer != MsgBox::Yes)
            return false;
    }
    if (code == TagTypeIcode) {
        if (selection.mode == LockMode::Lock)
            commands.busWriteLockHeader(selection.serialText);
        else
            commands.busReadSecurityStatus(commands.hexToTagBlock(selection.serialText, 0));
        return true;
    }
    QByteArray data;
    // The byte order is action, type code, block position, serial number. Locking block 5 on type
    // 3 starts with 01 03 05.
    data.append(char(selection.mode == LockMode::Lock ? SecurityLock : SecurityStatus));
    data.append(char(code));
    data.append(char(selection.blockPosition));
    data.append(commands.hexToTagBlock(selection.serialText, code));
    sender.sendBusCommandBytes(CmdSecurity, data);
    return true;
}

QByteArray afiBlockData(const QByteArray &blockRead, int afi)
{
    // A write without data bytes is how the reader is told to lock a block:
    // the block goes back as it was read, with the new AFI in its first byte.
    QByteArray data = blockRead.left(AfiBlockBytes);
    // left() caps the length at 4, so the pad count is never negative, and data[0] exists even
    // after an empty read. A read of 10 20 with AFI 7 gives 07 20 00 00.
    data.append(QByteArray(AfiBlockBytes - data.size(), '\0'));
    data[0] = char(afi);
    return data;
}

QStringList afiList()
{
    QStringList list;
    // Position and value have to agree, because sendAfi uses the list position as the AFI byte; 7
    // is shown as "007".
    for (int i = 0; i < AfiCount; ++i)
        list << QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
    return list;
}

void sendAfi(ReaderCommands &commands, CommandSender &sender, const AfiSelection &selection,
             const AfiWaitServices &services, TagOpSettings &record)
{
    record.TagType = selection.tagTypeCode.value_or(record.TagType);
    record.serialIndex = static_cast<qint16>(selection.serialIndex);
    if (!selection.tagTypeCode)
        return;
    const QByteArray serial = commands.hexToTagBlock(selection.serialText, 0);
    if (*selection.tagTypeCode != TagTypeIcode) {
        QByteArray data;
        data.append(char(*selection.tagTypeCode));
        data.append(serial);
        data.append(char(selection.afiPosition));
        sender.sendBusCommandBytes(CmdWriteAfi, data);
        return;
    }

    ReaderState &state = sender.state();
    const bool *cancel = services.cancel ? &services.cancel->cancelRequested : nullptr;
    // Cleared before the request, so that a flag left from an earlier reply cannot end the wait at
    // once.
    state.flags.tagDataReceived = false;
    commands.busReadAfi(serial);
    waitUntil([&] { return state.flags.tagDataReceived; }, AfiStepWaitMs, cancel, services.clock);
    // The wait can also end without a reply, hence the second look at the flag. The block number
    // check keeps another block's data from being written into block 4.
    if (!state.flags.tagDataReceived || state.tagRecord.blockNumber != AfiBlock)
        return;

    // There is no return between here and the matching call with false; one added in between would
    // leave the message boxes off.
    if (services.suppressMessageBoxes)
        services.suppressMessageBoxes(true);
    TagCommand write;
    write.blockCount = 1;
    write.tagType = TagTypeIcode;
    write.firstBlock = AfiBlock;
    write.blockSize = AfiBlockBytes;
    write.serialNumber = serial;
    write.data = afiBlockData(state.tagRecord.blockData, selection.afiPosition);
    state.flags.writeDone = false;
    commands.busWriteTag(write);
    waitUntil([&] { return state.flags.writeDone; }, AfiStepWaitMs, cancel, services.clock);
    // The read back is sent only once the write is confirmed, and its reply is not waited for
    // here.
    if (state.flags.writeDone)
        commands.busReadAfi(serial);
    if (services.suppressMessageBoxes)
        services.suppressMessageBoxes(false);
}

} // namespace transponder
