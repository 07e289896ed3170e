// Decimal-text arithmetic and the personalisation's request, lock payload
// and numbering, without windows.

#include "Gen2Personalisation.h"
#include "DecimalText.h"

#include <gtest/gtest.h>

namespace {

using namespace transponder;

// Renders bytes as upper-case hex with one space between them, so an expectation reads like a byte
// dump. An empty array gives an empty string, which is how a missing record is recognised further
// down.
QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ')).toUpper();
}

TEST(DecimalTextTest, NormalisePadAndCompare)
{
    // Characters other than digits are dropped ("1a2" gives "12"), leading zeros go, and a minus
    // counts wherever it stands: "0-5" gives "-5". Zero never keeps a sign, so "-000" and a lone
    // "-" both become "0".
    const std::pair<const char *, const char *> normalised[] = {
        {"000255", "255"}, {"-0045", "-45"}, {"-0", "0"},   {"-000", "0"}, {"", "0"},
        {"-", "0"},        {"1a2", "12"},    {"--5", "-5"}, {"0-5", "-5"}, {"0", "0"}};
    for (const auto &[in, out] : normalised)
        EXPECT_EQ(Module1::normalizeDecimal(in), out) << in;
    // The second argument is the padding pattern, and its length is the least width: five zeros
    // turn "12" into "00012". Text that is already wider comes back uncut.
    EXPECT_EQ(Module1::padLeft("12", "00000"), "00012");
    EXPECT_EQ(Module1::padLeft("123456", "000"), "123456");
    EXPECT_EQ(Module1::signOf(""), 1);
    EXPECT_EQ(Module1::withoutSign("-12"), "12");
    const struct
    {
        const char *a;
        const char *b;
        // 0 means equal, 1 that a is greater, 2 that b is greater. The signs count: -10 against -9
        // gives 2, although 10 has the larger magnitude.
        int result;
    } compared[] = {{"10", "9", 1}, {"-10", "-9", 2}, {"-1", "1", 2}, {"123", "124", 2},
                    {"0", "0", 0},  {"-9", "-10", 1}, {"5", "-5", 1}};
    for (const auto &c : compared)
        EXPECT_EQ(Module1::compareDecimal(c.a, c.b), c.result) << c.a << " " << c.b;
}

TEST(DecimalTextTest, AddTable)
{
    // The rows cover a carry or borrow that changes the number of digits (999 + 1, 1000 - 1), sums
    // that cross zero (0 + -1, 3 + -5), and opposite numbers, which must give "0" without a sign.
    const struct
    {
        const char *a;
        const char *b;
        const char *sum;
    } cases[] = {{"255", "1", "256"},   {"256", "-1", "255"},    {"999", "1", "1000"},
                 {"1000", "-1", "999"}, {"0", "-1", "-1"},       {"-5", "3", "-2"},
                 {"5", "-5", "0"},      {"-999", "-1", "-1000"}, {"3", "-5", "-2"}};
    for (const auto &c : cases)
        EXPECT_EQ(Module1::addDecimal(c.a, c.b), c.sum) << c.a << " + " << c.b;
    // 2^96 - 1 plus 1, without loss.
    EXPECT_EQ(Module1::addDecimal("79228162514264337593543950335", "1"),
              "79228162514264337593543950336");
}

TEST(Gen2PersonalisationTest, LockPayloads)
{
    // Builds the whole request but looks only at its operations. The jobs passed in hold nothing
    // but lock choices, so the result is the Lock record alone, or an empty string.
    const auto lockRecord = [](const Gen2PersonalisationJob &job) {
        return hex(personalisationRequest(job, "E200").operations());
    };
    Gen2PersonalisationJob epc;
    epc.epcLockChange = true;
    epc.epcLockOption = LockPasswordProtected;
    // The payload has 20 bits, ten of mask above ten of action, and is sent left-aligned in three
    // bytes. For the EPC bank the mask is 0x0C000 and the action 10 is 0x00020; together 0x0C020,
    // shifted left by four bits, gives 0C 02 00.
    EXPECT_EQ(lockRecord(epc), "05 03 0C 02 00");

    Gen2PersonalisationJob all;
    all.epcLockChange = all.tidLockChange = all.accessLockChange = all.killLockChange =
        all.userLockChange = true;
    all.epcLockOption = all.tidLockOption = all.accessLockOption = all.killLockOption =
        all.userLockOption = LockPermanentlyLocked;
    EXPECT_EQ(lockRecord(all), "05 03 FF FF F0");
    all.epcLockOption = all.tidLockOption = all.accessLockOption = all.killLockOption =
        all.userLockOption = LockUnlocked;
    // Unlocking has the action bits 00, so only the ten mask bits remain: 0xFFC00 shifted by four
    // is FF C0 00. The mask is what tells "unlock" from "leave alone".
    EXPECT_EQ(lockRecord(all), "05 03 FF C0 00");

    Gen2PersonalisationJob user;
    user.userLockChange = true;
    user.userLockOption = LockPermanentlyUnlocked;
    EXPECT_EQ(lockRecord(user), "05 03 00 C0 10");

    Gen2PersonalisationJob passwords;
    passwords.accessLockChange = passwords.killLockChange = true;
    passwords.accessLockOption = passwords.killLockOption = LockPasswordProtected;
    EXPECT_EQ(lockRecord(passwords), "05 03 F0 28 00");
    // An option out of range adds nothing, mask bits included; no change, no
    // Lock record.
    passwords.accessLockOption = 4;
    // This is the payload before the shift. Access has dropped out, leaving the kill password with
    // mask 0xC0000 and action 0x00200.
    EXPECT_EQ(gen2LockPayload(passwords), 0xC0200u);
    EXPECT_EQ(lockRecord(Gen2PersonalisationJob()), "");
}

