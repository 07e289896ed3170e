// The context popup per window, the toolbar's right click, the program-wide
// key handlers, the resize debounce and the About box's copied text.
#include "CommandTable.h"
#include "InstallInfo.h"
#include "KeyCommands.h"
#include "MainWindowLayout.h"
#include "MenuCommandRules.h"
#include "PopupModel.h"
#include "ShortcutKeys.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace PopupModel;

// ---- Context popup ------------------------------------------------------

QStringList shownItems(const QHash<QString, ItemState> &states)
{
    // QHash has no fixed order, so the walk goes over contextItems() and the result can be
    // compared as a list. value() yields a default ItemState for a missing name and leaves the
    // hash alone.
    QStringList out;
    for (const QString &name : contextItems())
        if (states.value(name).visible)
            out << name;
    return out;
}

TEST(PopupModelTest, ContextPopupShowsTheItemsOfItsWindow)
{
    struct Row
    {
        qint16 context;
        QStringList shown;
    };
    const Row rows[] = {
        {ContextDataWindow,
         {"mnuPopClear", "mnupopsep1", "mnuPopFont", "mnuPopSep2", "mnuPopCopy", "mnuPopSep3",
          "mnuWriteToLogFile", "mnuPopSep4", "mnuAutoLog"}},
        {ContextMonitor,
         {"mnuPopClear", "mnupopsep1", "mnuPopFont", "mnuPopSep2", "mnuPopCopy", "mnuPopSep4",
          "mnuHideMonitor"}},
        // One separator, between Font and Copy.
        {ContextReaderStatus,
         {"mnuPopClear", "mnuPopFont", "mnuPopSep2", "mnuPopCopy", "mnuHideDiagnosticsWindow"}},
        {ContextBigCounter, {"mnuPopFont", "mnuHideBigCounterWindow", "mnuShowTotalReads"}},
    };
    for (const Row &row : rows) {
        ContextInputs in;
        in.popUpContext = row.context;
        in.dataWindowLines = 3;
        EXPECT_EQ(shownItems(showPopUp(in)), row.shown) << row.context;
    }
}

TEST(PopupModelTest, DataWindowAfterBigCounterStillOffersCopy)
{
    ContextInputs in;
    in.popUpContext = ContextBigCounter;
    // The result is dropped on purpose. The big counter's popup leaves out Copy and mnuPopSep3,
    // and the call is there to show that this does not stick to the data window's popup built
    // next.
    showPopUp(in);
    in.popUpContext = ContextDataWindow;
    const QStringList shown = shownItems(showPopUp(in));
    EXPECT_TRUE(shown.contains("mnuPopCopy"));
    EXPECT_TRUE(shown.contains("mnuPopSep3"));
}

TEST(PopupModelTest, WriteToLogfileNeedsDataLinesAndAutoLogIsTicked)
{
    ContextInputs in;
    in.popUpContext = ContextDataWindow;
    in.autoLogOn = true;
    // dataWindowLines is still at its default here, which leaves the item shown but greyed. One
    // line, further down, is enough to enable it.
    auto s = showPopUp(in);
    EXPECT_TRUE(s["mnuWriteToLogFile"].visible);
    EXPECT_FALSE(s["mnuWriteToLogFile"].enabled);
    EXPECT_TRUE(s["mnuAutoLog"].checked);
    in.dataWindowLines = 1;
    EXPECT_TRUE(showPopUp(in)["mnuWriteToLogFile"].enabled);

    in.popUpContext = ContextBigCounter;
    in.showTotalReads = true;
    EXPECT_TRUE(showPopUp(in)["mnuShowTotalReads"].checked);
}

