/*
 * Decides which menu items and toolbar buttons are enabled, visible and ticked, from the
 * connection state, device type, firmware and user settings held in inputs and toolbar.
 * updateUiState drives a run: applyDeviceRules writes a baseline, applyDeviceRow corrects it for
 * the device type, and in bus mode applyToolbar turns the outcome into button visibility. The
 * procedures share m_allowed, a gate per command number, so code that narrows a command has to run
 * after the baseline has refilled it. initMenus is the start-up pass and refills that gate too.
 * UiStateEffects carries what cannot be expressed as an item or button state.
 */
#include "UiStateModel.h"

#include "ProgramTitle.h"
#include "modDevProps.h"

#include <algorithm>

using namespace modDevProps;

namespace {

// The older UHF set without 0x20B3, which takes the Gen2 row.
bool inUhfSet1(qint32 type)
{
    // The subtraction matters most in applyStatusMenus: no Gen2 branch comes first there, so a
    // type in both sets would otherwise pass the older set's firmware test.
    return inSet(olderUhfSet(), type) && !inSet(gen2Set(), type);
}

bool inUhfSet2(qint32 type)
{
    return inSet(gen2Set(), type);
}

// Lowest firmware at which the older UHF set is offered each feature, compared as plain integers.
// Version 0x110 gets inventory and kill tag but not the noise monitor; 0, the default in UiInputs,
// gets none of the three.
constexpr qint32 FirmwareInventory = 0x106;
constexpr qint32 FirmwareKillTag = 0x110;
constexpr qint32 FirmwareNoiseMonitor = 0x111;

} // namespace

UiStateModel::UiStateModel(UiStateEffects *effects)
    : m_effects(effects)
{
    // The header initialises the array to false; without this fill every command would read as
    // disallowed until a rule procedure ran.
    m_allowed.fill(true);
}

ItemState UiStateModel::item(const QString &name) const
{
    // value() returns a default ItemState for an unknown name and does not insert it, so a mere
    // query never lengthens itemNames().
    return m_items.value(name);
}

ItemState UiStateModel::button(const QString &key) const
{
    return m_buttons.value(key);
}

bool UiStateModel::toolbarAllowed(int n) const
{
    // The range test comes first because it guards the array index. Slot 0 exists and is filled
    // with the others, but is never reported as allowed.
    return n >= 1 && n <= ToolbarCommands && m_allowed[std::size_t(n)];
}

QStringList UiStateModel::itemNames() const
{
    // QHash has no defined order, so the names are sorted to make two listings comparable.
    QStringList names = m_items.keys();
    names.sort();
    return names;
}

QStringList UiStateModel::buttonKeys() const
{
    QStringList keys = m_buttons.keys();
    keys.sort();
    return keys;
}

QSet<QString> UiStateModel::enabledItems() const
{
    // Walks written entries only: an item no procedure has touched is absent here, although
    // enabled() returns true for it.
    QSet<QString> out;
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
        if (it->enabled)
            out.insert(it.key());
    return out;
}

QSet<QString> UiStateModel::visibleItems() const
{
    QSet<QString> out;
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
        if (it->visible)
            out.insert(it.key());
    return out;
}

QSet<int> UiStateModel::allowedCommands() const
{
    QSet<int> out;
    for (int n = 1; n <= ToolbarCommands; ++n)
        if (m_allowed[std::size_t(n)])
            out.insert(n);
    return out;
}

void UiStateModel::setAllowed(int n, bool on)
{
    // A number outside the range is dropped silently, so a wrong number in one of the lists shows
    // up only as a button that does not change.
    if (n >= 1 && n <= ToolbarCommands)
        m_allowed[std::size_t(n)] = on;
}

void UiStateModel::allowToolbarButtons(std::initializer_list<int> numbers)
{
    for (int n : numbers)
        setAllowed(n, true);
}

void UiStateModel::disallowToolbarButtons(std::initializer_list<int> numbers)
{
    for (int n : numbers)
        setAllowed(n, false);
}

void UiStateModel::enableMenuItems(std::initializer_list<const char *> items)
{
    setEnabledAll(items, true);
}

void UiStateModel::disableMenuItems(std::initializer_list<const char *> items)
{
    setEnabledAll(items, false);
}

