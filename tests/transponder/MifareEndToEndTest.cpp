// The Mifare conversation through the real bus control over TCP to a
// simulated desktop programmer.

#include "BusMifareHost.h"
#include "ModMifare.h"

#include "ModFehlerAnzeigen.h"
#include "OneReaderSim.h"
#include "ReaderMessageWindow.h"
#include "ReaderRig.h"
#include "SimLineBalance.h"
#include "SimTcpConnection.h"
#include "Simulator.h"
#include "SteppingClock.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kelvosim;

namespace {

constexpr quint16 DesktopProgrammer = 0x2025;

// Stands in for the main window, so that an error does not stop the run with a real dialog.
// Message boxes are collected as "title | text"; the other calls do nothing.
class SilentWindow : public ReaderMessageWindow
{
public:
    QStringList boxes;
    void resetCursor() override {}
    void playSystemSound(const QString &) override {}
    void showMessage(const QString &title, const QString &text) override
    {
        boxes << title + " | " + text;
    }
    void activateMainWindow() override {}
};

// ModMifare runs the conversation of select, read or write, and end, and reaches the reader only
// through BusMifareHost and the services handed to it. What it sends is read from the simulator's
// recorder, what it shows from lines, messages and the two lists of boxes.
class MifareEndToEnd : public ::testing::Test
{
protected:
    // Called by each test instead of a SetUp, because the card has to be in the configuration
    // before the simulator is built from it.
    void start(bool withCard)
    {
        LinkConfig link;
        link.name = QStringLiteral("tcp");
        link.kind = LinkKind::TcpServer;
        link.port = 0;
        SimConfig config = testsupport::oneReaderConfig(link);
        config.devices[0].deviceType = DesktopProgrammer;
        if (withCard) {
            TagConfig card;
            card.name = QStringLiteral("card");
            card.type = tagtype::Mifare;
            card.uid = QByteArray::fromHex("A1B2C3D4");
            card.blockSize = 16;
            card.blockCount = 64;
            // Each byte holds the number of its own block, so a read shows which block it came
            // from: bytes 64 to 79 are 04, the content of block 4.
            QByteArray memory(64 * 16, '\0');
            for (int i = 0; i < memory.size(); ++i)
                memory[i] = char(i / 16);
            card.memory = memory;
            config.devices[0].tags.push_back(card);
        }
        sim = std::make_unique<Simulator>(config);
        QString error;
        ASSERT_TRUE(sim->start(&error)) << error.toStdString();
        QObject::connect(&rig.dc, &KelvoComm::MessageReceived, [this](int msg) {
            rig.state.noteBusReply(quint8(msg), quint8(rig.dc.rxERR()));
        });
        rig.state.identity.deviceType = DesktopProgrammer;
        rig.wait.setServices({.host = &rig.desk, .windows = &rig.desk});
        ASSERT_TRUE(connection.connect(*sim));
    }

    // The services are plain pointers to members of the fixture and lambdas that capture it, so a
    // host must not outlive the test. Without a clock argument the pointer stays null.
    BusMifareHost::Services services(const WaitClock *clock = nullptr)
    {
        BusMifareHost::Services s;
        s.sender = &rig.sender;
        s.wait = &rig.wait;
        s.dc = &rig.dc;
        s.cancel = &rig.cancel;
        s.clock = clock;
        s.windows = &rig.desk;
        s.errors = &errors;
        s.dataToList = [this](const QString &line) { lines << line; };
        s.message = [this](const QString &text) { messages << text; };
        // Keeps the data lines in hex, the form the expectations use.
        s.showAscii = [] { return false; };
        return s;
    }

    QStringList receivedMifare()
    {
        QStringList out;
        for (const RecordEntry &e : sim->recorder().frames(RecordEntry::Direction::Received)) {
            const QByteArray f = e.frame;
            // Keeps only frames with the Mifare command and drops their head and tail. What is
            // left starts with the step: 02 selects, 04 reads, 05 writes and 03 ends.
            if (f.size() >= 7 && quint8(f[3]) == ModMifare::Command)
                out << QString::fromLatin1(f.mid(4, f.size() - 7).toHex(' '));
        }
        return out;
    }