TEST(PopupModelTest, ToolbarRightClick)
{
    // Both far edges belong to the button: x = 100 + 40 = 140 and y = 2 + 30 = 32 still hit.
    // QRect::contains would not do, since right() is 139 and bottom() is 31.
    const QRect config(100, 2, 40, 30); // x 100..140, y 2..32
    struct Row
    {
        const char *what;
        bool busMode;
        int destinations;
        QPoint point;
        bool ctrl;
        ToolbarClick expected;
    };
    // Bus mode, at least two destinations and a hit on the button together give the destination
    // popup, even with Ctrl held (second row). If one of them is missing, Ctrl decides between the
    // extras and the View popup.
    const Row rows[] = {
        {"on Configuration in bus mode", true, 2, {120, 10}, false, ToolbarClick::DestinationPopup},
        {"right and bottom bounds count", true, 2, {140, 32}, true, ToolbarClick::DestinationPopup},
        {"left and top bounds count", true, 3, {100, 2}, false, ToolbarClick::DestinationPopup},
        {"one destination: View", true, 1, {120, 10}, false, ToolbarClick::ViewPopup},
        {"ASCII mode with Ctrl: extras", false, 5, {120, 10}, true, ToolbarClick::ExtrasPopup},
        {"outside with Ctrl: extras", true, 2, {141, 10}, true, ToolbarClick::ExtrasPopup},
        {"outside without Ctrl: View", true, 2, {20, 10}, false, ToolbarClick::ViewPopup},
        {"hidden Configuration button", true, 2, {0, 0}, false, ToolbarClick::ViewPopup},
    };
    for (const Row &r : rows) {
        // QRect() has left, top, width and height 0, so with inclusive bounds the point (0, 0)
        // would count as a hit; an empty button needs its own check. The rectangle is picked by
        // the text of what, so keep the word hidden at its front.
        const QRect button = QByteArray(r.what).startsWith("hidden") ? QRect() : config;
        EXPECT_EQ(toolbarRightClick(r.busMode, r.destinations, button, r.point, r.ctrl), r.expected)
            << r.what;
    }
    EXPECT_FALSE(destinationLabelOpensPopup(false, 4));
    EXPECT_FALSE(destinationLabelOpensPopup(true, 1));
    EXPECT_TRUE(destinationLabelOpensPopup(true, 2));
}

// ---- Keys ---------------------------------------------------------------

struct RecordingCommands : KeyCommands
{
    QStringList calls;
    // The defaults describe a connected reader in bus mode with the router panel hidden. A test
    // then changes just the condition it is about.
    bool open = true;
    bool readerOpen = true;
    bool bus = true;
    bool routerShown = false;
    bool addressListEnabled = false;
    bool logDialogsChoose = true;

    void popUpExtras() override { calls << "extras"; }
    void showAbout() override { calls << "about"; }
    void openHelpFile() override { calls << "help"; }
    void toggleAutoLog() override { calls << "autolog"; }
    void clearWindows() override { calls << "clear"; }
    bool selectExistingLogFile() override
    {
        calls << "selectlog";
        return logDialogsChoose;
    }
    bool createNewLogFile() override
    {
        calls << "newlog";
        return logDialogsChoose;
    }
    void repeatLastCommand() override { calls << "repeat"; }
    void writeDataWindowToLog() override { calls << "writelog"; }
    void editIniFile() override { calls << "editini"; }
    void launchAutoLogFile() override { calls << "launchlog"; }
    void toggleSound() override { calls << "sound"; }
    bool connectionOpen() const override { return open; }
    void toggleComPort() override { calls << "toggleport"; }
    bool readerConnectionOpen() const override { return readerOpen; }
    bool busMode() const override { return bus; }
    void softTriggerOn() override { calls << "trigon"; }
    void softTriggerOff() override { calls << "trigoff"; }
    void requestReaderStatus() override { calls << "status"; }
    void requestFreeChannels() override { calls << "channels"; }
    void readConfiguration() override { calls << "config"; }
    void openReadWindowModal(int c) override { calls << QStringLiteral("read%1").arg(c); }
    void requestInventory() override { calls << "inventory"; }
    void requestVersion() override { calls << "version"; }
    void openWriteWindowModal() override { calls << "write"; }
    bool routerPanelShown() const override { return routerShown; }
    void toggleRouting() override { calls << "routing"; }
    bool routerAddressListEnabled() const override { return addressListEnabled; }
    void focusRouterAddressList() override { calls << "addresslist"; }
};

// Joins the handlers with recorded commands and a clock set by hand. Members are initialised in
// the order they are declared, so commands and nowMs have to stand before keys. The clock captures
// this: a copied Keys would go on reading the time of the object it came from, so build one in
// place.
struct Keys
{
    RecordingCommands commands;
    qint64 nowMs = 10'000;
    ShortcutKeys keys{commands, [this] { return nowMs; }};

    // Key-down; returns whether it was consumed.
    bool down(qint16 key, qint16 shift = 0)
    {
        // The handler takes the key by reference and sets it to 0 when it consumes it. The
        // by-value parameter gives it a local to write to, so callers can pass constants.
        keys.handleShortcutKey(key, shift);
        return key == 0;
    }
    bool press(qint16 ch)
    {
        keys.handleCommandKey(ch);
        return ch == 0;
    }
};

