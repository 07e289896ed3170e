// In the program as main() builds it, against the simulated reader: the
// AutoLog's frame lines (a version request and its reply land in the log
// file as the log flags ask) and the block-data display options, which act
// on the next read.

#include "AutoLogOptions.h"
#include "CSender.h"
#include "ReachRig.h"

#include <gtest/gtest.h>

namespace {

using namespace kelvosim;
using namespace joins;
using reach::ReachRig;

QStringList logLines(const QString &path)
{
    return JoinRig::readAll(path).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

TEST(ProgramFrameLines, SentAndReceivedFramesOfAnExchangeByTheLogFlags)
{
    constexpr qint32 Rx = AutoLogOptions::LogReceivedFrames;
    constexpr qint32 Tx = AutoLogOptions::LogSentFrames;
    constexpr qint32 NoDummies = AutoLogOptions::NoLeadingDummies;
    constexpr qint32 NoStamp = AutoLogOptions::NoStamp;
    struct Case
    {
        qint32 flags;
        const char *sent;     // how the request's line begins
        const char *received; // how the reply's line begins; none: no line
    };
    const Case cases[] = {
        {Rx | Tx | NoStamp, "TX>FF-FF-FD-3F-11-02-", "RX>FB-11-3F-02-"},
        {Rx | Tx | NoDummies | NoStamp, "TX>FD-3F-11-02-", "RX>FB-11-3F-02-"},
        // Received frames are not logged without their flag.
        {Tx | NoStamp, "TX>FF-FF-FD-3F-11-02-", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        const QString dir = testsupport::freshDir(QStringLiteral("reach frame lines files"));
        const QString logFile = dir + QStringLiteral("/frames.txt");
        ReachRig r(readerWithTags(0x2026, 0),
                   QStringLiteral("[AutoLog]\nFilename=%1\nLogFlags=%2\nTxMarker=TX>\n"
                                  "RxMarker=RX>\nByteDelimiter=-\n")
                       .arg(logFile)
                       .arg(c.flags),
                   QStringLiteral("reach frame lines"));
        TavroApp &app = *r.rig.app;
        r.rig.key(Qt::Key_L, Qt::AltModifier);
        ASSERT_TRUE(app.autoLog.autoLogOn);
        app.readerState.replyActivity.replySeen = false;
        r.action("mnuVersion")->trigger();
        ASSERT_TRUE(r.waitFor([&] { return app.readerState.replyActivity.replySeen; }));

        const QStringList lines = logLines(logFile);
        ASSERT_EQ(lines.size(), c.received ? 2 : 1) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines[0].startsWith(QLatin1String(c.sent))) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].endsWith(QLatin1String("-FE"))) << lines[0].toStdString();
        if (c.received) {
            EXPECT_TRUE(lines[1].startsWith(QLatin1String(c.received))) << lines[1].toStdString();
            EXPECT_TRUE(lines[1].endsWith(QLatin1String("-FE"))) << lines[1].toStdString();
        }
    }
}

} // namespace

namespace {

// "Display ASCII" and "Display Hex" write their key, tick their items,
// announce the change once and act on the next block read.
TEST(ProgramDisplayOptions, AsciiAndHexActOnTheNextBlockRead)
{
    DeviceConfig d = readerWithTags(0x2026, 1);
    d.tags[0].memory = QByteArrayLiteral("TAVR");
    // The reader numbers its data replies: they are shown in display form.
    d.asciiExtraCharacter = true;
    ReachRig r(d, QStringLiteral("[Options]\nKelvo=0\nShowAscii=0\n"),
               QStringLiteral("reach display options"), LinkKind::Pty);
    TavroApp &app = *r.rig.app;
    ASSERT_FALSE(app.connection.state.busMode);
    int announced = 0;
    QObject context;
    QObject::connect(&app.broadcaster, &CSender::broadcast, &context, [&](qint16 code) {
        if (code == CSender::AsciiOptionChanged)
            ++announced;
    });
    // One block read; the data line it gives.
    auto blockRead = [&] {
        const int before = app.views.data.count();
        app.commandSender.sendAsciiCommand(QStringLiteral("L00"));
        EXPECT_TRUE(r.waitFor([&] { return app.views.data.count() > before; }));
        return app.views.data.count() > before ? app.views.data.lineText(before) : QString();
    };
    struct Row
    {
        const char *item;
        int key;
        const char *shown; // the block's bytes as the line shows them
    };
    const Row rows[] = {
        {"mnuOptionsBlockDataAscii", -1, "TAVR"},
        {"mnuOptionsBlockDataHex", 0, "54415652"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.item);
        const int before = announced;
        r.action(row.item)->trigger();
        EXPECT_EQ(announced, before + 1);
        EXPECT_EQ(app.iniFile.GetNumber("Options", "ShowAscii", 7), row.key);
        EXPECT_EQ(r.action("mnuOptionsBlockDataAscii")->isChecked(), row.key != 0);
        EXPECT_EQ(r.action("mnuOptionsBlockDataHex")->isChecked(), row.key == 0);
        const QString line = blockRead();
        EXPECT_TRUE(line.contains(QLatin1String(row.shown))) << line.toStdString();
    }
}

} // namespace
