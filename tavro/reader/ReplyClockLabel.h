#pragma once

#include <QString>

// The status-bar label that shows the round trip of the last reply.
class ReplyClockLabel
{
public:
    virtual ~ReplyClockLabel() = default;

    virtual void setReplyTimeText(const QString &text) = 0;
};
