#pragma once

#include <QByteArray>
#include <QtGlobal>

struct BusReply;

// The tag-data replies (64, 65, 134, 135) and the serial-number line of a
// tag command that ended with `code` (an error byte or a reply code).
// TagReplies implements it; tests use fakes.
class ReaderTagReplies
{
public:
    virtual ~ReaderTagReplies() = default;

    virtual void singleTagReply(const BusReply &) = 0;
    virtual void multiTagReply(const BusReply &) = 0;
    virtual void securityStatusReply(const BusReply &) = 0;
    virtual void afiWrittenReply(const BusReply &) = 0;
    virtual void showTagNumberWithStatus(const BusReply &, int code, bool error) = 0;
};

// The reply parsers the bus reply dispatcher hands replies to beyond the tag
// data: status and configuration, programming information. Their owners
// implement it; the default of each is to ignore the reply.
class ReaderReplyParsers
{
public:
    virtual ~ReaderReplyParsers() = default;

    // Status, channel and configuration replies.
    virtual void dispatchParameterReply(const QByteArray & /*data*/, int /*offset*/, int /*error*/)
    {}
    virtual void uhfStatusReply(const QByteArray & /*data*/) {}
    virtual void busStatusReply(const QByteArray & /*data*/) {}
    virtual void dispatchChannelReply(const QByteArray & /*data*/) {}

    // The ASCII configuration ("G") and status ("D") replies, whole.
    virtual void asciiConfigReply(const QString & /*reply*/) {}
    virtual void asciiStatusReply(const QString & /*reply*/) {}

    // The programming-information request.
    virtual bool programmingInfoRunning() const { return false; }
    virtual void parseProgH(const QByteArray & /*data*/) {}
    virtual void parseProgS(const QByteArray & /*data*/, quint8 /*lastReaderError*/) {}
};