TEST(ShortcutKeysTest, KeyDownTable)
{
    constexpr qint16 S = ShortcutKeys::ShiftMask, C = ShortcutKeys::CtrlMask,
                     A = ShortcutKeys::AltMask;
    struct Row
    {
        qint16 key;
        qint16 shift;
        bool consumed;
        QStringList calls;
    };
    // Modifiers are matched as combinations, not as single bits: L means three different things
    // with Alt, Ctrl and Shift+Ctrl, and S works with Shift plus Ctrl or Alt but not with Ctrl
    // alone or with all three. Rows marked false must leave the key nonzero.
    const Row rows[] = {
        {ShortcutKeys::KeyApps, 0, true, {"extras"}},
        {ShortcutKeys::KeyF1, 0, true, {"about"}},
        {ShortcutKeys::KeyF1, C, true, {"about"}},
        {ShortcutKeys::KeyF1, S, true, {"help"}},
        {'L', A, true, {"autolog"}},
        {ShortcutKeys::KeyF7, 0, true, {"clear"}},
        {ShortcutKeys::KeyF7, A, true, {"selectlog", "clear"}},
        {ShortcutKeys::KeyF7, C, true, {"newlog", "clear"}},
        // Shift+F7 belongs to its menu item.
        {ShortcutKeys::KeyF7, S, false, {}},
        {'Y', C, true, {"repeat"}},
        {'L', C, true, {"writelog"}},
        {'I', S | C, true, {"editini"}},
        {'I', S | A, true, {"editini"}},
        {'L', S | C, true, {"launchlog"}},
        {'S', S | C, true, {"sound"}},
        {'S', S | A, true, {"sound"}},
        {'S', C, false, {}},
        {'S', S | C | A, false, {}},
        {'Q', C, false, {}},
    };
    for (const Row &r : rows) {
        Keys k;
        EXPECT_EQ(k.down(r.key, r.shift), r.consumed) << r.key << "/" << r.shift;
        EXPECT_EQ(k.commands.calls, r.calls) << r.key << "/" << r.shift;
    }
}

TEST(ShortcutKeysTest, CancelledLogDialogLeavesTheWindows)
{
    Keys k;
    k.commands.logDialogsChoose = false;
    // The key is used up although nothing was chosen; clear is missing because it waits for the
    // dialog to return true.
    EXPECT_TRUE(k.down(ShortcutKeys::KeyF7, ShortcutKeys::CtrlMask));
    EXPECT_EQ(k.commands.calls, QStringList{"newlog"});
}

TEST(ShortcutKeysTest, FiveEscPressesWithinHalfASecondCloseTheConnection)
{
    Keys k;
    // Presses come at 10000, 10400, 10800 and 11200 ms, the fifth at 11600. The run lasts 1600 ms
    // in all, so the half second applies to the gap between neighbouring presses, not to the run.
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(k.down(ShortcutKeys::KeyEscape)); // not consumed
        k.nowMs += 400;
    }
    EXPECT_TRUE(k.commands.calls.isEmpty());
    k.down(ShortcutKeys::KeyEscape);
    EXPECT_EQ(k.commands.calls, QStringList{"toggleport"});
    // Back to 0 after the toggle, so a sixth press begins a new run instead of toggling again.
    EXPECT_EQ(k.keys.escCount(), 0);
}

TEST(ShortcutKeysTest, APauseOfMoreThanHalfASecondRestartsTheCount)
{
    Keys k;
    for (int i = 0; i < 3; ++i) {
        k.down(ShortcutKeys::KeyEscape);
        k.nowMs += 400;
    }
    k.nowMs += 200; // 0.6 s since the third
    // Pressed at 11400 against 10800 for the third. The late press is not lost: it counts as the
    // first of a new run, hence 1 and not 0.
    k.down(ShortcutKeys::KeyEscape);
    EXPECT_EQ(k.keys.escCount(), 1);
    for (int i = 0; i < 3; ++i) {
        k.nowMs += 400;
        k.down(ShortcutKeys::KeyEscape);
    }
    EXPECT_TRUE(k.commands.calls.isEmpty());
    k.nowMs += 500; // exactly half a second is too late
    k.down(ShortcutKeys::KeyEscape);
    EXPECT_EQ(k.keys.escCount(), 1);
    // One press already counts, so four more at 499 ms gaps make five. Together with the 500 ms
    // step above this pins the limit as strictly less than 500.
    for (int i = 0; i < 4; ++i) {
        k.nowMs += 499;
        k.down(ShortcutKeys::KeyEscape);
    }
    EXPECT_EQ(k.commands.calls, QStringList{"toggleport"});
}

