#pragma once

#include "KelvoFrame.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

// A reply too short for what its parser must read. The reply handler turns
// it into the "unexpected data received" box.
class MalformedReply : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One received bus reply as the reply parsers read it: the reply code the
// handler was raised with and the decoded frame. A value, so a parser that
// waits (and lets further replies arrive) keeps reading its own reply. Every
// read is bounds-checked: a byte beyond the end reads as 0.
struct BusReply
{
    int code = 0;
    KelvoFrame frame;

    int err() const { return frame.fields.rxERR; }
    int err2() const { return frame.fields.rxERR2; }
    bool routed() const { return frame.fields.RxRouting; }
    int source() const { return frame.fields.rxSRC; }
    const QByteArray &data() const { return frame.data; }
    int dataLength() const { return int(frame.data.size()); }
    // Data byte `index` counted from 0; 0 outside the data.
    quint8 byte(qsizetype index) const
    {
        return index >= 0 && index < frame.data.size() ? quint8(frame.data.at(index)) : 0;
    }
    // The data from byte `from` on (empty when there are fewer).
    QByteArray dataFrom(qsizetype from) const
    {
        return from < frame.data.size() ? frame.data.mid(qMax<qsizetype>(0, from)) : QByteArray();
    }
    // Throws MalformedReply unless the reply holds at least `count` data bytes.
    void need(qsizetype count) const
    {
        if (frame.data.size() < count)
            throw MalformedReply("reply shorter than its layout");
    }
    // The whole unstuffed frame as "FD 3F ... " (two digits and a blank each).
    QString frameHex() const
    {
        QString out;
        for (char c : frame.raw)
            out += QStringLiteral("%1 ").arg(quint8(c), 2, 16, QLatin1Char('0')).toUpper();
        return out;
    }
};
