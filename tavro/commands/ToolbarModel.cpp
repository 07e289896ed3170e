/*
 * Holds the fixed table of toolbar commands and moves the user's choices, the captions flag and
 * the alignment between memory and the settings. A command's number is its index in `choice` and
 * is independent of its position in the table. Loading and saving both walk kFileOrder, so they
 * cover the same keys in the same order. The constructor sets the defaults, and commands absent
 * from kFileOrder are not touched by a load.
 */
#include "ToolbarModel.h"

#include "CIniFile.h"

namespace {

const QString kToolbar = QStringLiteral("Toolbar");

// The rows with nullptr have no settings key. Their numbers, 8, 9, 10 and 12, must stay out of
// kFileOrder, since loading and saving use the key without a null test.
constexpr std::array<ToolbarModel::Command, ToolbarModel::Commands> kCommands = {{
    {8, "triggeron", "Trigger On", "send trigger command to reader", 1, nullptr, true, "", false},
    {9, "triggeroff", "Trigger Off", "send trigger OFF command to reader", 2, nullptr, true, "",
     true},
    {10, "version", "Version", "send version request to reader", 3, nullptr, true, "", false},
    {11, "diagnostics", "Status", "send status request to reader", 4, "buttonDiagnostics", false,
     "Status", false},
    {13, "noisemon", "Noisemonitor", "open noise monitor window", 6, "buttonNoiseMon", false,
     "Noise Monitor", false},
    {12, "configuration", "Configuration", "get device configuration", 5, nullptr, true, "", false},
    {18, "stelvane", "Stelvane", "start Stelvane configuration utility", 18, "buttonStelvane", true,
     "Stelvane", false},
    {14, "kelvo", "Kelvo", "kelvo polling configuration", 14, "buttonKelvo", true, "Kelvo", false},
    {19, "quickdetect", "Detect", "Quick device detection", 19, "buttonQuickDetect", true,
     "Quick device detection", true},
    {1, "inventory", "Inventory", "send inventory command to reader", 7, "buttonInventory", false,
     "Inventory", true},
    {2, "rfon", "RF On", "send RF ON command to reader", 8, "buttonRfOn", true, "RF On", false},
    {3, "rfoff", "RF Off", "send RF OFF command to reader", 9, "buttonRfOff", true, "RF Off",
     false},
    {4, "rfreset", "RF Reset", "send RF reset command to reader", 10, "buttonRfReset", false,
     "RF Reset", true},
    {5, "lockblock", "Lock Block...", "lock block in transponder", 11, "buttonSecurity", false,
     "Lock Block", false},
    {6, "read", "Read...", "read transponder", 12, "buttonRead", true, "Read Transponder", false},
    {7, "write", "Write...", "write transponder", 13, "buttonWrite", true, "Write Transponder",
     true},
    {16, "readEPC", "Read EPC...", "open epc read window", 17, "buttonReadEPC", false,
     "Read UCode EPC 1.19", false},
    {17, "writeEPC", "Write EPC...", "open epc write window", 16, "buttonWriteEPC", false,
     "Write UCode EPC 1.19", true},
    {15, "poll", "Poll", "send poll command", 15, "pollCommand", false, "Poll command", false},
}};

// The [Toolbar] keys in the order the file is read and written; 0 stands
// for "captions", -1 for "align".
constexpr std::array<int, 17> kFileOrder = {1, 2,  3,  4,  5,  6,  7,  14, 15,
                                            0, -1, 16, 17, 11, 13, 18, 19};

} // namespace

std::span<const ToolbarModel::Command> ToolbarModel::commands()
{
    return kCommands;
}

// Compares case-sensitively, so "readEPC" is found and "readepc" gives nullptr. The result points
// into the static table and is not the caller's to delete.
const ToolbarModel::Command *ToolbarModel::byKey(const QString &key)
{
    for (const Command &c : kCommands)
        if (key == QLatin1String(c.key))
            return &c;
    return nullptr;
}

const ToolbarModel::Command *ToolbarModel::byNumber(int n)
{
    for (const Command &c : kCommands)
        if (c.number == n)
            return &c;
    return nullptr;
}

ToolbarModel::ToolbarModel()
{
    // Filled first because the commands do not cover every slot: no command has number 0, so that
    // slot stays true.
    choice.fill(true);
    for (const Command &c : kCommands)
        choice[c.number] = c.defaultChoice;
}

void ToolbarModel::loadToolbarSettings(const CIniFile &ini)
{
    for (int n : kFileOrder) {
        if (n == 0) {
            captions = ini.GetNumber(kToolbar, QStringLiteral("captions"), 1) != 0;
        } else if (n == -1) {
            align = ini.GetNumber(kToolbar, QStringLiteral("align"), AlignTop);
        } else {
            // The result is used unchecked, so each positive number in kFileOrder needs a row in
            // the table.
            const Command *c = byNumber(n);
            // The fallback is the command's default, not the current choice, so loading again does
            // not build on earlier changes.
            choice[n] =
                ini.GetNumber(kToolbar, QLatin1String(c->iniKey), c->defaultChoice ? 1 : 0) != 0;
        }
    }
}

// True is stored as -1, which is why loading tests for non-zero and not for 1.
void ToolbarModel::writeBool(CIniFile &ini, const QString &section, const QString &key, bool value)
{
    ini.WriteNumber(section, key, value ? -1 : 0);
}

// The alignment is written exactly as held, even when it is out of range; dockEdge corrects only
// the value it returns.
void ToolbarModel::saveToolbarSettings(CIniFile &ini) const
{
    for (int n : kFileOrder) {
        if (n == 0)
            writeBool(ini, kToolbar, QStringLiteral("captions"), captions);
        else if (n == -1)
            ini.WriteNumber(kToolbar, QStringLiteral("align"), align);
        else
            writeBool(ini, kToolbar, QLatin1String(byNumber(n)->iniKey), choice[n]);
    }
}

// Values below AlignTop or above AlignRight dock at the top, so a stray number in the settings
// still gives a usable edge.
int ToolbarModel::dockEdge() const
{
    return (align >= AlignTop && align <= AlignRight) ? align : AlignTop;
}
