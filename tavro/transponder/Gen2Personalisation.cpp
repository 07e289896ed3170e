/*
 * Turns a personalisation job into one request for a transponder and steps the job's numbers.
 * personalisationRequest collects the parts the job switches on, using serialToBytes for the
 * address and gen2LockPayload for the lock bits. stepNumber is independent of it and changes the
 * caller's bytes in place, going through decimal text because the numbers are wider than the
 * built-in integers. No state is kept between calls, so the caller decides when a number moves on.
 */
#include "Gen2Personalisation.h"

#include "DecimalText.h"
#include "HexPairs.h"
#include "cHexDez.h"

#include <algorithm>

namespace transponder {
namespace {

constexpr int PcBlock = 65;
constexpr int AccessBlock = 2;
constexpr int KillBlock = 0;
constexpr int PasswordBlocks = 2;
constexpr int EpcBlocks = 6;
constexpr int MinDecimalDigits = 12;

quint32 bigEndian32(const QByteArray &bytes)
{
    quint32 value = 0;
    // At most the first PasswordLength bytes count, the first one highest: 12 34 56 78 gives
    // 0x12345678. Empty input gives 0.
    for (char b : bytes.left(gen2::PasswordLength))
        value = (value << 8) | quint8(b);
    return value;
}

quint32 areaBits(bool change, qint16 option, int pair)
{
    // An area that is not to change, or has an unknown option, adds no bits, so its lock status is
    // left out of the payload.
    if (!change || option < LockUnlocked || option > LockPermanentlyLocked)
        return 0;
    // Pair 0 is the kill password, the highest pair of each half.
    const int shift = 2 * (gen2::LockAreas - 1 - pair);
    // The upper ten bits are the mask that says which pairs apply, the lower ten hold the actions.
    // With five areas the EPC (pair 2) has shift 4, so option 2 gives 0xC000 | 0x20 = 0xC020.
    return (0x3u << (10 + shift)) | (quint32(option) << shift);
}

} // namespace

quint32 gen2LockPayload(const Gen2PersonalisationJob &job)
{
    return areaBits(job.killLockChange, job.killLockOption, 0) |
           areaBits(job.accessLockChange, job.accessLockOption, 1) |
           areaBits(job.epcLockChange, job.epcLockOption, 2) |
           areaBits(job.tidLockChange, job.tidLockOption, 3) |
           areaBits(job.userLockChange, job.userLockOption, 4);
}

QByteArray serialToBytes(const QString &serial)
{
    QByteArray bytes = hexPairsToBytes(serial);
    if (bytes.size() >= gen2::SerialLength)
        return bytes.left(gen2::SerialLength);
    return bytes + QByteArray(gen2::SerialLength - bytes.size(), '\0');
}

TagFunctionRequest personalisationRequest(const Gen2PersonalisationJob &job, const QString &serial)
{
    // The access password goes in ahead of the writes that may need it, and the lock follows them
    // so that it does not precede the data it protects.
    TagFunctionRequest request(serialToBytes(serial));
    if (job.useTransponderPassword)
        request.access(bigEndian32(job.transponderPassword));
    if (job.epcWrite)
        request.write(gen2::EpcBlock, EpcBlocks, gen2::BytesPerWord, job.epcData);
    if (job.pcWrite)
        request.write(PcBlock, 1, gen2::BytesPerWord, job.pcData);
    if (job.accessWrite)
        request.write(AccessBlock, PasswordBlocks, gen2::BytesPerWord, job.accessData);
    if (job.killWrite)
        request.write(KillBlock, PasswordBlocks, gen2::BytesPerWord, job.killData);
    if (job.userWrite)
        request.write(gen2::UserBlock, quint8(job.userBlockCount), gen2::BytesPerWord,
                      job.userData);
    if (const quint32 payload = gen2LockPayload(job))
        request.lock(payload);
    return request;
}

StepResult stepNumber(QByteArray &bytes, qint16 mode)
{
    if (bytes.isEmpty() || (mode != NumberingIncrement && mode != NumberingDecrement))
        return StepResult::Unchanged;
    // One less than zero would be a negative number, which the bytes cannot hold.
    if (mode == NumberingDecrement &&
        std::all_of(bytes.cbegin(), bytes.cend(), [](char b) { return b == 0; }))
        return StepResult::Unchanged;
    const QString step = mode == NumberingIncrement ? QStringLiteral("1") : QStringLiteral("-1");
    const QString hex = QString::fromLatin1(bytes.toHex()).toUpper();
    const std::optional<QString> decimal = cHexDez::tryHexdez(hex, MinDecimalDigits);
    if (!decimal)
        return StepResult::Overflow;
    // addDecimal needs normalised operands, so leading zeros are dropped first. For the bytes 00
    // FF the sum is 255 + 1 = 256, which becomes 0100 again at four digits.
    const QString sum =
        Module1::addDecimal(Module1::normalizeDecimal(*decimal), Module1::normalizeDecimal(step));
    const int digits = 2 * int(bytes.size());
    const std::optional<QString> result = cHexDez::tryDezhex(sum, qint16(digits));
    // One digit more than the bytes hold: the step would shift the number.
    if (!result || result->size() > digits)
        return StepResult::Overflow;
    // The caller's bytes are replaced only here, so each earlier return leaves the number as it
    // was.
    bytes = hexPairsToBytes(*result);
    return StepResult::Stepped;
}

QString overflowMessage(const QString &area)
{
    return QStringLiteral("The %1 cannot be increased any further: all its bytes are FF.\n"
                          "The number was not changed.")
        .arg(area);
}

QString lockButtonCaption(qint16 option)
{
    // The order must follow the LockOption values, since the option is the index. An option
    // outside 0 to 3 gives an empty text.
    static const QStringList captions = {
        QStringLiteral("unlocked..."), QStringLiteral("permanently unlocked..."),
        QStringLiteral("password protected..."), QStringLiteral("permanently locked...")};
    return captions.value(option);
}

QString lockSummaryText(qint16 option)
{
    static const QStringList texts = {
        QStringLiteral("unlocked"), QStringLiteral("permanently unlocked"),
        QStringLiteral("password protected"), QStringLiteral("permanently locked")};
    return texts.value(option);
}

} // namespace transponder