// Changes the enabled flag alone and keeps the other two. A misspelt name is not reported: it
// creates a new entry in m_items while the intended item keeps its state.
void UiStateModel::setEnabledAll(std::initializer_list<const char *> items, bool on)
{
    for (const char *name : items)
        setEnabled(QLatin1String(name), on);
}

void UiStateModel::setVisibleAll(std::initializer_list<const char *> items, bool on)
{
    for (const char *name : items)
        setVisible(QLatin1String(name), on);
}

void UiStateModel::initMenus()
{
    // Opens every command, including 11, 13, 16 and 17, which stay open until applyDeviceRules
    // closes them.
    m_allowed.fill(true);
    m_captions.insert(QStringLiteral("mnuInfoAbout"),
                      QStringLiteral("Info about ") + programTitle() + QStringLiteral("..."));
    m_captions.insert(QStringLiteral("mnuGen2Personalisieren"),
                      QStringLiteral("EPC class1 gen2") +
                          QStringLiteral(" Transponder Personalization"));
    // The logo mode is decided here, once per run.
    if (inputs.showToolbarLogo) {
        // Each branch only hides and neither restores what the other hid, so a second call with
        // the switch changed would leave both groups hidden.
        setVisibleAll(
            {"mnuShowToolbar", "mnuToolbarAlign", "mnuShowLargeIcons", "mnuButtonCaptions"}, false);
    } else {
        setButtonVisible(QLatin1String(ToolbarModel::LogoKey), false);
        setButtonVisible(QLatin1String(ToolbarModel::RightDummyKey), false);
    }
    setVisibleAll({"mnuShowDowserWindow", "sepShowDowserWindow"}, inputs.bEnableDowserWindow);
    setVisibleAll({"mnuRescanPorts", "mnuRescanPortsSep"}, inputs.useComportNames);
    setVisibleAll({"mnuPortSearch", "sepPortSearch"}, !inputs.useComportNames);
    // Commands without a user choice have no Buttons item.
    for (const ToolbarModel::Command &c : ToolbarModel::commands())
        if (!c.iniKey)
            setVisible(buttonItem(c.number), false);
    applyModeDeviceMenus();
}

// Writes command 12 and mnuConfig whichever way v falls. applyDeviceRules must therefore call this
// before applyDeviceRow, whose rows close command 12 for several types.
void UiStateModel::applyModeDeviceMenus()
{
    const qint32 type = inputs.deviceType;
    const bool bus = inputs.busMode;
    setVisible(QStringLiteral("mnuWriteAFI"), isAsciiHfReader(type) && bus);
    const bool gen2Menu = isUhfDeviceForMenu(type) && bus;
    setVisibleAll({"mnuGen2Personalisieren", "sepGen2Personalisieren"}, gen2Menu);
    // Such readers are configured with Stelvane when it is there.
    bool v = true;
    // Outside bus mode v stays true, so the configuration item remains visible even when Stelvane
    // is available.
    if (isUhfOrTypeA6(type) && bus)
        v = !inputs.stelvaneAvailable;
    setAllowed(12, v);
    setVisible(QStringLiteral("mnuConfig"), v);
}

// Sets items such as mnuKillTag and mnuTagFunctions by bus mode alone, while applyDeviceRules sets
// the same items by device type. Whichever procedure ran last decides, so the order of the two
// calls changes the result.
void UiStateModel::applyMenuVisibility()
{
    applyModeDeviceMenus();
    const bool bus = inputs.busMode;
    setVisibleAll({"mnuSep987", "mnuBcc"}, !bus);
    setVisibleAll({"mnuTsep1", "mnuBaudrates", "mnuShowPolling", "mnuModeCommand",
                   "mnuModeCommandReaderSep", "mnuPollCommand", "mnuPollCommandSep",
                   "mnuShowRouterPanel", "mnuEPCSep", "mnuUcodeEpcSpecial", "mnuTagFunctions",
                   "mnuSendResetSep", "mnuSendReset", "mnuResetStatus", "mnuKillTag"},
                  bus);
    setVisible(QStringLiteral("mnuShowFFT"), inputs.fftAllowed && bus);
    setVisible(QStringLiteral("mnuReaderStartStelvane"), inputs.stelvaneAvailable);
    setVisibleAll({"sepmnuPutTagsIntoAbox", "mnuPutTagsIntoAbox"}, true);
}

