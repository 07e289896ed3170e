#pragma once

#include "ModEpc.h"

#include <QString>

#include <functional>

class CommandSender;
class ReaderCommands;
class WaitClock;
struct TagCommand;

namespace modEPC {

// The texts the write window sent last; they live as long as the program
// runs (not in the INI file). Empty ones take the defaults when the window
// loads.
struct WriteEpcTexts
{
    QString companyPrefix;
    QString itemReference;
    QString serialNumber;
};
inline const WriteEpcTexts WriteEpcDefaults{QStringLiteral("027461"), QStringLiteral("5190372"),
                                            QStringLiteral("1")};

// Each write step's wait for its reply.
inline constexpr qint64 WriteStepWaitMs = 1000;
// The serial bytes the steps patch reach to index 7.
inline constexpr int WriteSerialBytes = 8;

struct EpcWriteServices
{
    const WaitClock *clock = nullptr; // none: the steady clock
    // Error and success boxes of the reply side off (true) and back (false).
    std::function<void(bool)> suppressMessageBoxes;
};

// The request of one write step (1-4) for `serial`: count 1, tag type 14,
// the image bytes of its block.
TagCommand writeStepRequest(int step, const EpcTagImage &image, const QByteArray &serial);

// Writes the EPC bytes of `image` to the transponder that `serialText`
// (hexadecimal) names, in four steps: image bytes 16-23, then 4-7, 2 and 3,
// following the serial number as it changes under the writes. Each step
// waits up to 1 s for a write reply without error; the first that gets
// none ends the sequence. Returns the number of steps done. A reader whose
// serial numbers are shorter than 8 bytes cannot follow the change: nothing
// is sent (0).
int writeEpc(ReaderCommands &commands, CommandSender &sender, const QString &serialText,
             const EpcTagImage &image, const EpcWriteServices &services);

} // namespace modEPC
