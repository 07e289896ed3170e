// The enabling rules as one table: each case runs the start-up order of the
// rule procedures, then "connects" a reader of the given type, and checks
// the allowed toolbar commands exactly and the named items it cares about.
#include "UiStateModel.h"

#include "CIniFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

#include <optional>

namespace {

// What the version reply brings. All zeros stand for a reader that has not answered yet.
struct Reader
{
    qint32 type = 0;
    qint32 firmware = 0;
    qint32 subType = 0;
};

// One row of the table. The sets and lists are checked differently: allowed must match exactly, so
// leaving it empty demands that nothing is allowed, while the name lists are samples and an empty
// one checks nothing. Buttons go by toolbar keys such as version, menu items by names such as
// mnuVersion.
struct Case
{
    const char *name;
    bool busMode = true;
    bool stelvane = false;
    // The reader that answers the version request; then the connection
    // state at the end (a close after the reply keeps the reader's type).
    Reader reader = {};
    bool openAtEnd = true;
    QSet<int> allowed = {};
    QStringList enabled = {};
    QStringList disabled = {};
    QStringList shown = {};
    QStringList hidden = {};
    QStringList buttonsShown = {};
    QStringList buttonsHidden = {};
};

// Records what the model asks of its surroundings. The optional tells a firmware that was not
// passed on from a passed-on 0.
struct Effects : UiStateEffects
{
    int readerStatusCleared = 0;
    int layouts = 0;
    std::optional<qint32> concentratorFirmware;
    int toolbarApplies = 0;
    void clearReaderStatus() override { ++readerStatusCleared; }
    void layoutMainWindow() override { ++layouts; }
    void setConcentratorFirmware(qint32 fw) override { concentratorFirmware = fw; }
    void toolbarApplied() override { ++toolbarApplies; }
};

// Start-up's order: initMenus early (Stelvane not looked for yet), the
// toolbar, the rules, and applyMenuVisibility last.
void startUp(UiStateModel &m, bool busMode, bool stelvane)
{
    m.inputs.busMode = busMode;
    m.initMenus();
    m.inputs.stelvaneAvailable = stelvane;
    m.applyToolbar();
    m.updateUiState();
    m.applyMenuVisibility();
}

// The connection opens, the version reply brings the reader's identity,
// the rules run again; a close afterwards runs them once more.
void connectReader(UiStateModel &m, const Reader &r, bool openAtEnd)
{
    m.inputs.open = true;
    // At this first run the inputs still hold the previous reader's type and firmware. A second
    // connectReader on a model left open therefore tests a change of reader without a close in
    // between.
    m.updateUiState();
    m.inputs.deviceType = r.type;
    m.inputs.firmwareVersion = r.firmware;
    m.inputs.deviceSubType = r.subType;
    m.updateUiState();
    if (!openAtEnd) {
        // Type, firmware and subtype stay as they are; the cases that end closed depend on it.
        m.inputs.open = false;
        m.updateUiState();
    }
}

QSet<int> allBut(std::initializer_list<int> out)
{
    // Counts from 1, as the commands do. remove() ignores a number outside the range, so a wrong
    // number in a case does not fail by itself.
    QSet<int> s;
    for (int n = 1; n <= UiStateModel::ToolbarCommands; ++n)
        s.insert(n);
    for (int n : out)
        s.remove(n);
    return s;
}

const QStringList kUhfTransponderItems = {"mnuUcodeEpcSpecial", "mnuEPCSep", "mnuTagFunctions",
                                          "mnuKillTag", "mnuHfDiagnostics"};

std::vector<Case> cases()
{
    // Each block builds its own k from the defaults, so nothing leaks between rows and their order
    // has no effect on the result.
    std::vector<Case> c;
    {
        Case k{"BeforeAnyVersionReplyTypeZeroCountsAsUhf"};
        k.reader = {0, 0};
        k.openAtEnd = false;
        k.allowed = allBut({11, 13, 16, 17, 18});
        // Visible, enabled and allowed are three separate answers: here commands are on the
        // allowed list and UHF items are shown, while mnuVersion and mnuread are disabled because
        // the connection is closed.
        k.enabled = {"mnuReaderStatusWindow", "mnuTransponderCommands", "mnuRfCommands"};
        k.disabled = {
            "mnuVersion",     "mnuread",         "mnuSoftTriggerOn",     "mnuRfOn",
            "mnuDiagnostics", "mnuNoiseMonitor", "mnuViewHfDiagnostics", "mnuGetReaderProgramming",
            "mnuUserCommand"};
        k.shown = kUhfTransponderItems;
        k.hidden = {"mnuReaderStartStelvane", "mnuBcc",     "mnuZubSelectTransponder",
                    "mnuPowerSweapReadTest",  "mnuShowFFT", "Picture3"};
        k.buttonsShown = {"inventory", "configuration"};
        k.buttonsHidden = {"diagnostics", "stelvane"};
        c.push_back(k);
    }
    {
        Case k{"Type20B3TakesTheGen2Row"};
        k.stelvane = true;
        k.reader = {0x20B3, 0x111};
        // 12 goes to Stelvane; no noise monitor for the Gen2 set.
        k.allowed = {2, 3, 6, 7, 8, 9, 10, 11, 14, 15, 16, 17, 18, 19};
        k.enabled = {"mnuUcodeEpcSpecial",
                     "mnuReaderStartStelvane",
                     "mnuViewHfDiagnostics",
                     "mnuGetReaderProgramming",
                     "mnuCalibrateCarrierCancellation",
                     "mnuDiagnostics",
                     "mnuVersion"};
        k.disabled = {"mnuInventory", "mnuConfig",    "mnuWriteAFI",
                      "mnuRfReset",   "mnuLockBlock", "mnuNoiseMonitor"};
        k.shown = {"mnuKillTag",      "mnuKillTagSep",          "mnuPowerSweapReadTest",
                   "mnuTagFunctions", "mnuReaderStartStelvane", "mnuGen2Personalisieren"};
        k.hidden = {"mnuConfig", "mnuWriteAFI"};
        // Toolbar buttons follow the numbers above: 1, 5 and 12 are not in the list, and
        // inventory, lockblock and configuration are hidden.
        k.buttonsShown = {"version", "stelvane", "rfon"};
        k.buttonsHidden = {"inventory", "configuration", "lockblock"};
        c.push_back(k);
    }
    {
        Case k{"OlderUhfSetWithNoiseMonitorFirmware"};
        k.stelvane = true;
        k.reader = {0x203F, 0x111};
        // 12 is missing since Stelvane takes the configuration over. The same reader without
        // Stelvane, further down, has 12 but lacks 18.
        k.allowed = allBut({12});
        k.enabled = {"mnuNoiseMonitor", "mnuInventory", "mnuDiagnostics", "mnuUcodeEpcSpecial"};
        k.disabled = {"mnuWriteAFI", "mnuViewHfDiagnostics", "mnuGetReaderProgramming"};
        k.shown = {"mnuKillTag", "mnuTagFunctions"};
        k.hidden = {"mnuPowerSweapReadTest", "mnuConfig"};
        c.push_back(k);
    }
    {
        Case k{"LastDeviceTypeStillAppliesAfterClose"};
        k.stelvane = true;
        k.reader = {0x20B3, 0x111};
        k.openAtEnd = false;
        // Same set as for the open 0x20B3 above: the allowed commands go by the last reader type,
        // not by the connection. Menu items do react to the close: mnuUcodeEpcSpecial stays shown
        // but is disabled, and mnuKillTag is hidden.
        k.allowed = {2, 3, 6, 7, 8, 9, 10, 11, 14, 15, 16, 17, 18, 19};
        k.enabled = {"mnuViewHfDiagnostics", "mnuReaderStatusWindow"};
        k.disabled = {"mnuInventory", "mnuUcodeEpcSpecial", "mnuReaderStartStelvane", "mnuVersion",
                      "mnuGetReaderProgramming"};
        k.shown = {"mnuUcodeEpcSpecial", "mnuPowerSweapReadTest"};
        k.hidden = {"mnuKillTag", "mnuKillTagSep"};
        c.push_back(k);
    }
    {
        Case k{"Type2025KeepsRfPowerWithoutConnection"};
        k.reader = {0x2025, 0x100};
        k.openAtEnd = false;
        k.allowed = {2, 3, 4, 6, 7, 10, 14, 15, 19};
        // For type 0 the closed connection disables mnuRfOn; for 0x2025 the RF items stay enabled
        // while mnuVersion is disabled.
        k.enabled = {"mnuRfCommands", "mnuRfOn", "mnuRfOff", "mnuRfReset"};
        k.disabled = {"mnuVersion", "mnuInventory", "mnuLockBlock", "mnuDiagnostics"};
        k.hidden = {"mnuUcodeEpcSpecial", "mnuKillTag", "mnuHfDiagnostics"};
        c.push_back(k);
    }
    {
        Case k{"Type2036HidesInventory"};
        k.reader = {0x2036, 0x100};
        // Without 1 the inventory button goes, and for this type the menu item is hidden too.
        // Compare 0x203F with firmware 0x105, where 1 is also missing but mnuInventory stays
        // enabled.
        k.allowed = allBut({1, 11, 13, 16, 17, 18});
        k.enabled = {"mnuVersion"};
        k.disabled = {"mnuReaderStatusWindow", "mnuDiagnostics"};
        k.hidden = {"mnuInventory", "mnuUcodeEpcSpecial"};
        k.buttonsHidden = {"inventory"};
        c.push_back(k);
    }
    {
        Case k{"Type2026StatusPanelAndNoiseMonitor"};
        k.stelvane = true;
        k.reader = {0x2026, 0x100};
        // 12 remains although Stelvane is present, so the handover depends on the reader type. 18
        // remains as well while mnuReaderStartStelvane is disabled: button and menu item are
        // decided separately.
        k.allowed = allBut({16, 17});
        k.enabled = {"mnuDiagnostics", "mnuNoiseMonitor", "mnuReaderStatusWindow"};
        k.disabled = {"mnuReaderStartStelvane", "mnuViewHfDiagnostics"};
        k.shown = {"mnuInventory", "Picture3", "mnuConfig"};
        k.hidden = {"ButtonRefreshReaderStatusAnzeige"};
        c.push_back(k);
    }
    // Subtypes 1 and 3 take the write command away. sub = 1 makes noWrite true, removes 7 from the
    // allowed set and puts mnuWrite on the disabled list; sub = 2 leaves both. names is indexed by
    // sub, so a further subtype needs a further name.
    for (int sub : {0, 1, 2, 3}) {
        static const char *names[] = {"Type203CVariant0KeepsWrite", "Type203CVariant1DisablesWrite",
                                      "Type203CVariant2KeepsWrite",
                                      "Type203CVariant3DisablesWrite"};
        Case k{names[sub]};
        k.reader = {0x203C, 0x100, sub};
        const bool noWrite = sub == 1 || sub == 3;
        k.allowed =
            noWrite ? allBut({1, 5, 7, 11, 13, 16, 17, 18}) : allBut({1, 5, 11, 13, 16, 17, 18});
        (noWrite ? k.disabled : k.enabled) << "mnuWrite";
        k.disabled << "mnuWriteAFI"
                   << "mnuLockBlock"
                   << "mnuInventory";
        c.push_back(k);
    }
    {
        Case k{"OlderUhfFirmware105HasNoInventoryButton"};
        // First of the firmware steps for 0x203F. At 0x105 command 1 is missing, at 0x106 it is
        // there, at 0x110 the kill tag items appear, and at 0x111, as in the noise monitor row
        // above, 11 and 13 join.
        k.reader = {0x203F, 0x105};
        k.allowed = allBut({1, 11, 13, 18});
        k.enabled = {"mnuInventory"};
        k.disabled = {"mnuNoiseMonitor"};
        k.hidden = {"mnuKillTag"};
        c.push_back(k);
    }
    {
        Case k{"OlderUhfFirmware106OffersInventory"};
        k.reader = {0x203F, 0x106};
        k.allowed = allBut({11, 13, 18});
        k.hidden = {"mnuKillTag"};
        c.push_back(k);
    }
    {
        Case k{"OlderUhfFirmware110ShowsKillTag"};
        k.reader = {0x203F, 0x110};
        k.allowed = allBut({11, 13, 18});
        k.shown = {"mnuKillTag", "mnuKillTagSep"};
        k.disabled = {"mnuNoiseMonitor"};
        c.push_back(k);
    }
    {
        Case k{"SpectrumDeviceLeavesVersionAndKelvo"};
        k.stelvane = true;
        // Stelvane is present, yet 18 is missing here, unlike for 0x2046, 0x20BB and 0x2016 below.
        k.reader = {0x204C, 0x100};
        k.allowed = {10, 14};
        k.disabled = {"mnuread", "mnuWrite", "mnuOptionsBlockData", "mnuOptionsEpc", "mnuConfig"};
        c.push_back(k);
    }
    {
        Case k{"ConcentratorStartsStelvane"};
        k.stelvane = true;
        // This row and the next two share one allowed set, 10, 14, 15, 18 and 19; what tells them
        // apart is the menu items they check.
        k.reader = {0x2046, 0x0203};
        k.allowed = {10, 14, 15, 18, 19};
        k.enabled = {"mnuReaderStartStelvane", "mnuVersion"};
        k.disabled = {"mnuTransponderCommands", "mnuRfCommands", "mnuGen2Personalisieren"};
        c.push_back(k);
    }
    {
        Case k{"Type20BBClosesTheUhfCommands"};
        k.stelvane = true;
        k.reader = {0x20BB, 0x100};
        k.allowed = {10, 14, 15, 18, 19};
        k.disabled = {"mnuHfDiagnostics", "mnuTransponderCommands", "mnuRfCommands"};
        c.push_back(k);
    }
    {
        Case k{"DesktopProgrammer2016"};
        k.stelvane = true;
        k.reader = {0x2016, 0x100};
        k.allowed = {10, 14, 15, 18, 19};
        k.disabled = {"mnuTransponderCommands", "mnuSpecialFunctions", "mnuConfig"};
        // mnuread stays enabled although mnuTransponderCommands is disabled, so one does not
        // follow from the other.
        k.enabled = {"mnuVersion", "mnuread"};
        c.push_back(k);
    }
    {
        Case k{"HfPuck20A6WithStelvaneHidesConfiguration"};
        k.stelvane = true;
        k.reader = {0x20A6, 0x100};
        k.allowed = allBut({1, 8, 9, 11, 12, 13, 16, 17});
        k.hidden = {"mnuConfig"};
        k.disabled = {"mnuInventory", "mnuSoftTriggerOn"};
        c.push_back(k);
    }
    {
        Case k{"UhfReaderWithoutStelvaneOffersConfiguration"};
        k.reader = {0x203F, 0x111};
        k.allowed = allBut({18});
        k.shown = {"mnuConfig"};
        k.hidden = {"mnuReaderStartStelvane"};
        k.buttonsShown = {"configuration"};
        k.buttonsHidden = {"stelvane"};
        c.push_back(k);
    }
    {
        Case k{"AsciiModeHidesTheThreeButtons"};
        k.busMode = false;
        k.stelvane = true;
        k.reader = {0, 0};
        // In ASCII mode the configuration is not handed to Stelvane.
        k.allowed = allBut({11, 13, 14, 15, 16, 17});
        // 5 is still allowed although the lockblock button is hidden, whereas 14 and 15 are
        // missing from the set. Hiding lockblock is thus separate from the allowed set, and a
        // later applyToolbar, in the toolbar tests, shows the button again.
        k.shown = {"mnuBcc",          "mnuSep987",  "mnuUcodeEpcSpecial",
                   "mnuTagFunctions", "mnuKillTag", "mnuConfig"};
        k.hidden = {"mnuPollCommand", "mnuModeCommand", "mnuShowRouterPanel",
                    "mnuShowPolling", "mnuBaudrates",   "mnuButton(5)",
                    "mnuButton(14)",  "mnuButton(15)",  "mnuGen2Personalisieren",
                    "mnuWriteAFI"};
        k.buttonsHidden = {"lockblock", "kelvo", "poll"};
        c.push_back(k);
    }
    return c;
}

class UiStateModelTable : public testing::TestWithParam<Case>
{};

TEST_P(UiStateModelTable, ReproducesTheRules)
{
    const Case &k = GetParam();
    // Declared before the model, which is given a pointer to it, so it is destroyed after the
    // model.
    Effects effects;
    UiStateModel m(&effects);
    // Every user choice on, so a hidden button is the rules' doing.
    m.toolbar.choice.fill(true);
    startUp(m, k.busMode, k.stelvane);
    connectReader(m, k.reader, k.openAtEnd);

    EXPECT_EQ(m.allowedCommands(), k.allowed);
    for (const QString &name : k.enabled)
        EXPECT_TRUE(m.enabled(name)) << name.toStdString() << " should be enabled";
    for (const QString &name : k.disabled)
        EXPECT_FALSE(m.enabled(name)) << name.toStdString() << " should be disabled";
    for (const QString &name : k.shown)
        EXPECT_TRUE(m.visible(name)) << name.toStdString() << " should be shown";
    for (const QString &name : k.hidden)
        EXPECT_FALSE(m.visible(name)) << name.toStdString() << " should be hidden";
    for (const QString &key : k.buttonsShown)
        EXPECT_TRUE(m.button(key).visible) << key.toStdString() << " button should be shown";
    for (const QString &key : k.buttonsHidden)
        EXPECT_FALSE(m.button(key).visible) << key.toStdString() << " button should be hidden";
    // "kelvo" and "quickdetect" work without a connection; the rest follow it.
    EXPECT_TRUE(m.button("kelvo").enabled);
    EXPECT_TRUE(m.button("quickdetect").enabled);
    EXPECT_EQ(m.button("version").enabled, k.openAtEnd);
    EXPECT_EQ(m.button("read").enabled, k.openAtEnd);
    if (!k.openAtEnd) {
        EXPECT_GT(effects.readerStatusCleared, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, UiStateModelTable, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case> &info) {
                             // gtest takes letters, digits and underscores here and needs each
                             // name once, so a new Case name must follow that.
                             return std::string(info.param.name);
                         });

TEST(UiStateModelTest, AReaderTypeChangeUndoesThePreviousRow)
{
    UiStateModel m;
    startUp(m, true, false);
    connectReader(m, {0x2036, 0x100}, true);
    // Precondition: if the first reader had not hidden the item, the checks after the change would
    // prove nothing.
    ASSERT_FALSE(m.visible("mnuInventory"));
    // Connects again without closing, so the rules themselves have to show the item again; there
    // is no restart to restore it.
    connectReader(m, {0x2026, 0x100}, true);
    EXPECT_TRUE(m.visible("mnuInventory"));
    EXPECT_TRUE(m.enabled("mnuInventory"));
    EXPECT_TRUE(m.toolbarAllowed(1));
}

TEST(UiStateModelTest, ConcentratorLearnsItsFirmware)
{
    Effects effects;
    UiStateModel m(&effects);
    startUp(m, true, true);
    connectReader(m, {0x2046, 0x0203}, true);
    // Dereferencing an empty optional is undefined, so stop here if nothing was passed on.
    ASSERT_TRUE(effects.concentratorFirmware.has_value());
    EXPECT_EQ(*effects.concentratorFirmware, 0x0203);
}

TEST(UiStateModelTest, InitMenusSettlesLogoModeDowserAndPortSearch)
{
    UiStateModel logo;
    logo.inputs.showToolbarLogo = true;
    logo.inputs.bEnableDowserWindow = true;
    logo.initMenus();
    for (const char *name :
         {"mnuShowToolbar", "mnuToolbarAlign", "mnuShowLargeIcons", "mnuButtonCaptions"})
        EXPECT_FALSE(logo.visible(name)) << name;
    EXPECT_TRUE(logo.button("toolbarlogo").visible);
    EXPECT_TRUE(logo.visible("mnuShowDowserWindow"));
    EXPECT_TRUE(logo.visible("mnuRescanPorts"));
    EXPECT_FALSE(logo.visible("mnuPortSearch"));
    EXPECT_EQ(logo.caption("mnuInfoAbout"), QStringLiteral("Info about Tavro..."));
    EXPECT_EQ(logo.caption("mnuGen2Personalisieren"),
              QStringLiteral("EPC class1 gen2 Transponder Personalization"));
    // Buttons without a user choice have no Buttons item.
    for (int n : {8, 9, 10, 12})
        EXPECT_FALSE(logo.visible(UiStateModel::buttonItem(n))) << n;

    UiStateModel plain;
    plain.inputs.showToolbarLogo = false;
    // mnuPortSearch and mnuRescanPorts exclude each other here: false gives the search, the
    // default in the model above gives the rescan.
    plain.inputs.useComportNames = false;
    plain.initMenus();
    EXPECT_TRUE(plain.visible("mnuShowToolbar"));
    EXPECT_FALSE(plain.button("toolbarlogo").visible);
    EXPECT_FALSE(plain.button("dummybuttonrechts").visible);
    EXPECT_FALSE(plain.visible("mnuShowDowserWindow"));
    EXPECT_TRUE(plain.visible("mnuPortSearch"));
    EXPECT_FALSE(plain.visible("mnuRescanPorts"));
}

TEST(UiStateModelTest, FftItemNeedsSwitchBusModeAndAUhfReader)
{
    UiStateModel m;
    m.inputs.fftAllowed = true;
    startUp(m, true, false);
    connectReader(m, {0x203F, 0x111}, true);
    EXPECT_TRUE(m.visible("mnuShowFFT"));
    EXPECT_TRUE(m.enabled("mnuShowFFT"));
    // Same firmware and switch as before, so the hidden item is down to the reader type.
    connectReader(m, {0x2026, 0x111}, true);
    EXPECT_FALSE(m.visible("mnuShowFFT"));
}

// ---- Toolbar ----------------------------------------------------------

TEST(ToolbarModelTest, ChosenButNotAllowedIsHiddenUntilAReaderAllowsIt)
{
    UiStateModel m;
    m.toolbar.choice[11] = true; // "Status" chosen
    startUp(m, true, false);
    connectReader(m, {0x203F, 0x105}, true);
    EXPECT_FALSE(m.button("diagnostics").visible);
    // Called before each look at whether mnuButton(11) is enabled. The tick is different: further
    // down it is already right before the refresh, after the rules have run.
    m.refreshButtonMenu();
    EXPECT_FALSE(m.enabled("mnuButton(11)"));
    // Unticked although choice[11] is true: the tick shows whether the button is on the toolbar,
    // not what the user chose. The choice survives and takes effect with the next reader.
    EXPECT_FALSE(m.checked("mnuButton(11)"));

    connectReader(m, {0x2026, 0x100}, true);
    EXPECT_TRUE(m.button("diagnostics").visible);
    EXPECT_TRUE(m.checked("mnuButton(11)"));
    m.refreshButtonMenu();
    EXPECT_TRUE(m.enabled("mnuButton(11)"));
}

TEST(ToolbarModelTest, ToolbarOffDisablesItsItems)
{
    Effects effects;
    UiStateModel m(&effects);
    m.toolbar.showToolbar = false;
    m.applyToolbar();
    EXPECT_FALSE(m.toolbarVisible());
    for (const char *name :
         {"mnuShowLargeIcons", "mnuToolbarAlign", "mnuButtons", "mnuButtonCaptions"})
        EXPECT_FALSE(m.enabled(name)) << name;
    EXPECT_FALSE(m.checked("mnuShowToolbar"));
    EXPECT_EQ(effects.toolbarApplies, 1);

    m.toolbar.showToolbar = true;
    m.applyToolbar();
    EXPECT_TRUE(m.toolbarVisible());
    EXPECT_TRUE(m.enabled("mnuButtons"));
    EXPECT_TRUE(m.checked("mnuShowToolbar"));
}

TEST(ToolbarModelTest, AnUnknownAlignDocksAtTheTop)
{
    ToolbarModel t;
    // 1 is the top edge itself; 0, 5, 7 and -1 name no edge and fall back to it instead of being
    // rejected.
    for (int align : {0, 1, 5, 7, -1}) {
        t.align = align;
        EXPECT_EQ(t.dockEdge(), ToolbarModel::AlignTop) << align;
    }
    t.align = 3;
    EXPECT_EQ(t.dockEdge(), ToolbarModel::AlignLeft);
}

TEST(ToolbarModelTest, StelvaneButtonNeedsTheProgramFile)
{
    UiStateModel m;
    m.toolbar.choice[18] = true;
    startUp(m, true, false);
    // 0x2046 is a type that gets 18 when Stelvane is available, and the button is chosen, so the
    // third argument of startUp is what keeps it off.
    connectReader(m, {0x2046, 0x100}, true);
    EXPECT_FALSE(m.button("stelvane").visible);
    EXPECT_FALSE(m.toolbarAllowed(18));
}

TEST(ToolbarModelTest, AsciiLockBlockComesBackAtTheNextToolbarApply)
{
    UiStateModel m;
    m.toolbar.choice[5] = true;
    startUp(m, false, false);
    connectReader(m, {0x2026, 0x100}, true);
    // Chosen, but hidden when the rules run in ASCII mode. applyToolbar alone does not repeat that
    // for lockblock, so the button returns below.
    EXPECT_FALSE(m.button("lockblock").visible);
    m.applyToolbar();
    EXPECT_TRUE(m.button("lockblock").visible);
    EXPECT_FALSE(m.button("kelvo").visible);
    EXPECT_FALSE(m.button("poll").visible);
}

TEST(ToolbarModelTest, SettingsKeepTheirDefaultsAndRoundTrip)
{
    // A fresh directory holds no tavro.ini, so the load below shows the defaults, which are not
    // the same for all buttons.
    CIniFile ini(QDir(testsupport::freshDir("toolbar")).filePath("tavro.ini"));
    ToolbarModel loaded;
    loaded.loadToolbarSettings(ini);
    EXPECT_TRUE(loaded.choice[2]);   // RF On
    EXPECT_FALSE(loaded.choice[1]);  // Inventory
    EXPECT_TRUE(loaded.choice[18]);  // Stelvane
    EXPECT_FALSE(loaded.choice[15]); // Poll
    EXPECT_TRUE(loaded.captions);
    EXPECT_EQ(loaded.align, 1);

    // Each value is moved away from its default, so the second load can pass just with what was
    // written.
    loaded.choice[1] = true;
    loaded.choice[2] = false;
    loaded.captions = false;
    loaded.align = 4;
    loaded.saveToolbarSettings(ini);
    // True is stored as -1 and false as 0. The fallbacks differ from the expected values, 0
    // against -1 and 1 against 0, so a missing key fails.
    EXPECT_EQ(ini.GetNumber("Toolbar", "buttonInventory", 0), -1);
    EXPECT_EQ(ini.GetNumber("Toolbar", "buttonRfOn", 1), 0);
    ToolbarModel again;
    again.loadToolbarSettings(ini);
    EXPECT_TRUE(again.choice[1]);
    EXPECT_FALSE(again.choice[2]);
    EXPECT_FALSE(again.captions);
    EXPECT_EQ(again.align, 4);
}

TEST(ToolbarModelTest, CommandsStandInTheirOrderWithTheirImages)
{
    QStringList keys;
    QList<int> images;
    for (const ToolbarModel::Command &c : ToolbarModel::commands()) {
        keys << QLatin1String(c.key);
        images << c.image;
    }
    // This order is not that of the command numbers: inventory is number 1 in choice and stands
    // tenth here.
    EXPECT_EQ(keys.join(','), QStringLiteral("triggeron,triggeroff,version,diagnostics,noisemon,"
                                             "configuration,stelvane,kelvo,quickdetect,inventory,"
                                             "rfon,rfoff,rfreset,lockblock,read,write,readEPC,"
                                             "writeEPC,poll"));
    // Each image once: switching icon sizes keeps every button on its own.
    QSet<int> distinct(images.begin(), images.end());
    EXPECT_EQ(distinct.size(), ToolbarModel::Commands);
    // The two images run against the order of the commands: readEPC comes first but has 17. They
    // are pinned by key, since the uniqueness check would not notice a swap.
    EXPECT_EQ(ToolbarModel::byKey("readEPC")->image, 17);
    EXPECT_EQ(ToolbarModel::byKey("writeEPC")->image, 16);
}

} // namespace