void UiStateModel::applyStatusMenus(bool enabled)
{
    const qint32 type = inputs.deviceType;
    const bool type2026 = type == TypeLongRangeHf;
    setVisible(QStringLiteral("ButtonRefreshReaderStatusAnzeige"), isUhfReader(type));
    setEnabled(QStringLiteral("mnuDiagnostics"), enabled && (isUhfReader(type) || type2026));
    // The firmware limit applies to the older UHF set only: 0x110 leaves the item disabled, 0x111
    // enables it. TypeLongRangeHf needs just the connection, and a Gen2 type never gets the item
    // here.
    setEnabled(QStringLiteral("mnuNoiseMonitor"),
               enabled && (type2026 ||
                           (inUhfSet1(type) && inputs.firmwareVersion >= FirmwareNoiseMonitor)));
    setVisible(QStringLiteral("Picture3"), type2026 && enabled);
    setEnabled(QStringLiteral("mnuViewHfDiagnostics"), isGen2Reader(type));
    setEnabled(QStringLiteral("Label1"), enabled);
    // m_effects may be null, in which case the states are still written and only the window's side
    // effects are left out.
    if (!enabled && m_effects)
        m_effects->clearReaderStatus();
    if (m_effects)
        m_effects->layoutMainWindow();
}

void UiStateModel::applyDeviceRules(bool enabled)
{
    const qint32 type = inputs.deviceType;
    // Enabled even without a connection, because the row of a previously used device may have
    // disabled them and nothing else here would bring them back.
    enableMenuItems({"mnuTransponderCommands", "mnuRfCommands", "mnuSpecialFunctions",
                     "mnuOptionsBlockData", "mnuOptionsEpc"});
    // Resets what refreshButtonMenu may have disabled for the previous device; that procedure has
    // to run again to narrow the items to the new gate.
    for (int n = 1; n <= ToolbarCommands; ++n)
        setEnabled(buttonItem(n), true);

    m_allowed.fill(true);
    // These four start closed and open only where a row names them. TypeLongRangeHf opens 11 and
    // 13, for example, while 0x2025 leaves all four closed.
    disallowToolbarButtons({11, 13, 16, 17});

    setEnabledAll({"mnuSoftTriggerOn",
                   "mnuSoftTriggerOff",
                   "mnuread",
                   "mnuWrite",
                   "mnuInventory",
                   "mnuVersion",
                   "mnuConfig",
                   "mnuReaderStartStelvane",
                   "mnuGoodReadOn",
                   "mnuGoodReadOff",
                   "mnuUserCommand",
                   "mnuRfOn",
                   "mnuRfOff",
                   "mnuRfReset",
                   "mnuLockBlock",
                   "mnuWriteAFI",
                   "mnuModeCommand",
                   "mnuPollCommand",
                   "mnuSendReset",
                   "mnuTagFunctions",
                   "mnuKillTag",
                   "mnuShowFFT",
                   "mnuGen2Personalisieren",
                   "mnuPowerSweapReadTest",
                   "mnuHfDiagnostics",
                   "mnuResetStatus"},
                  enabled);

    // The enabled flag follows the connection only. Whether a button is shown is a separate
    // matter, settled by m_allowed and the user's choice in applyToolbarButtons.
    for (const char *key : {"triggeron", "triggeroff", "version", "configuration", "stelvane",
                            "inventory", "rfon", "rfoff", "rfreset", "lockblock", "read", "write",
                            "poll", "readEPC", "writeEPC", "diagnostics", "noisemon"})
        setButtonEnabled(QLatin1String(key), enabled);
    // "kelvo" and "quickdetect" work without a connection.
    setButtonEnabled(QStringLiteral("kelvo"), true);
    setButtonEnabled(QStringLiteral("quickdetect"), true);

    // Has to precede applyDeviceRow, since rows such as TypeConcentrator disable mnuDiagnostics
    // again whatever is written here.
    applyStatusMenus(enabled);

    // mnuShowFFT is hidden first and shown again further down only for a UHF reader in bus mode
    // with fftAllowed set, so other device types always end with it hidden.
    setVisibleAll({"mnuZubSep", "mnuZubSelectTransponder", "mnuShowFFT"}, false);

    setVisibleAll({"mnuUcodeEpcSpecial", "mnuEPCSep", "mnuTagFunctions", "mnuTagFunctionsSep",
                   "mnuKillTag", "mnuKillTagSep"},
                  isUhfReader(type));

    applyModeDeviceMenus();

    if (isUhfReader(type))
        setVisible(QStringLiteral("mnuShowFFT"), inputs.fftAllowed && inputs.busMode);

    // Removes what a Gen2 device left visible in an earlier run; the Gen2 row is the only place
    // that shows these two.
    setVisibleAll({"mnuPowerSweapReadTest", "sepPowerSweapReadTest"}, false);

    setVisible(QStringLiteral("mnuHfDiagnostics"), isUhfReader(type));
    // Undoes the hiding done by the TypeLf10ByteBlocks row when another device follows.
    setVisible(QStringLiteral("mnuInventory"), true);

    // The row comes after the general writes so that its exceptions win over them.
    applyDeviceRow(enabled);

    // Can only narrow command 18. A row that closed it keeps it closed, and a row that allowed it,
    // such as TypeConcentrator, still needs Stelvane to be available.
    if (toolbarAllowed(18))
        setAllowed(18, inputs.stelvaneAvailable);

    setEnabled(QStringLiteral("mnuReaderStatusWindow"),
               isUhfReader(type) || type == TypeLongRangeHf);

    const bool gen2Device = isGen2Device(type);
    setEnabledAll({"mnuGetReaderProgramming", "mnuCalibrateCarrierCancellation"},
                  gen2Device && enabled);
}

