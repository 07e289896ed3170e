/*
 * Rewrites the EPC bytes of a transponder whose serial number is partly made of those bytes.
 * writeEpc takes four requests from writeStepRequest and sends them one at a time, going on only
 * after a reply has set the shared writeDone flag. Between steps it patches its copy of the serial
 * number, because the next request must name the transponder by what the last write left there.
 * The order of the steps is therefore fixed.
 */
#include "EpcWrite.h"

#include "CommandSender.h"
#include "ReaderCommands.h"
#include "ReaderState.h"
#include "WaitUntil.h"

namespace modEPC {

namespace {

struct WriteStep
{
    int startBlock;
    int blockSize;
};
// Image bytes 16-23, 4-7, 2 and 3.
constexpr WriteStep Steps[] = {{2, 8}, {1, 4}, {2, 1}, {3, 1}};
constexpr int StepCount = 4;
// The serial bytes that steps 2 and 3 change.
constexpr int SerialTailFirst = 4;
constexpr int SerialHeaderByte = 2;

bool sendWriteAndWait(ReaderCommands &commands, CommandSender &sender, const TagCommand &request,
                      const EpcWriteServices &services)
{
    ReaderState &state = sender.state();
    // Cleared before sending, or the reply to the previous step would count as the answer to this
    // one.
    state.flags.writeDone = false;
    commands.busWriteTag(request);
    waitUntil([&] { return state.flags.writeDone; }, WriteStepWaitMs, nullptr, services.clock);
    return state.flags.writeDone;
}

} // namespace

TagCommand writeStepRequest(int step, const EpcTagImage &image, const QByteArray &serial)
{
    // A step outside 1 to 4 is clamped to the nearest one, which keeps the table index valid.
    const WriteStep &s = Steps[qBound(1, step, StepCount) - 1];
    TagCommand request;
    request.blockCount = 1;
    request.tagType = UcodeEpcTagType;
    request.firstBlock = s.startBlock;
    request.blockSize = s.blockSize;
    request.serialNumber = serial;
    // Block number times block size is the byte offset in the image: step 1 gives 2 * 8 = 16 and
    // takes bytes 16-23, step 2 gives 1 * 4 = 4 and takes bytes 4-7.
    const int first = s.startBlock * s.blockSize;
    for (int i = first; i < first + s.blockSize; ++i)
        request.data.append(char(image[size_t(i)]));
    return request;
}

int writeEpc(ReaderCommands &commands, CommandSender &sender, const QString &serialText,
             const EpcTagImage &image, const EpcWriteServices &services)
{
    QByteArray serial = commands.hexToTagBlock(serialText, 0);
    if (serial.size() < WriteSerialBytes)
        return 0;
    // The reply side's boxes stay quiet for the data block.
    if (services.suppressMessageBoxes)
        services.suppressMessageBoxes(true);
    const bool first =
        sendWriteAndWait(commands, sender, writeStepRequest(1, image, serial), services);
    // Switched back before the result is looked at, so a failed first step does not leave the
    // boxes off.
    if (services.suppressMessageBoxes)
        services.suppressMessageBoxes(false);
    if (!first)
        return 0;

    serial = commands.hexToTagBlock(serialText, 0);
    if (!sendWriteAndWait(commands, sender, writeStepRequest(2, image, serial), services))
        return 1;
    // The transponder now answers to its new serial bytes 4-7.
    for (int i = SerialTailFirst; i < WriteSerialBytes; ++i)
        serial[i] = char(image[size_t(i)]);
    if (!sendWriteAndWait(commands, sender, writeStepRequest(3, image, serial), services))
        return 2;
    // Patched only after step 3, which writes this byte and so still has to address the
    // transponder by its old value.
    serial[SerialHeaderByte] = char(image[SerialHeaderByte]);
    if (!sendWriteAndWait(commands, sender, writeStepRequest(4, image, serial), services))
        return 3;
    return StepCount;
}

} // namespace modEPC
