// EPC Gen2 tag functions (reader command 136) sent through the program as
// main() builds it to a simulated UHF reader: the requests come from the
// one request builder, the replies reach the data window and the status
// line through the program's reply side.

#include "ProgramRig.h"
#include "UhfSimReader.h"

#include "CommandSender.h"
#include "TagFunctionRequest.h"

#include <gtest/gtest.h>

namespace {

using namespace kelvosim;

constexpr quint16 Gen2Reader = 0x2185;
constexpr quint32 AccessPassword = 0x11223344;
const QByteArray Epc = QByteArray::fromHex("300833B2DDD9014000000001");
const QByteArray NewEpc = QByteArray::fromHex("E28011052000AABBCCDDEEFF");
constexpr quint8 AuthorisationError = 0x22;
constexpr quint8 WriteFailed = 0x83;

DeviceConfig uhfReader()
{
    DeviceConfig d = gen2SimReader(Gen2Reader, Epc);
    d.tags[0].accessPassword = AccessPassword;
    return d;
}

class Gen2Rig : public ProgramRig
{
public:
    Gen2Rig()
        // Without the region request after the version reply, whose answer
        // would take the status line.
        : ProgramRig(uhfReader(), LinkKind::TcpServer,
                     QStringLiteral("[Options]\nRequestRegioncode=0\n"), QStringLiteral("gen2"))
    {
        start();
        EXPECT_TRUE(waitFor([&] { return app->readerState.identity.deviceType == Gen2Reader; }))
            << boxes.join('\n').toStdString();
    }

    // Sends and waits as the UHF dialogs do.
    bool sendAndWait(const TagFunctionRequest &request)
    {
        return modTagFunctions::sendAndWait(app->sendWait, app->readerState, request);
    }

    // Sends without waiting, as the kill dialog and the sequence editor do,
    // and returns the reader error byte of the reply.
    int sendForError(const TagFunctionRequest &request)
    {
        const quint64 before = app->readerState.replyActivity.messageCount;
        app->readerState.lastReaderError = 0;
        EXPECT_TRUE(
            modTagFunctions::send(app->commandSender, {gen2::CmdTagFunctions, request.data()}));
        EXPECT_TRUE(waitFor([&] { return app->readerState.replyActivity.messageCount != before; }));
        return app->readerState.lastReaderError;
    }

    QString lastDataLine() const
    {
        const auto &model = app->views.data;
        const int rows = model.rowCount();
        return rows ? model.data(model.index(rows - 1), Qt::DisplayRole).toString() : QString();
    }

    // The simulator runs on this thread, between the program's events.
    QByteArray simEpc() const { return sim->device(0)->tag(QStringLiteral("epc"))->uid; }
};

QString hexText(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex()).toUpper();
}

TEST(Gen2TagFunctionsEndToEnd, AccessAndByteReadOfTheEpcBankShowsTheEpc)
{
    Gen2Rig p;
    TagFunctionRequest request(Epc);
    request.access(AccessPassword).byteRead(4, gen2::Bank::Epc, 12);
    ASSERT_TRUE(p.sendAndWait(request)) << p.app->views.statusLine.text().toStdString();
    EXPECT_EQ(p.app->views.statusLine.text(), "tag functions successful");
    const QString line = p.lastDataLine();
    EXPECT_TRUE(line.startsWith(hexText(Epc) + " (\"")) << line.toStdString();
    EXPECT_TRUE(line.endsWith("[msg:CMD_TAGFUNCTIONS received]")) << line.toStdString();
}

TEST(Gen2TagFunctionsEndToEnd, WriteWithTheAccessPasswordChangesTheEpc)
{
    Gen2Rig p;
    TagFunctionRequest write(Epc);
    write.access(AccessPassword).write(gen2::EpcBlock, 6, gen2::BytesPerWord, NewEpc);
    ASSERT_TRUE(p.sendAndWait(write));
    EXPECT_EQ(p.simEpc(), NewEpc);
    // The tag now answers to its new EPC.
    TagFunctionRequest read(NewEpc);
    read.byteRead(4, gen2::Bank::Epc, 12);
    ASSERT_TRUE(p.sendAndWait(read));
    EXPECT_TRUE(p.lastDataLine().startsWith(hexText(NewEpc))) << p.lastDataLine().toStdString();
}

TEST(Gen2TagFunctionsEndToEnd, WrongPasswordGetsTheTagsError)
{
    Gen2Rig p;
    TagFunctionRequest write(Epc);
    write.access(AccessPassword ^ 1).write(gen2::EpcBlock, 6, gen2::BytesPerWord, NewEpc);
    EXPECT_EQ(p.sendForError(write), AuthorisationError);
    EXPECT_FALSE(p.app->readerState.flags.tagFunctionsDone);
    EXPECT_EQ(p.app->views.statusLine.text(), "authorisation error (22)");
    EXPECT_EQ(p.simEpc(), Epc);
}

TEST(Gen2TagFunctionsEndToEnd, LockedBankRefusesAWrite)
{
    Gen2Rig p;
    TagFunctionRequest lock(Epc);
    lock.access(AccessPassword).lock(gen2::lockPayload(gen2::LockArea::Epc, true, true));
    ASSERT_TRUE(p.sendAndWait(lock));
    TagFunctionRequest write(Epc);
    write.access(AccessPassword).write(gen2::EpcBlock, 6, gen2::BytesPerWord, NewEpc);
    EXPECT_EQ(p.sendForError(write), WriteFailed);
    EXPECT_EQ(p.app->views.statusLine.text(), "write failed (83)");
    EXPECT_EQ(p.simEpc(), Epc);
}

TEST(Gen2TagFunctionsEndToEnd, BootLoaderAndInvalidApplicationCountAsSuccess)
{
    Gen2Rig p;
    // The reader answers every command with the error byte alone.
    for (DeviceState state : {DeviceState::BootLoader, DeviceState::ApplicationInvalid}) {
        ASSERT_TRUE(p.sim->setDeviceState(QStringLiteral("uhf"), state));
        TagFunctionRequest read(Epc);
        read.byteRead(4, gen2::Bank::Epc, 12);
        EXPECT_TRUE(p.sendAndWait(read)) << int(state);
        // No bytes came back (the data window counts the repeated line).
        EXPECT_TRUE(p.lastDataLine().startsWith(" (\"\") [msg:CMD_TAGFUNCTIONS received]"))
            << p.lastDataLine().toStdString();
    }
}

} // namespace