TEST(ShortcutKeysTest, EscRunWithoutConnectionDoesNothing)
{
    Keys k;
    // No toggleport may be sent here. The count is 0 after the fifth press, so no leftover presses
    // wait for a connection opened later.
    k.commands.open = false;
    for (int i = 0; i < 5; ++i) {
        k.down(ShortcutKeys::KeyEscape);
        k.nowMs += 100;
    }
    EXPECT_TRUE(k.commands.calls.isEmpty());
    EXPECT_EQ(k.keys.escCount(), 0);
}

TEST(ShortcutKeysTest, SingleKeyCommands)
{
    struct Row
    {
        qint16 ch;
        bool bus;
        bool consumed;
        QStringList calls;
    };
    // L, N and M open read windows 0, 1 and 2 in ASCII mode; on the bus L and N are used up
    // without a call. Code 27 is Esc, whose key-down handleShortcutKey leaves unconsumed, and here
    // it switches the trigger off. Characters without a command, such as x and 5, have to come
    // back nonzero.
    const Row rows[] = {
        {'+', true, true, {"trigon"}},  {' ', true, true, {"trigon"}},
        {'-', true, true, {"trigoff"}}, {27, true, true, {"trigoff"}},
        {'d', true, true, {"status"}},  {'H', true, true, {"channels"}},
        {'g', true, true, {"config"}},  {'i', true, true, {"inventory"}},
        {'v', true, true, {"version"}}, {'V', false, true, {"version"}},
        {'w', true, true, {"write"}},   {'L', true, true, {}},
        {'N', true, true, {}},          {'l', false, true, {"read0"}},
        {'n', false, true, {"read1"}},  {'M', false, true, {"read2"}},
        {'x', true, false, {}},         {'5', true, false, {}},
    };
    for (const Row &r : rows) {
        Keys k;
        k.commands.bus = r.bus;
        EXPECT_EQ(k.press(r.ch), r.consumed) << char(r.ch);
        EXPECT_EQ(k.commands.calls, r.calls) << char(r.ch);
    }
}

TEST(ShortcutKeysTest, SingleKeysPassWithoutAReaderConnection)
{
    Keys k;
    k.commands.readerOpen = false;
    for (int ch : {int('V'), int('+'), int('w'), 27})
        EXPECT_FALSE(k.press(qint16(ch))) << ch;
    EXPECT_TRUE(k.commands.calls.isEmpty());
}

TEST(ShortcutKeysTest, RoutingKeysNeedThePanel)
{
    Keys k;
    // With the panel hidden both keys are used up yet do nothing.
    EXPECT_TRUE(k.press('R'));
    EXPECT_TRUE(k.press('A'));
    EXPECT_TRUE(k.commands.calls.isEmpty());
    k.commands.routerShown = true;
    k.press('r');
    k.press('a'); // the address list is disabled
    EXPECT_EQ(k.commands.calls, QStringList{"routing"});
    k.commands.addressListEnabled = true;
    k.press('A');
    EXPECT_EQ(k.commands.calls, (QStringList{"routing", "addresslist"}));
}

TEST(ShortcutKeysTest, PadRightZeros)
{
    EXPECT_EQ(ShortcutKeys::padRightZeros("12", 4), "1200");
    EXPECT_EQ(ShortcutKeys::padRightZeros("12345", 4), "1234");
    EXPECT_EQ(ShortcutKeys::padRightZeros("", 2), "00");
    EXPECT_EQ(ShortcutKeys::padRightZeros("12", 0), "");
}

// ---- Command table ------------------------------------------------------

