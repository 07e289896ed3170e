#pragma once

#include "CBusNode.h"

// A device in its boot loader: takes the records of a firmware update file,
// each a command byte and its data, and acknowledges each with a reply word.
class CBootNode : public CBusNode
{
public:
    using CBusNode::CBusNode;
    // A boot-loader view of a device node (same link, address and identity).
    explicit CBootNode(const CBusNode &node)
        : CBusNode(node)
    {}

    // The reply word a record expects: 0 for 3F 01, the word in bytes 2 and
    // 3 plus 1 for 3F with a second byte above 1, else 1.
    static quint16 ExpectedReplyWord(const quint8 *record, int count);
    // Sends the record up to `tries` times until the boot loader answers
    // with the expected word; the node's last result.
    int SendUpdateRecord(const quint8 *record, int count, quint16 *replyWord, int tries);
};