    std::unique_ptr<Simulator> sim;
    ReaderRig rig{0};
    SimTcpConnection connection{rig.dc};
    SilentWindow window;
    QStringList boxes;
    // Has to stay below rig, window and boxes, since members are built in the order of their
    // declaration and this one uses all three. The presenter notes the text and answers 1 at once.
    ModFehlerAnzeigen errors{rig.state, &window, [this](const QString &text, const QString &, int) {
                                 boxes << text;
                                 return 1;
                             }};
    QStringList lines;
    QStringList messages;
};

TEST_F(MifareEndToEnd, ReadOfThreeBlocksSelectsReadsEachAndEnds)
{
    start(true);
    BusMifareHost host(services());
    ModMifare mifare(host);
    MifareRequest request;
    request.blockNumber = 4;
    request.serial = QByteArray::fromHex("A1B2C3D4");
    EXPECT_TRUE(mifare.mifareRead(request, 3));

    // One select serves all three blocks. Each read names its block, 4 to 6, followed by the key
    // source, here 00, and the end step comes once at the close.
    EXPECT_EQ(receivedMifare(),
              (QStringList{"02 00 a1 b2 c3 d4", "04 04 00", "04 05 00", "04 06 00", "03"}));
    ASSERT_EQ(lines.size(), 3);
    // A line is the serial, a dash, the 16 bytes and the block. The content is 04 throughout
    // because of how the card was filled.
    EXPECT_EQ(lines[0], "A1B2C3D4-04040404040404040404040404040404[Block 4]");
    EXPECT_TRUE(lines[1].endsWith("[Block 5]"));
    EXPECT_TRUE(lines[2].endsWith("[Block 6]"));
    EXPECT_TRUE(boxes.isEmpty() && window.boxes.isEmpty());
}

TEST_F(MifareEndToEnd, NoCardGivesOnlySelectsThenEndAndNoCardError)
{
    start(false);
    // A second passes with every look at the clock: the 5 s retry window
    // closes after a few selects without a real wait.
    SteppingClock clock(1000);
    BusMifareHost host(services(&clock));
    ModMifare mifare(host);
    MifareRequest request;
    request.blockNumber = 4;
    request.serial = QByteArray::fromHex("A1B2C3D4");
    EXPECT_FALSE(mifare.mifareRead(request, 3));

    // The end step is not awaited after a failure: let it reach the device.
    waitUntil([&] { return receivedMifare().endsWith("03"); }, 2000);
    const QStringList sent = receivedMifare();
    // At least one select and the end step. The exact number of selects depends on how often the
    // clock is looked at, so it is not pinned down.
    ASSERT_GE(sent.size(), 2);
    EXPECT_EQ(sent.back(), "03");
    // Nothing but selects may come before the end: without a selected card no block is read.
    for (int i = 0; i + 1 < sent.size(); ++i)
        EXPECT_EQ(sent[i], "02 00 a1 b2 c3 d4");
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(mifare.request().status, ModMifare::StatusNoCard);
    // An error can reach either list of boxes, so both are searched together.
    const QString shown = (boxes + window.boxes).join("\n");
    EXPECT_TRUE(shown.contains("no card ?")) << shown.toStdString();
}

TEST_F(MifareEndToEnd, SilentReaderEndsTheWaitWithTheTimeOutBox)
{
    start(true);
    // An empty optional means that no reply is sent. The card is present, so the failure comes
    // from the silence alone and not from a missing card.
    sim->device(0)->setHandler(ModMifare::Command, [](SimDevice &, const SimCommand &) {
        return std::optional<SimReply>();
    });
    // Nothing will answer: the reply wait passes its time at once, as soon
    // as the simulator has heard the request and sent nothing back.
    SimLineBalance line(rig.dc, *sim, *sim->link(0));
    SteppingClock clock(1);
    // Ties the clock to the line, so that time does not run out while the request is still on its
    // way. The lambda refers to line, which must live as long as the clock is in use.
    clock.settled = [&line] { return line.settled(); };
    clock.settledBothWays = true;
    // The reply wait and the host get the same clock; with a real one in either place the test
    // would sit through the actual timeout.
    rig.wait.setServices({.host = &rig.desk, .windows = &rig.desk, .clock = &clock});
    BusMifareHost host(services(&clock));
    ModMifare mifare(host);
    MifareRequest request;
    request.blockNumber = 4;
    request.serial = QByteArray::fromHex("A1B2C3D4");
    EXPECT_FALSE(mifare.mifareRead(request, 1));
    EXPECT_EQ(mifare.request().status, -1);
    EXPECT_TRUE(lines.isEmpty());
    const QString shown = (boxes + window.boxes).join("\n");
    EXPECT_TRUE(shown.contains("communication timeout")) << shown.toStdString();
    // The end step is sent after a timeout too, but the call does not wait for it, so the test has
    // to.
    EXPECT_TRUE(waitUntil([&] { return receivedMifare().endsWith("03"); }, 2000) ==
                WaitResult::Satisfied);
}

TEST_F(MifareEndToEnd, WriteSelectsWritesReadsBackAndEnds)
{
    start(true);
    BusMifareHost host(services());
    ModMifare mifare(host);
    MifareRequest request;
    request.blockNumber = 5;
    // Shows up as the 01 behind the block number in both the write and the read that follows. The
    // select keeps its 00.
    request.keySource = 1;
    request.serial = QByteArray::fromHex("A1B2C3D4");
    request.data = QByteArray::fromHex("00112233445566778899AABBCCDDEEFF");
    EXPECT_TRUE(mifare.mifareWrite(request));

    EXPECT_EQ(receivedMifare(),
              (QStringList{"02 00 a1 b2 c3 d4",
                           "05 05 01 00 11 22 33 44 55 66 77 88 99 aa bb cc dd ee ff", "04 05 01",
                           "03"}));
    // This line comes from the read after the write, so it proves that the simulated card took the
    // new data; block 5 held only 05 before.
    EXPECT_EQ(lines, QStringList{"A1B2C3D4-00112233445566778899AABBCCDDEEFF[Block 5]"});
    EXPECT_TRUE(messages.isEmpty());
}

} // namespace
