#pragma once

#include "MsgBox.h"
#include "TagOpSettings.h"

#include <QString>

#include <functional>
#include <optional>

class CommandSender;
class ReaderCommands;
class WaitClock;
struct CancelState;

// The lock dialog's and the AFI dialog's requests, decided without widgets.
namespace transponder {

enum class LockMode { GetStatus, Lock };

struct LockSelection
{
    LockMode mode = LockMode::GetStatus;
    int blockPosition = -1;
    std::optional<qint16> tagTypeCode;
    QString serialText;
    int serialIndex = -1;
};

QString lockConfirmationText(int blockPosition);
inline const QString LockTitle = QStringLiteral("LOCK block");

// Sends the status request, or, after the operator answered Yes to the
// confirmation, the lock request; stores the choice in `record` either way.
// Returns true when something was sent.
bool sendLock(ReaderCommands &commands, CommandSender &sender, const LockSelection &selection,
              const MsgBox::Presenter &ask, TagOpSettings &record);

// "000".."255": the AFI is the position in this list.
QStringList afiList();

struct AfiSelection
{
    std::optional<qint16> tagTypeCode;
    QString serialText;
    int serialIndex = -1;
    int afiPosition = 0;
};

// What the tag type 1 sequence needs to wait on the replies.
struct AfiWaitServices
{
    CancelState *cancel = nullptr;
    const WaitClock *clock = nullptr;
    // Message boxes of the reply dispatcher off (true) and back (false).
    std::function<void(bool)> suppressMessageBoxes;
};

// What tag type 1 writes into its block 4: the 4 bytes read from it, the AFI
// in the first.
QByteArray afiBlockData(const QByteArray &blockRead, int afi);

// Tag type 1 reads block 4, writes it back with the new AFI and reads it
// again, each step awaited for up to 1 s; every other type gets command 135.
// Stores the tag type and serial index in `record`.
void sendAfi(ReaderCommands &commands, CommandSender &sender, const AfiSelection &selection,
             const AfiWaitServices &services, TagOpSettings &record);

constexpr qint64 AfiStepWaitMs = 1000;

} // namespace transponder
