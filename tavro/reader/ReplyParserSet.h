/*
 * Forwards each reply to one of three parsers through plain pointers, so the dispatchers deal with
 * a single object. The set keeps no state but these pointers and does not own the parsers: they
 * must live as long as replies can arrive.
 */
#pragma once

#include "ReaderReplyParsers.h"

// The reply parsers behind the dispatchers, one object: each reply goes to
// the parser that owns it (configuration and channel replies, status
// replies, the programming-information request). A missing one ignores its
// replies.
class ReplyParserSet : public ReaderReplyParsers
{
public:
    // Each pointer may stay null, and one object may fill more than one role.
    struct Parts
    {
        ReaderReplyParsers *config = nullptr;
        ReaderReplyParsers *status = nullptr;
        ReaderReplyParsers *programming = nullptr;
    };

    ReplyParserSet() = default;
    explicit ReplyParserSet(const Parts &parts)
        : m_parts(parts)
    {}
    // Replaces all three together: a role left out of `parts` becomes null, and its replies are
    // dropped from then on.
    void setParts(const Parts &parts) { m_parts = parts; }

    void dispatchParameterReply(const QByteArray &data, int offset, int error) override
    {
        if (m_parts.config)
            m_parts.config->dispatchParameterReply(data, offset, error);
    }
    void dispatchChannelReply(const QByteArray &data) override
    {
        if (m_parts.config)
            m_parts.config->dispatchChannelReply(data);
    }
    void asciiConfigReply(const QString &reply) override
    {
        if (m_parts.config)
            m_parts.config->asciiConfigReply(reply);
    }
    void uhfStatusReply(const QByteArray &data) override
    {
        if (m_parts.status)
            m_parts.status->uhfStatusReply(data);
    }
    void busStatusReply(const QByteArray &data) override
    {
        if (m_parts.status)
            m_parts.status->busStatusReply(data);
    }
    void asciiStatusReply(const QString &reply) override
    {
        if (m_parts.status)
            m_parts.status->asciiStatusReply(reply);
    }
    // Without a programming parser the answer is false, the same as when no request is running.
    bool programmingInfoRunning() const override
    {
        return m_parts.programming && m_parts.programming->programmingInfoRunning();
    }
    void parseProgH(const QByteArray &data) override
    {
        if (m_parts.programming)
            m_parts.programming->parseProgH(data);
    }
    // The reader error is passed in by the caller; the set does not look at it.
    void parseProgS(const QByteArray &data, quint8 lastReaderError) override
    {
        if (m_parts.programming)
            m_parts.programming->parseProgS(data, lastReaderError);
    }

private:
    Parts m_parts;
};