TEST(Gen2PersonalisationTest, RequestRecordsInOrder)
{
    Gen2PersonalisationJob job;
    job.epcWrite = true;
    job.epcData = QByteArray::fromHex("112233445566778899AABBCC");
    // The request starts with the serial in a record of its own, 0C being its length of 12, and
    // "E2001234" is filled up with zero bytes. The write record follows: the target byte 42, then
    // 06 words of 02 bytes, which is the 12 bytes of EPC data.
    EXPECT_EQ(hex(personalisationRequest(job, "E2001234").data()),
              "10 0C E2 00 12 34 00 00 00 00 00 00 00 00 02 42 06 02 11 22 33 44 55 66 77 88 "
              "99 AA BB CC");
    job.useTransponderPassword = true;
    job.transponderPassword = QByteArray::fromHex("01020304");
    job.pcWrite = true;
    job.pcData = QByteArray::fromHex("3000");
    job.accessWrite = true;
    job.accessData = QByteArray::fromHex("11223344");
    job.killWrite = true;
    job.killData = QByteArray::fromHex("55667788");
    job.userWrite = true;
    // Three words of two bytes match the six bytes of user data set below; the count appears as 03
    // in the C0 record.
    job.userBlockCount = 3;
    job.userData = QByteArray::fromHex("A1A2A3A4A5A6");
    job.epcLockChange = true;
    job.epcLockOption = LockPasswordProtected;
    // The password record comes first and the lock last, whatever order the job fields were set
    // in. In the target byte the upper two bits are the memory bank and the lower six the word
    // address: 42 is bank 1 word 2 (EPC), 41 word 1 (PC), 02 and 00 the access and kill passwords
    // in bank 0, and C0 the start of bank 3.
    EXPECT_EQ(hex(personalisationRequest(job, "E2001234").operations()),
              "01 04 01 02 03 04 "
              "02 42 06 02 11 22 33 44 55 66 77 88 99 AA BB CC "
              "02 41 01 02 30 00 "
              "02 02 02 02 11 22 33 44 "
              "02 00 02 02 55 66 77 88 "
              "02 C0 03 02 A1 A2 A3 A4 A5 A6 "
              "05 03 0C 02 00");
    // The serial: padded at its end, a single last digit a byte of its own.
    EXPECT_EQ(hex(serialToBytes("E2001")), "E2 00 01 00 00 00 00 00 00 00 00 00");
    // Thirteen bytes go in and the result is cut to twelve: the final 77 is lost.
    EXPECT_EQ(hex(serialToBytes("300833B2DDD901400000000177")),
              "30 08 33 B2 DD D9 01 40 00 00 00 01");
}

TEST(Gen2PersonalisationTest, NumberingSteps)
{
    // stepNumber changes the array in place and treats it as one number with the highest byte
    // first, so FF plus 1 carries into the byte before it. right(5) below is the last two bytes in
    // hex with their space.
    QByteArray epc = QByteArray::fromHex("3008000000000000000000FF");
    EXPECT_EQ(stepNumber(epc, NumberingIncrement), StepResult::Stepped);
    EXPECT_EQ(hex(epc).right(5), "01 00");
    EXPECT_EQ(stepNumber(epc, NumberingDecrement), StepResult::Stepped);
    EXPECT_EQ(hex(epc).right(5), "00 FF");
    EXPECT_EQ(stepNumber(epc, NumberingKeep), StepResult::Unchanged);
    // Counting down stops at zero. It does not wrap round to all FF, and it reports Unchanged, not
    // Overflow.
    QByteArray zero(12, '\0');
    EXPECT_EQ(stepNumber(zero, NumberingDecrement), StepResult::Unchanged);
    EXPECT_EQ(zero, QByteArray(12, '\0'));
    // All FF: one digit more than the bytes hold; refused, bytes kept.
    for (int size : {2, 12, 16}) {
        QByteArray full(size, '\xFF');
        EXPECT_EQ(stepNumber(full, NumberingIncrement), StepResult::Overflow) << size;
        EXPECT_EQ(full, QByteArray(size, '\xFF'));
    }
    // 128-bit user data step across bytes.
    QByteArray user = QByteArray::fromHex("00FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF");
    EXPECT_EQ(stepNumber(user, NumberingIncrement), StepResult::Stepped);
    EXPECT_EQ(user, QByteArray::fromHex("01000000000000000000000000000000"));
    QByteArray empty;
    EXPECT_EQ(stepNumber(empty, NumberingIncrement), StepResult::Unchanged);
}

} // namespace
