// The programming-information request: the two requests under the busy
// dialog, the parsers the dispatcher routes replies 23 and 9 to while it
// runs, the result window and the failure path.

#include "ModFehlerAnzeigen.h"
#include "ReaderMessageWindow.h"
#include "ReplyParserSet.h"
#include "ReplyRig.h"
#include "modGetReadersProgramming.h"

#include <gtest/gtest.h>

#include <QTimer>

namespace {

// Keeps ordinary and plain boxes apart by their prefix, "message" or "plain", because the result
// window uses the plain one and the timeout the other.
class FakeMessages : public ReaderMessageWindow
{
public:
    QStringList calls;
    void resetCursor() override { calls << "resetCursor"; }
    void playSystemSound(const QString &name) override { calls << "sound " + name; }
    void showMessage(const QString &title, const QString &text) override
    {
        calls << "message " + title + " | " + text;
    }
    void showPlainMessage(const QString &title, const QString &text) override
    {
        calls << "plain " + title + " | " + text;
    }
    void activateMainWindow() override { calls << "activate"; }
};

// Joins the request, the reply dispatcher and the error boxes on one rig. A sent frame triggers
// the prepared answer, the dispatcher hands it to the parser set, and the set passes it on to prog
// while the request runs.
struct ProgRig
{
    ProgRig()
    {
        prog.setServices({.dc = &r.rig.dc,
                          .wait = &r.rig.wait,
                          .cancel = &r.rig.cancel,
                          .windows = &r.rig.desk,
                          .errors = &errors,
                          .message = &messages});
        r.dispatcher.setServices({.host = &r.host,
                                  .statusLine = &r.rig.desk,
                                  .parsers = &set,
                                  .tags = &r.parsers,
                                  .version = &r.version,
                                  .data = &r.host,
                                  .devices = &r.host,
                                  .diagnosticsAndEpc = &r.host});
        // The reader answers each request as `answers` says (no entry: no
        // answer), after the send, as an event.
        r.rig.onSend = [this] {
            // Read here, inside the send, and captured by value: by the time the queued answer
            // runs, the current frame may be another one.
            const int cmd = r.rig.dc.currentFrame().fields.rxCMD;
            if (!answers.contains(cmd))
                return;
            const QPair<int, QByteArray> a = answers.value(cmd);
            // The rig's bus control is the context: an answer still
            // pending when the test ends goes with the rig.
            QTimer::singleShot(0, &r.rig.dc, [this, cmd, a] {
                r.dispatcher.handleMessage(makeReply(cmd, a.first, a.second));
            });
        };
    }

    // The members below take references or pointers to the ones above them, so this order must
    // stay: errors needs the state and messages, prog the state, and set needs prog.
    ReplyRig r{10};
    FakeMessages messages;
    ModFehlerAnzeigen errors{r.rig.state, &messages};
    modGetReadersProgramming prog{r.rig.state};
    ReplyParserSet set{{nullptr, nullptr, &prog}};
    // Maps a command number to the error code and data of its reply. A command without an entry
    // stays unanswered, which is how a test plays a silent reader.
    QMap<int, QPair<int, QByteArray>> answers;
};

TEST(ProgrammingInfo, ParsersTable)
{
    struct Case
    {
        const char *data;
        int error;
        const char *progS;
    };
    // The first two bytes are not part of the value. With eight bytes the last two count, low byte
    // first: BC 9A is built from 9A BC and gives 48282. With four bytes the remaining 12 34 is
    // shown as hex. Error 0x33 gives "0" even though the data would parse.
    const Case progS[] = {{"0001123456789ABC", 0, "48282"},
                          {"00011234", 0, "12 34"},
                          {"010000", 0, "0"},
                          {"0001", 0, "0"},
                          {"00011234", 0x33, "0"}};
    for (const Case &c : progS) {
        ReaderState state;
        modGetReadersProgramming prog(state);
        prog.parseProgS(QByteArray::fromHex(c.data), quint8(c.error));
        EXPECT_EQ(prog.progSText, QString::fromLatin1(c.progS)) << c.data;
    }
    // The value follows a leading 07, low byte first: 2A 01 is 0x012A, which is 298. A single byte
    // is shown as hex, while another leading byte or no value at all gives "not available".
    const std::pair<const char *, const char *> progH[] = {
        {"072A01", "298"}, {"052A01", "not available"}, {"072A", "2A"}, {"07", "not available"}};
    for (const auto &[data, text] : progH) {
        ReaderState state;
        modGetReadersProgramming prog(state);
        prog.parseProgH(QByteArray::fromHex(data));
        EXPECT_EQ(prog.progHText, QString::fromLatin1(text)) << data;
    }
}

TEST(ProgrammingInfo, BothRequestsThenTheResultWindow)
{
    ProgRig p;
    p.answers[23] = {0, QByteArray::fromHex("0001000000003930")};
    p.answers[9] = {0, QByteArray::fromHex("072A01")};
    p.prog.showReaderProgramming();

    // 0x17 is command 23 and 0x09 is command 9, the keys used in answers. The second request goes
    // out after the first has been answered.
    EXPECT_EQ(p.r.rig.sentHex(), (QStringList{"fd 3f 11 17 00", "fd 3f 11 09 07 40"}));
    EXPECT_FALSE(p.prog.progInfoActive);
    EXPECT_EQ(p.r.rig.desk.calls.filter("busy"),
              QStringList{"busy requesting information... | retrieving \"prog-s\""});
    EXPECT_EQ(p.messages.calls,
              (QStringList{"sound SystemAsterisk",
                           "plain Tavro : device configuration info | The device reported :\r\n"
                           "\r\nProg-S = 12345\r\n\r\nProg-H = 298\r\n"}));
    // Outside the request, reply 9 goes to the configuration parsers again.
    EXPECT_FALSE(p.set.programmingInfoRunning());
}

TEST(ProgrammingInfo, NoDataGivesZeroAndAFailedProgSAsksNoProgH)
{
    ProgRig noData;
    // An error reply still counts as an answer, so the second request follows, unlike in the
    // silent case below.
    noData.answers[23] = {0x33, {}};
    noData.answers[9] = {0, QByteArray::fromHex("0701")};
    noData.prog.showReaderProgramming();
    EXPECT_EQ(noData.prog.progSText, "0");
    EXPECT_EQ(noData.prog.progHText, "01");

    // No answer at all: one request only, given up after 5 s, then the
    // time-out box and no result window.
    ProgRig silent;
    silent.prog.showReaderProgramming();
    // The filter looks for "09" anywhere in the hex text, and the frame of the first request, "fd
    // 3f 11 17 00", does not contain it.
    EXPECT_EQ(silent.r.rig.sentHex().filter("09").size(), 0);
    EXPECT_GE(silent.r.rig.sentHex().size(), 2) << "resent after 2 s of silence";
    // The three entries are cursor reset, sound and box, so the box is at index 2 and a result
    // window would make a fourth.
    ASSERT_EQ(silent.messages.calls.size(), 3);
    EXPECT_TRUE(silent.messages.calls[2].startsWith("message Tavro: communication timeout"));
    EXPECT_FALSE(silent.prog.progInfoActive);
}

} // namespace