// Holds only the differences from the baseline of applyDeviceRules and relies on that baseline
// being fresh. Lists passed to disableMenuItems win over the connection state, so those items stay
// disabled on an open connection.
void UiStateModel::applyDeviceRow(bool enabled)
{
    const qint32 type = inputs.deviceType;
    const qint32 firmware = inputs.firmwareVersion;

    // Every case returns, so a type listed here never reaches the UHF set rows below, even if it
    // is a member of one of those sets.
    switch (type) {
    case 0x2016:
    case 0x2020:
        disableMenuItems({"mnuTransponderCommands", "mnuSpecialFunctions", "mnuRfCommands",
                          "mnuSoftTriggerOn", "mnuSoftTriggerOff", "mnuConfig",
                          "mnuReaderStartStelvane", "mnuDiagnostics", "mnuResetStatus",
                          "mnuGoodReadOn", "mnuGoodReadOff", "mnuRfOn", "mnuRfOff", "mnuRfReset"});
        disallowToolbarButtons({1, 2, 3, 4, 5, 6, 7, 8, 9, 12});
        allowToolbarButtons({14, 15});
        return;
    case 0x2025:
        disableMenuItems({"mnuSoftTriggerOn", "mnuSoftTriggerOff", "mnuConfig",
                          "mnuReaderStartStelvane", "mnuDiagnostics", "mnuResetStatus",
                          "mnuGoodReadOn", "mnuGoodReadOff", "mnuInventory", "mnuLockBlock"});
        enableMenuItems({"mnuRfCommands", "mnuRfOn", "mnuRfOff", "mnuRfReset"});
        allowToolbarButtons({2, 3, 4, 6, 7, 14, 15});
        disallowToolbarButtons({1, 5, 8, 9, 12, 18});
        return;
    case TypeLongRangeHf:
        disableMenuItems({"mnuReaderStartStelvane"});
        allowToolbarButtons({11, 13});
        return;
    case 0x2029:
    case 0x202C:
    case 0x202D:
    case 0x2051:
    case 0x205C:
    case 0x2061:
    case 0x209E:
        disableMenuItems({"mnuReaderStartStelvane"});
        disallowToolbarButtons({18});
        return;
    case TypeLf10ByteBlocks:
        setVisible(QStringLiteral("mnuInventory"), false);
        disallowToolbarButtons({1});
        // The button goes at once, not only at the next toolbar update.
        setButtonVisible(QStringLiteral("inventory"), false);
        return;
    case TypeBoj90: {
        disableMenuItems({"mnuWriteAFI", "mnuLockBlock", "mnuInventory"});
        disallowToolbarButtons({1, 5});
        const qint32 sub = inputs.deviceSubType;
        // Sub types 1 and 3 lose writing as well: sub type 1 ends with commands 1, 5 and 7 closed,
        // sub type 2 with only 1 and 5.
        if (sub == 1 || sub == 3) {
            disableMenuItems({"mnuWrite"});
            disallowToolbarButtons({7});
        }
        return;
    }
    case TypeConcentrator:
        if (m_effects)
            m_effects->setConcentratorFirmware(firmware);
        disableMenuItems({"mnuTransponderCommands", "mnuGen2Personalisieren", "mnuRfCommands",
                          "mnuSoftTriggerOn", "mnuSoftTriggerOff", "mnuDiagnostics",
                          "mnuGoodReadOn", "mnuGoodReadOff", "mnuRfOn", "mnuRfOff", "mnuRfReset"});
        setEnabled(QStringLiteral("mnuReaderStartStelvane"), enabled);
        disallowToolbarButtons({1, 2, 3, 4, 5, 6, 7, 8, 9});
        allowToolbarButtons({18});
        return;
    case TypeSpectrum:
        disableMenuItems({"mnuInventory", "mnuWriteAFI", "mnuSoftTriggerOn", "mnuSoftTriggerOff",
                          "mnuread", "mnuWrite", "mnuRfOn", "mnuRfOff", "mnuRfReset",
                          "mnuPollCommand", "mnuLockBlock", "mnuModeCommand", "mnuConfig",
                          "mnuReaderStartStelvane", "mnuOptionsBlockData", "mnuOptionsEpc"});
        // Closes the whole gate, so a command number added later is closed for this type too
        // unless it is listed below.
        m_allowed.fill(false);
        allowToolbarButtons({10, 14});
        return;
    case TypeHfPuck:
        disableMenuItems({"mnuSoftTriggerOn", "mnuSoftTriggerOff", "mnuConfig", "mnuInventory",
                          "mnuDiagnostics", "mnuResetStatus", "mnuGoodReadOn", "mnuGoodReadOff"});
        disallowToolbarButtons({1, 8, 9, 12});
        return;
    case TypeClosesUhfWindows:
        disableMenuItems({"mnuSoftTriggerOn", "mnuSoftTriggerOff", "mnuHfDiagnostics",
                          "mnuTransponderCommands", "mnuGen2Personalisieren", "mnuGoodReadOn",
                          "mnuGoodReadOff", "mnuRfCommands", "mnuRfOn", "mnuRfOff", "mnuRfReset"});
        disallowToolbarButtons({1, 2, 3, 4, 5, 6, 7, 8, 9, 12});
        allowToolbarButtons({18});
        return;
    default:
        break;
    }

    // Commands 11, 16 and 17 are opened here but 13 stays closed from the baseline, unlike in the
    // older set's row.
    if (inUhfSet2(type)) {
        setVisibleAll({"mnuTagFunctions", "mnuTagFunctionsSep"}, true);
        disableMenuItems(
            {"mnuWriteAFI", "mnuConfig", "mnuInventory", "mnuRfReset", "mnuLockBlock"});
        setVisibleAll({"mnuEPCSep", "mnuUcodeEpcSpecial"}, true);
        setEnabled(QStringLiteral("mnuUcodeEpcSpecial"), enabled);
        // Hidden while no connection is open.
        setVisibleAll({"mnuKillTag", "mnuKillTagSep"}, enabled);
        setEnabled(QStringLiteral("mnuReaderStartStelvane"), enabled);
        setVisibleAll({"mnuPowerSweapReadTest", "sepPowerSweapReadTest"}, true);
        allowToolbarButtons({8, 9, 11, 16, 17, 18});
        disallowToolbarButtons({1, 4, 5, 12});
    } else if (inUhfSet1(type)) {
        setEnabled(QStringLiteral("mnuInventory"), enabled);
        setEnabled(QStringLiteral("mnuDiagnostics"), enabled);
        disableMenuItems({"mnuWriteAFI"});
        setVisibleAll({"mnuEPCSep", "mnuUcodeEpcSpecial"}, true);
        setEnabled(QStringLiteral("mnuUcodeEpcSpecial"), enabled);
        setVisibleAll({"mnuTagFunctions", "mnuTagFunctionsSep"}, true);
        // Depends on the firmware and not on the connection, whereas the Gen2 row above ties the
        // same items to the open connection.
        setVisibleAll({"mnuKillTag", "mnuKillTagSep"}, firmware >= FirmwareKillTag);
        allowToolbarButtons({8, 9, 16, 17});
        // With firmware 0x108 command 1 is allowed while 11 and 13 are refused; from 0x111 on all
        // three are allowed.
        setAllowed(11, firmware >= FirmwareNoiseMonitor);
        setAllowed(13, firmware >= FirmwareNoiseMonitor);
        setAllowed(1, firmware >= FirmwareInventory);
    }
}

