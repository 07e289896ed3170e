#pragma once

#include "TagFunctionRequest.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Personalising EPC class 1 Gen 2 transponders one after another with one
// job: new EPC and PC, passwords, user memory and lock status, the EPC or
// the user data stepped by one after each acknowledged write.
namespace transponder {

// What happens to a number after an acknowledged write.
enum Numbering : qint16 { NumberingKeep = 0, NumberingIncrement = 1, NumberingDecrement = 2 };

// Gen2 lock actions, the options of an area.
enum LockOption : qint16 {
    LockUnlocked = 0,
    LockPermanentlyUnlocked = 1,
    LockPasswordProtected = 2,
    LockPermanentlyLocked = 3,
};
inline constexpr int MaxUserBlocks = 8;
inline constexpr int EpcBytes = 12;
inline constexpr int PcBytes = 2;

// The job of the program run; never stored.
struct Gen2PersonalisationJob
{
    bool epcWrite = false;
    qint16 epcNumbering = NumberingKeep;
    QByteArray epcData;
    bool epcLockChange = false;
    qint16 epcLockOption = 0;
    bool pcWrite = false;
    QByteArray pcData;
    bool accessWrite = false;
    QByteArray accessData;
    bool accessLockChange = false;
    qint16 accessLockOption = 0;
    bool killWrite = false;
    QByteArray killData;
    bool killLockChange = false;
    qint16 killLockOption = 0;
    bool tidLockChange = false;
    qint16 tidLockOption = 0;
    bool userWrite = false;
    qint16 userNumbering = NumberingKeep;
    QByteArray userData;
    bool userLockChange = false;
    qint16 userLockOption = 0;
    qint16 userBlockCount = 0;
    bool useTransponderPassword = false;
    QByteArray transponderPassword;
};

// The 20-bit Gen2 lock payload of the job's lock changes (0: none).
quint32 gen2LockPayload(const Gen2PersonalisationJob &job);

// The serial text as 12 bytes: pairs of digits from the left (a single last
// digit a byte of its own), cut to 12 or filled with zero bytes at the end.
QByteArray serialToBytes(const QString &serial);

// The request of one write: Access when the password is used, a Write per
// area, a Lock when the payload is not 0.
TagFunctionRequest personalisationRequest(const Gen2PersonalisationJob &job, const QString &serial);

// Steps a number of bytes (most significant first) as `mode` says.
enum class StepResult { Unchanged, Stepped, Overflow };
// +1 on bytes that are all FF would need one byte more: it is refused
// (Overflow) and the bytes stay. -1 on all zero bytes leaves them.
StepResult stepNumber(QByteArray &bytes, qint16 mode);
// The text shown when a step was refused.
QString overflowMessage(const QString &area);

// The captions of the options on the job dialog's lock buttons and in the
// write page's summary.
QString lockButtonCaption(qint16 option);
QString lockSummaryText(qint16 option);

} // namespace transponder
