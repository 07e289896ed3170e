// The reader error boxes: which box a failed operation gets and its text.

#include "ModFehlerAnzeigen.h"
#include "ReaderMessageWindow.h"
#include "ReaderState.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Logs its calls as text in one list, so a test can compare order as well as content. A box
// becomes "box title | text", which lets one prefix check cover both.
class FakeWindow : public ReaderMessageWindow
{
public:
    QStringList calls;
    void resetCursor() override { calls << "cursor"; }
    void playSystemSound(const QString &name) override { calls << "sound " + name; }
    void showMessage(const QString &title, const QString &text) override
    {
        calls << "box " + title + " | " + text;
    }
    void activateMainWindow() override { calls << "activate"; }
};

struct Boxes
{
    ReaderState state;
    FakeWindow window;
    QStringList plain;
    // Declared last because members are built in order, and the boxes need state and window to
    // exist. The function replaces the plain box: it notes trimmed title and text and answers 1.
    ModFehlerAnzeigen boxes{state, &window, [this](const QString &text, const QString &title, int) {
                                plain << title.trimmed() + " | " + text;
                                return 1;
                            }};
};

TEST(ModFehlerAnzeigen, CommonBoxLayout)
{
    Boxes b;
    b.boxes.showErrorLines("t", {"one", "two", "three"});
    EXPECT_EQ(b.window.calls, (QStringList{"cursor", "sound SystemHand",
                                           "box Tavro: t | one\r\n\r\ntwo\r\nthree\r\n\r\n"}));
}

TEST(ModFehlerAnzeigen, NoReplyGivesTheTimeoutBoxWhateverTheLastError)
{
    Boxes b;
    // Once a reply has been seen, 0x24 gives the read failure box. replySeen is left as it starts
    // here, so the timeout box wins over the code.
    b.state.lastReaderError = 0x24;
    b.boxes.showReaderError("ctx", true);
    EXPECT_EQ(b.window.calls.last(),
              "box Tavro: communication timeout | We did not receive any answer from the "
              "device.\r\n\r\nDevice connected ? \r\nCommunication settings ok ?\r\n\r\n");
}

TEST(ModFehlerAnzeigen, BoxByLastReaderError)
{
    struct Case
    {
        int code;
        bool detailed;
        const char *titleStart;
    };
    // The flag decides for some codes: 0x27 gives the unknown error box, with the code in hex,
    // when it is false and the invalid address box when it is true. 0x35 stays unknown even with
    // true.
    const Case cases[] = {
        {0x20, false, "box Tavro: message bad command |"},
        {0x24, false, "box Tavro: message read failure |"},
        {0x83, false, "box Tavro: message write failed |"},
        {0x27, false,
         "box Tavro: unknown error received | we received an unknown error\r\n\r\nERRORCODE: 27"},
        {0x27, true, "box Tavro: message invalid address |"},
        {0x30, false, "box Tavro: unknown error received |"},
        {0x30, true, "box Tavro: message authentication required | ctx\r\n\r\n"},
        {0x31, true, "box Tavro: error 31 received | open card failed"},
        {0x80, true, "box Tavro: error 80 received | no card ?"},
        {0x81, true, "box Tavro: message wrong serialnumber |"},
        {0x35, true,
         "box Tavro: unknown error received | we received an unknown error\r\n\r\nERRORCODE: 35"},
    };
    for (const Case &c : cases) {
        Boxes b;
        // Without a seen reply the timeout box would come up whatever the code is.
        b.state.replyActivity.replySeen = true;
        b.state.lastReaderError = quint8(c.code);
        b.boxes.showReaderError("ctx", c.detailed);
        ASSERT_FALSE(b.window.calls.isEmpty()) << c.code;
        EXPECT_TRUE(b.window.calls.last().startsWith(QString::fromLatin1(c.titleStart)))
            << c.code << " " << b.window.calls.last().toStdString();
    }

    Boxes b;
    b.state.replyActivity.replySeen = true;
    // 0x82 goes through the plain box function and leaves the window untouched, so there is no
    // cursor reset and no sound either.
    b.state.lastReaderError = 0x82;
    b.boxes.showReaderError("ctx", false);
    EXPECT_TRUE(b.window.calls.isEmpty());
    ASSERT_EQ(b.plain.size(), 1);
    EXPECT_TRUE(
        b.plain[0].startsWith("Tavro : error card type | We received an \"error card type\"."));
}

} // namespace