void UiStateModel::updateUiState()
{
    applyDeviceRules(inputs.open);
    if (inputs.busMode) {
        setVisibleAll({"mnuButton(5)", "mnuButton(14)", "mnuButton(15)"}, true);
        applyToolbar();
    } else {
        setVisibleAll({"mnuButton(5)", "mnuButton(14)", "mnuButton(15)"}, false);
        for (const char *key : {"lockblock", "kelvo", "poll"})
            setButtonVisible(QLatin1String(key), false);
        // Must follow applyDeviceRules, which refills the gate and would allow 14 and 15 again.
        setAllowed(14, false);
        setAllowed(15, false);
        // The toolbar is not applied again here; the next applyToolbar
        // shows "lockblock" again when it is allowed and chosen.
    }
}

// Hiding the toolbar leaves the captions, icon size and edge as last applied. mnuShowToolbar is
// missing from kToolbarItems on purpose of the logic: it is ticked or unticked but not disabled
// here, so the toolbar can be switched on again.
void UiStateModel::applyToolbar()
{
    static const char *const kToolbarItems[] = {"mnuShowLargeIcons", "mnuToolbarAlign",
                                                "mnuButtonCaptions", "mnuButtons"};
    if (toolbar.showToolbar) {
        m_captionsShown = toolbar.captions;
        m_largeIcons = toolbar.showLargeIcons;
        applyToolbarButtons();
        setChecked(QStringLiteral("mnuShowLargeIcons"), toolbar.showLargeIcons);
        for (const char *name : kToolbarItems)
            setEnabled(QLatin1String(name), true);
        m_dockEdge = toolbar.dockEdge();
        m_toolbarVisible = true;
    } else {
        m_toolbarVisible = false;
        for (const char *name : kToolbarItems)
            setEnabled(QLatin1String(name), false);
    }
    setChecked(QStringLiteral("mnuShowToolbar"), toolbar.showToolbar);
    // Called last so that the window reads finished states when it mirrors them.
    if (m_effects)
        m_effects->toolbarApplied();
}

