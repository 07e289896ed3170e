/*
 * Passes the send path's questions and lines straight to one AutoLog and keeps no copies, so an
 * option changed there holds from the next call on.
 */
#pragma once

#include "AutoLog.h"
#include "KelvoSendLog.h"

// The AutoLog as the bus control's send path sees it.
class AutoLogSendLog : public KelvoSendLog
{
public:
    explicit AutoLogSendLog(AutoLog &log)
        : m_log(log)
    {}

    bool autoLogOn() const override { return m_log.autoLogOn; }
    int logFlags() const override { return m_log.options.LogFlags; }
    QString byteDelimiter() const override { return m_log.options.ByteDelimiter; }
    QString txMarker() const override { return m_log.options.TxMarker; }
    void logData(const QString &line, bool isTagData) override { m_log.logData(line, isTagData); }

private:
    // Held by reference, so the AutoLog has to outlive this object.
    AutoLog &m_log;
};
