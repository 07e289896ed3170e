/*
 * Sends firmware update records to a boot loader, repeating a record until the reply word matches
 * the one computed from its own bytes.
 */
#include "CBootNode.h"

namespace {

constexpr quint8 UpdateCommand = 0x3F;
constexpr quint32 RecordReplyMs = 800;

} // namespace

quint16 CBootNode::ExpectedReplyWord(const quint8 *record, int count)
{
    if (count >= 2 && record[0] == UpdateCommand && record[1] == 0x01)
        return 0;
    if (count >= 2 && record[0] == UpdateCommand && record[1] > 1) {
        // The word is stored low byte first: 3F 02 34 12 holds 0x1234 and expects 0x1235, while
        // 0xFFFF wraps to 0.
        const quint16 word = count >= 4 ? quint16(record[2] | (record[3] << 8)) : 0;
        return quint16(word + 1);
    }
    return 1;
}

int CBootNode::SendUpdateRecord(const quint8 *record, int count, quint16 *replyWord, int tries)
{
    const quint16 expected = ExpectedReplyWord(record, count);
    for (int i = 0; i < tries; ++i) {
        SendCommand(record, count);
        WaitIfAddressed(RecordReplyMs);
        const quint8 r = m_lastResult;
        if (r == NoReply)
            continue;
        // Any result but the two boot loader ones ends the tries at once and leaves replyWord
        // untouched.
        if (r != BootLoaderNoApplication && r != BootLoader)
            return r;
        if (Remaining() < 2)
            return 0;
        const quint16 word = ReadU16();
        if (word == expected) {
            if (replyWord)
                *replyWord = word;
            return r;
        }
    }
    return m_lastResult;
}
