#pragma once

#include <QByteArray>
#include <QtGlobal>

struct BusReply;

// The reply parsers the bus reply dispatcher hands replies to beyond its
// own: tag data, status and configuration, programming information. Their
// owners implement it; the default of each is to ignore the reply.
class ReaderReplyParsers
{
public:
    virtual ~ReaderReplyParsers() = default;

    // Tag-data replies (64, 65, 134, 135) and the serial-number line of a
    // tag command that ended with `code` (an error byte or a reply code).
    virtual void singleTagReply(const BusReply &) {}
    virtual void multiTagReply(const BusReply &) {}
    virtual void securityStatusReply(const BusReply &) {}
    virtual void afiWrittenReply(const BusReply &) {}
    virtual void showTagNumberWithStatus(int /*code*/, bool /*error*/) {}

    // Status, channel and configuration replies.
    virtual void dispatchParameterReply(const QByteArray & /*data*/, int /*offset*/) {}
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