void UiStateModel::applyToolbarButtons()
{
    for (const ToolbarModel::Command &c : ToolbarModel::commands()) {
        const QString key = QLatin1String(c.key);
        bool shown;
        // Commands 8, 9 and 12 follow the gate alone and ignore the user's choice; the default
        // case needs both.
        switch (c.number) {
        case 8:
        case 9:
        case 12:
            shown = toolbarAllowed(c.number);
            break;
        case 10:
            shown = button(key).visible; // "version" stays as it is
            break;
        case 18:
            // Availability is tested again because initMenus opens command 18 without looking at
            // it.
            shown = inputs.stelvaneAvailable && toolbarAllowed(18) && toolbar.choice[18];
            break;
        default:
            // toolbarAllowed is false for a number out of range, and the short circuit then keeps
            // choice from being indexed with it.
            shown = toolbarAllowed(c.number) && toolbar.choice[std::size_t(c.number)];
            break;
        }
        setButtonVisible(key, shown);
        // A ticked Buttons item means "shown", not merely "chosen".
        if (c.iniKey)
            setChecked(buttonItem(c.number), shown);
    }
}

// Clears the tick of a refused command but never sets one. Once the command is allowed again, the
// tick returns only when applyToolbarButtons runs.
void UiStateModel::refreshButtonMenu()
{
    for (int n = 1; n <= ToolbarCommands; ++n) {
        const QString name = buttonItem(n);
        setEnabled(name, toolbarAllowed(n));
        if (!toolbarAllowed(n))
            setChecked(name, false);
    }
}
