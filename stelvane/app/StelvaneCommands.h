/*
 * Constant tables that describe the main frame's commands as data: numbers, menu texts, shortcuts
 * and prompts. The command number ties them together, as menu items, accelerators and prompts each
 * carry an id from the one enumeration and hold no handler. The popups point at the item arrays,
 * which live as long as the program, so nothing here is allocated or has to be freed.
 */
#pragma once

#include <QtGlobal>

#include <iterator>

// The main frame's command numbers, menus and accelerators. The numbers are
// those the program's messages and help refer to.
namespace stelvanecmd {

// Each value is written out, so adding or moving an entry never shifts another's number. The
// enumeration is unscoped, which lets its names go straight into the tables' int fields. No
// command may be 0, the separator's mark.
enum Id : int {
    ShowVersion = 1017,
    TcpSearch = 32771,
    SearchAddresses = 32772,
    SetAddress = 32773,
    ReprogramBaudrate = 32775,
    PortSetup = 32776,
    FormatOverview = 32777,
    ResetDevice = 32778,
    AutoReload = 32779,
    OpenWebInterface = 32780,
    ZuxMode = 32781,
    RewriteSame = 32782,
    IncreaseUpdateBaud = 32783,
    StartScreen = 32784,
    ServiceMode = 32785,
    Reserved1 = 32786,
    Reserved2 = 32787,
    Reserved3 = 32788,
    CopyConfiguration = 32789,
    IgnoreSerial = 32790,
    HoldOpen = 32791,
    FileNew = 57600,
    FileOpen = 57601,
    FileSave = 57603,
    FileSaveAs = 57604,
    RecentFile = 57616,
    // Both ends belong to the range: 57631 - 57616 + 1 = 16 numbers, so no other command may take
    // one between them.
    LastRecentFile = 57631, // the 16th recent file
    About = 57664,
    Exit = 57665,
    NextPane = 57680,
    PreviousPane = 57681,
};

struct MenuItem
{
    int id; // 0: separator
    // An "&" marks the next letter as the mnemonic and "&&" shows one ampersand; nullptr for a
    // separator.
    const char *text;
    const char *shortcut; // Qt key sequence text, or nullptr
};

struct Popup
{
    const char *title;
    const MenuItem *items;
    // Taken with std::size from the array itself, so a new item is counted without a second edit;
    // separators count too.
    int count;
};

// RecentFile stands here once, for the first number of its range.
inline constexpr MenuItem kFileMenu[] = {
    {FileNew, "&New", "Ctrl+N"},   {FileOpen, "&Open...", "Ctrl+O"},
    {FileSave, "&Save", "Ctrl+S"}, {FileSaveAs, "Save &As...", nullptr},
    {0, nullptr, nullptr},         {RecentFile, "Recent File", nullptr},
    {0, nullptr, nullptr},         {Exit, "E&xit", nullptr},
};

inline constexpr MenuItem kDeviceMenu[] = {
    {ShowVersion, "show &Version && Configuration", nullptr},
    {SetAddress, "Set &Address ..", nullptr},
    {ReprogramBaudrate, "reprogram &Baudrate ...", nullptr},
    {ResetDevice, "&Reset the device", nullptr},
    {SearchAddresses, "&Search addresses", nullptr},
    {TcpSearch, "&TCP/IP search", nullptr},
    {OpenWebInterface, "Open &WebInterface", nullptr},
    {CopyConfiguration, "&Copy Configuration ...", nullptr},
    {PortSetup, "&Port Setup", nullptr},
};

// PortSetup is in the Device menu as well, under another text, so a command number does not
// identify a single menu item.
inline constexpr MenuItem kSettingsMenu[] = {
    {PortSetup, "Port &Setup", nullptr},
    {RewriteSame, "&Rewrite same version", nullptr},
    {IncreaseUpdateBaud, "Increase &Baudrate for Update", nullptr},
    {AutoReload, "Auto reload changed file", nullptr},
    {ZuxMode, "tarnell ZU&x reader family", nullptr},
    {IgnoreSerial, "&Ignore serial number", nullptr},
    {HoldOpen, "&Hold Connection Open", nullptr},
};

inline constexpr MenuItem kHelpMenu[] = {
    {About, "&About Stelvane...", nullptr},
    {FormatOverview, "&Format Overview", nullptr},
    {StartScreen, "&Start Screen", nullptr},
};

inline constexpr Popup kMenus[] = {
    {"&File", kFileMenu, int(std::size(kFileMenu))},
    {"&Device", kDeviceMenu, int(std::size(kDeviceMenu))},
    {"&Settings", kSettingsMenu, int(std::size(kSettingsMenu))},
    {"&Help", kHelpMenu, int(std::size(kHelpMenu))},
};

// Accelerators of commands that are not (only) in a menu. The edit commands
// (copy, paste, cut, undo) are the focused control's own.
struct Accelerator
{
    int id;
    const char *keys;
};

// A command may have several rows, as ServiceMode does with two key sequences. The keys of New,
// Open and Save are in the File menu's table instead.
inline constexpr Accelerator kAccelerators[] = {
    {Reserved1, "Ctrl+Shift+1"},   {Reserved2, "Ctrl+Shift+2"},   {Reserved3, "Ctrl+Shift+3"},
    {ServiceMode, "Ctrl+Shift+P"}, {ServiceMode, "Ctrl+Shift+S"}, {NextPane, "F6"},
    {PreviousPane, "Shift+F6"},
};

// Status-bar prompt (before "\n") and tool tip (after it).
struct Prompt
{
    int id;
    // Without a "\n" the whole text is the status-bar prompt and there is no tool tip part, as for
    // TcpSearch.
    const char *text;
};

// Not every menu command has a row (IgnoreSerial and the File commands have none), so a search by
// id has to allow for finding nothing.
inline constexpr Prompt kPrompts[] = {
    {ReprogramBaudrate,
     "Change the Baudrate of the active Device permanently\nChange devices baud rate"},
    {ShowVersion, "request version information from the selected device\nshow version od a device"},
    {TcpSearch, "search for new devices connected by TCP/IP (e.g. Ethernet)"},
    {SearchAddresses, "serach the bus for connected devices"},
    {SetAddress, "Assign a new bus address to the selected device"},
    {PortSetup, "Change COM Port, Baudrate and Kelvo address\nselect COM settings"},
    {FormatOverview, "Show a list with devices currently known by the program"},
    {ResetDevice, "Remote request for power on reset (does not reset the configuration)\nExecute "
                  "power on reset"},
    {AutoReload, "When ticked, the file is automatically reloaded , when changed"},
    {OpenWebInterface,
     "Needed to change basic network configuration and baudrate of the ethernet adapter"},
    {ZuxMode, "Activate special behaviour for ZUx reader configuration"},
    {RewriteSame,
     "If checked, the update is executed even if new version equals the current program in the "
     "device"},
    {IncreaseUpdateBaud, "Baudrate is increased to 115k for the update process when checked"},
    {StartScreen, "Display the Stelvane start screen again\nStart Screen"},
    {CopyConfiguration, "Copy the selected configuration into another device"},
    {HoldOpen, "Tick to keep the connection always open (Bluetooth)"},
};

} // namespace stelvanecmd
