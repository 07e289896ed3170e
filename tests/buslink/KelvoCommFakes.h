/*
 * Provides the test doubles that the bus control tests plug in where the control expects its
 * services and its transport. The service fakes answer from plain public fields, so a test can
 * change an answer between two calls, and they record what the control hands them. The link fake
 * keeps what is written and raises its signals synchronously, inside the call that causes them.
 * Tests can therefore check results right after a send or an arrive() without running an event
 * loop.
 */
#pragma once

#include "HexBytes.h"
#include "KelvoComm.h"
#include "KelvoConnectionState.h"
#include "KelvoLink.h"
#include "KelvoMessageNumbering.h"
#include "KelvoReplyFlags.h"
#include "KelvoSendLog.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <functional>

#include <gtest/gtest.h>

namespace kelvotest {

using testsupport::hex;
using testsupport::spaced;

// Cuts the content to Count() bytes, so a comparison covers just what the buffer counts as its
// own.
inline QByteArray bytesOf(const bstring &b)
{
    return b.Value(0).left(b.Count());
}

struct FakeReplyFlags : KelvoReplyFlags
{
    bool busy = false;
    bool msgReceivedBusy() const override { return busy; }
};

struct FakeConnection : KelvoConnectionState
{
    bool open = true;
    bool connectionOpen() const override { return open; }
};

struct FakeLog : KelvoSendLog
{
    bool on = true;
    int flags = LogSentMessages;
    QString delimiter = QStringLiteral(" ");
    QString marker = QStringLiteral("TX-> ");
    QStringList lines;

    bool autoLogOn() const override { return on; }
    int logFlags() const override { return flags; }
    QString byteDelimiter() const override { return delimiter; }
    QString txMarker() const override { return marker; }
    // Tag data is reported as a test failure here, because the lines expected through this fake
    // are those of sent frames.
    void logData(const QString &line, bool isTagData) override
    {
        EXPECT_FALSE(isTagData);
        lines.append(line);
    }
};

struct FakeNumbering : KelvoMessageNumbering
{
    bool handler = true;
    // Returning true means the frame is to be dropped; the default lets frames through.
    std::function<bool(const KelvoRxFields &)> drop = [](const KelvoRxFields &) { return false; };
    QList<KelvoRxFields> checked;
    int timeouts = 0;

    bool handlerEnabled() const override { return handler; }
    bool checkMessageNumber(const KelvoRxFields &frame) override
    {
        // Recorded before the decision, so checked also counts the frames that drop() rejects.
        checked.append(frame);
        return drop(frame);
    }
    void msgCountTimeout() override { ++timeouts; }
};

// A transport that records what is written and reports every write as sent.
class FakeLink : public KelvoLink
{
public:
    explicit FakeLink(ConnectionType type = ConnectionTcp)
        : m_type(type)
    {}

    ConnectionType connectionType() const override { return m_type; }
    bool open() override { return m_open = true; }
    void close() override
    {
        m_open = false;
        ++closes;
    }
    bool isOpen() const override { return m_open; }
    // One list entry for each call, so writes.size() tells byte-wise sending from sending in one
    // block.
    void writeByte(quint8 b) override
    {
        writes.append(QByteArray(1, char(b)));
        emit byteSent(b);
    }
    void writeBytes(QByteArrayView bytes) override
    {
        writes.append(bytes.toByteArray());
        // Raised before writeBytes() returns, so a slot can send another frame while the outer
        // write is still running. The outer bytes are already in writes by then, which keeps the
        // list in the order the writes began.
        emit bytesSent(bytes.toByteArray());
    }
    void poll() override { ++polls; }

    // As if the transport had received these bytes.
    void arrive(const QByteArray &bytes) { emit bytesReceived(bytes); }

    QByteArray written() const { return writes.join(); }

    QList<QByteArray> writes;
    int polls = 0;
    int closes = 0;

private:
    ConnectionType m_type;
    // Open from the start, so a test can send without calling open().
    bool m_open = true;
};

} // namespace kelvotest