TEST(CommandTableTest, UnknownCommandsAreUnavailableAndThrowingOnesAreTraced)
{
    CommandTable table;
    QStringList traces;
    table.setTrace([&](const QString &line) { traces << line; });
    EXPECT_FALSE(table.available("mnuread"));
    // Running a name nobody registered is no silent no-op: it is traced.
    EXPECT_FALSE(table.run("mnuread"));
    // One line and not two, so asking available() left no trace. ASSERT stops the test here,
    // because traces[0] needs an entry.
    ASSERT_EQ(traces.size(), 1);
    EXPECT_TRUE(traces[0].contains("mnuread")) << traces[0].toStdString();
    traces.clear();
    int runs = 0;
    table.add("mnuVersion", [&] { ++runs; });
    EXPECT_TRUE(table.run("mnuVersion"));
    EXPECT_EQ(runs, 1);
    // run() has to catch the exception: it returns false, and the trace names both the command and
    // the exception's what() text.
    table.add("version", [] { throw std::out_of_range("bad position"); });
    EXPECT_FALSE(table.run("version"));
    ASSERT_EQ(traces.size(), 1);
    EXPECT_TRUE(traces[0].contains("version")) << traces[0].toStdString();
    EXPECT_TRUE(traces[0].contains("bad position")) << traces[0].toStdString();
}

// ---- Resize debounce ----------------------------------------------------

struct FakeTimer : DebounceTimer
{
    bool active = false;
    int interval = -1;
    int starts = 0;
    void start(int ms) override
    {
        active = true;
        interval = ms;
        ++starts;
    }
    void stop() override { active = false; }
    bool isActive() const override { return active; }
    void fire()
    {
        // Does nothing on a stopped timer. active is left as it is, so after a shot it is up to
        // the callback to stop the timer; the burst test checks that.
        if (active && onTimeout)
            onTimeout();
    }
};

struct FakeLayoutView : LayoutView
{
    QStringList calls;
    void arrangeWindows() override { calls << "arrange"; }
    void savePlacement() override { calls << "save"; }
    void layoutUserButtons() override { calls << "buttons"; }
    void layoutToolbarLogo(bool recompute) override { calls << (recompute ? "logo+" : "logo"); }
};

TEST(MainWindowLayoutTest, ABurstOfResizesLaysOutOnce)
{
    FakeTimer timer;
    FakeLayoutView view;
    bool loadComplete = true;
    MainWindowLayout layout(view, timer, loadComplete);
    layout.setInterval(5);
    for (int i = 0; i < 20; ++i)
        layout.resized();
    EXPECT_EQ(layout.layouts(), 0);
    EXPECT_TRUE(timer.active);
    EXPECT_EQ(timer.interval, 5);
    timer.fire();
    EXPECT_EQ(layout.layouts(), 1);
    EXPECT_FALSE(timer.active);
    timer.fire();
    EXPECT_EQ(layout.layouts(), 1);
    EXPECT_EQ(view.calls, (QStringList{"arrange", "save", "buttons", "logo"}));
}

TEST(MainWindowLayoutTest, IntervalZeroLaysOutOnEveryResize)
{
    FakeTimer timer;
    FakeLayoutView view;
    bool loadComplete = true;
    MainWindowLayout layout(view, timer, loadComplete);
    // Values out of range count as 0, not as the nearest limit, and 0 means no debounce: each
    // resized() lays out at once and the timer stays unstarted.
    for (int interval : {0, -3, 70000}) {
        layout.setInterval(interval);
        EXPECT_EQ(layout.debounce().interval(), 0) << interval;
    }
    layout.resized();
    layout.resized();
    EXPECT_EQ(layout.layouts(), 2);
    EXPECT_EQ(timer.starts, 0);
}

TEST(MainWindowLayoutTest, NothingIsSavedBeforeLoadingCompletes)
{
    FakeTimer timer;
    FakeLayoutView view;
    bool loadComplete = false;
    MainWindowLayout layout(view, timer, loadComplete);
    layout.resized();
    // Has no effect if the timer is not running, so the test holds whether the default interval is
    // 0 or more.
    timer.fire();
    EXPECT_EQ(view.calls, (QStringList{"buttons", "logo"}));
    // The layout sees this change of a local variable, so it must refer to it and not hold a copy;
    // the variable has to outlive layout.
    loadComplete = true;
    view.calls.clear();
    layout.resized();
    timer.fire();
    EXPECT_TRUE(view.calls.contains("save"));
    EXPECT_TRUE(view.calls.contains("arrange"));
}

// ---- About box ----------------------------------------------------------

