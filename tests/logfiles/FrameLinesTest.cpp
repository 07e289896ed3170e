#include "AutoLog.h"
#include "AutoLogHost.h"
#include "AutoLogSendLog.h"
#include "CIniFile.h"
#include "FakeLogClock.h"
#include "HexBytes.h"
#include "ReplyRig.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// A reader on a serial line that answers a version request.
class ReaderPeerLink : public KelvoLink
{
public:
    ConnectionType connectionType() const override { return ConnectionSerial; }
    bool open() override { return true; }
    void close() override {}
    bool isOpen() const override { return true; }
    void writeByte(quint8 b) override { writeBytes(QByteArray(1, char(b))); }
    void writeBytes(QByteArrayView bytes) override { emit bytesSent(bytes.toByteArray()); }
    // The reader's answer, after the frame has left.
    void answer() { emit bytesReceived(testsupport::hex("FF FF FB 11 21 02 00 01 02 21 CF FE")); }
};

// A version request sent through the bus control and the reader's reply
// received by it: both frame lines land in the AutoLog file.
TEST(FrameLinesTest, SentAndReceivedFramesOfAnExchange)
{
    const QString folder = testsupport::scratchDir() + QStringLiteral("/frame-lines");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    CIniFile ini(folder + QStringLiteral("/tavro.ini"));
    FakeLogClock clock;
    AutoLogHost host;
    AutoLog log(ini, folder, clock, &host);
    log.setLocale(QLocale::c());
    log.initLogFileNames();
    AutoLogSendLog sendLog(log);

    // The received frames' line goes to the AutoLog as the program's does.
    ReplyRig rig;
    rig.dispatcher.setServices({.host = &rig.host,
                                .statusLine = &rig.rig.desk,
                                .log = &sendLog,
                                .parsers = &rig.parsers,
                                .tags = &rig.parsers,
                                .version = &rig.version});
    rig.dispatcher.attach(rig.rig.dc);
    KelvoComm &dc = rig.rig.dc;
    KelvoComm::Services services = dc.services();
    services.log = &sendLog;
    dc.setServices(services);
    dc.setTxDST(0x21);
    ReaderPeerLink reader;
    dc.setLink(&reader);
    dc.setConnectionType(ConnectionSerial);

    struct Case
    {
        qint32 flags;
        const char *expected;
    };
    const Case cases[] = {
        {AutoLogOptions::LogReceivedFrames | AutoLogOptions::LogSentFrames,
         "TX FF FF FD 21 11 02 18 0A FE\r\nRX FB 11 21 02 00 01 02 21 CF FE\r\n"},
        {AutoLogOptions::LogReceivedFrames | AutoLogOptions::LogSentFrames |
             AutoLogOptions::NoLeadingDummies,
         "TX FD 21 11 02 18 0A FE\r\nRX FB 11 21 02 00 01 02 21 CF FE\r\n"},
        // Received frames are not logged without flag 1.
        {AutoLogOptions::LogSentFrames, "TX FF FF FD 21 11 02 18 0A FE\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        QFile::remove(log.autoLogFile);
        log.options.LogFlags = c.flags | AutoLogOptions::NoStamp;
        log.options.TxMarker = QStringLiteral("TX ");
        log.options.ByteDelimiter = QStringLiteral(" ");
        // The reply side reads its AutoLog keys from the settings record.
        rig.settings.logBusReplies = c.flags & AutoLogOptions::LogReceivedFrames;
        rig.settings.rxMarker = QStringLiteral("RX ");
        rig.settings.byteDelimiter = log.options.ByteDelimiter;
        log.autoLogOn = true;
        dc.setTxCMD(0x02);
        ASSERT_TRUE(dc.sendMessageBuffer(true));
        reader.answer();
        QFile f(log.autoLogFile);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray(c.expected));
    }
    dc.setLink(nullptr);
    log.closeFiles();
}

} // namespace