TEST(InstallInfoTest, CopiedTextEndsWithTheSettingsWithThePasswordMasked)
{
    // Covers the near misses: blanks around the key and the equals sign, the key in another
    // section, and a line turned into a comment by a semicolon. The last two must pass unchanged.
    const QString settings = QStringLiteral("[Options]\r\nKelvo=1\r\n[killtag]\r\nConfirm=1\r\n"
                                            " PassWord = 5E7A9C3B\r\n;PassWord=keep\r\n"
                                            "[Other]\r\nPassWord=notakilltag\r\n");
    // The directory goes in with a trailing slash and comes out without it; the empty list leaves
    // just the blank line between the head line and the settings path.
    const QString text = InstallInfo::copyInstallInfo("tavro", "1.2.3", "/opt/tavro/", {},
                                                      "/home/u/.config/tavro/tavro.ini", settings);
    // What follows the equals sign, blank included, becomes eight asterisks, while the text before
    // it stays.
    const QString masked = QStringLiteral("[Options]\r\nKelvo=1\r\n[killtag]\r\nConfirm=1\r\n"
                                          " PassWord =********\r\n;PassWord=keep\r\n"
                                          "[Other]\r\nPassWord=notakilltag\r\n");
    EXPECT_EQ(text, QStringLiteral("tavro\t1.2.3\t/opt/tavro\r\n\r\n/home/u/.config/tavro/"
                                   "tavro.ini\r\n") +
                        masked);
    EXPECT_FALSE(text.contains("5E7A9C3B"));
}

TEST(InstallInfoTest, ListLinesComeBeforeTheSettingsAndMaskingKeepsLineEndings)
{
    const QString text = InstallInfo::copyInstallInfo("tavro", "1", "/p", {"a\t1", "b\t2"},
                                                      "/s.ini", "[KillTag]\nPassword=1234");
    EXPECT_TRUE(text.startsWith("tavro\t1\t/p\r\na\t1\r\nb\t2\r\n\r\n/s.ini\r\n"));
    // Four characters also give eight asterisks, so the mask does not tell the length. Section and
    // key are spelled in other case than in the test above and still match; the bare line feed
    // stays, and no line end is added.
    EXPECT_TRUE(text.endsWith("[KillTag]\nPassword=********")) << text.toStdString();
}

TEST(InstallInfoTest, ComponentListFollowsStelvaneUsbAndTheFullSwitch)
{
    // contains() is case-sensitive here: V7WLib.dll gets a version, V7wUSB.sys an empty one.
    auto version = [](const QString &path) { return path.contains("V7W") ? "7.1" : QString(); };
    InstallInfo::Inputs in;
    EXPECT_TRUE(InstallInfo::showInstallInfos(in, version).isEmpty());
    in.full = true;
    in.usbLibraryVersion = "lib 2";
    const auto full = InstallInfo::showInstallInfos(in, version);
    ASSERT_EQ(full.size(), 6);
    EXPECT_EQ(full[0].text, "V7WLib.dll\t7.1 (lib 2)");
    // Without a version the tab remains, so the line keeps its two columns.
    EXPECT_EQ(full[5].text, "drivers\\V7wUSB.sys\t");
}

} // namespace

namespace {

TEST(MenuCommandRulesTest, ReadWindowFamilyAndNoiseTimer)
{
    using MenuCommandRules::TagWindowFamily;
    using MenuCommandRules::tagWindowFamily;
    // A UHF reader opens the UHF windows even in ASCII mode; so does type 0.
    EXPECT_EQ(tagWindowFamily(0x20B3, false), TagWindowFamily::Uhf);
    EXPECT_EQ(tagWindowFamily(0, true), TagWindowFamily::Uhf);
    EXPECT_EQ(tagWindowFamily(0x2026, true), TagWindowFamily::Bus);
    EXPECT_EQ(tagWindowFamily(0x2026, false), TagWindowFamily::Ascii);

    // 0x203F needs firmware 0x111 and is refused at 0x110. 0x2026 passes even with 0, whereas
    // 0x2036 and type 0 are refused at 0x200.
    EXPECT_FALSE(MenuCommandRules::noiseTimerAsksStatus(0x203F, 0x110));
    EXPECT_TRUE(MenuCommandRules::noiseTimerAsksStatus(0x203F, 0x111));
    EXPECT_TRUE(MenuCommandRules::noiseTimerAsksStatus(0x20B3, 0x111));
    EXPECT_TRUE(MenuCommandRules::noiseTimerAsksStatus(0x2026, 0));
    EXPECT_FALSE(MenuCommandRules::noiseTimerAsksStatus(0x2036, 0x200));
    EXPECT_FALSE(MenuCommandRules::noiseTimerAsksStatus(0, 0x200));
}

} // namespace
