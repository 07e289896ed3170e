#pragma once

#include "MsgBox.h"
#include "TagOpSettings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class CIniFile;
class CommandSender;
class CSender;
class KelvoComm;
class ModFehlerAnzeigen;
class ReaderCommands;
class BusyInfoWindow;
class SendWait;
class WaitClock;
class Windows;
struct CancelState;
namespace modEPC {
class ModEpc;
struct WriteEpcTexts;
} // namespace modEPC

// One entry of the main window's serial-number list: the serial number and
// the tag-type code it was read with (none when unknown).
struct SerialNumberEntry
{
    QString serial;
    std::optional<int> tagType;
};

// Which of the four settings records a dialog keeps.
enum class TagDialog { Read, Write, Security, Afi };

// What the transponder dialogs use of the application.
struct TransponderServices
{
    ReaderCommands *commands = nullptr;
    CommandSender *sender = nullptr;
    SendWait *wait = nullptr;
    KelvoComm *dc = nullptr;
    CancelState *cancel = nullptr;
    // The clock of the Mifare select window and the AFI steps; none: the
    // steady clock.
    const WaitClock *clock = nullptr;
    CIniFile *ini = nullptr;
    BusyInfoWindow *windows = nullptr;
    ModFehlerAnzeigen *errors = nullptr;
    // Serial numbers added, reader version shown, ASCII option changed.
    CSender *broadcaster = nullptr;
    // The dialogs' registry values and placement.
    Windows *placement = nullptr;
    // Confirmations and error boxes.
    MsgBox::Presenter presenter;
    // A dialog's record: read when the dialog loads, stored on Send.
    std::function<transponder::TagOpSettings(TagDialog)> tagOpSettings;
    std::function<void(TagDialog, const transponder::TagOpSettings &)> storeTagOpSettings;
    // The program's tag-operation settings: the UHF dialogs keep their
    // records and run-time state there.
    transponder::TagOpSettingsSet *tagOps = nullptr;
    std::function<QList<SerialNumberEntry>()> serialNumbers;
    // The main window's history of written data texts, newest first.
    std::function<QStringList()> progData;
    std::function<void(const QString &)> addProgData;
    std::function<void(const QString &)> dataToList;
    std::function<bool()> showAscii;
    // Sets the block-data display option and saves it, without announcing
    // it to the other windows.
    std::function<void(bool)> setAsciiOption;
    std::function<bool()> portOpen;
    // "8 Bytes" chosen in the reader settings window.
    std::function<bool()> eightByteBlocks;
    // Bit 5 of byte 2 of the configuration register (8-byte blocks).
    std::function<bool()> configEightByte;
    // Byte 2 of the configuration register (SNR, anticollision, 8-byte
    // blocks) and "SNR" in the reader settings window: the ASCII-protocol
    // dialogs address a tag by its serial number by them.
    std::function<quint8()> configRegisterByte2;
    std::function<bool()> snrOption;
    std::function<void(bool)> suppressSounds;
    std::function<void(bool)> suppressMessageBoxes;
    // The EPC codec with the last decoded EPC, and the texts the EPC write
    // window sent last.
    modEPC::ModEpc *epc = nullptr;
    modEPC::WriteEpcTexts *writeEpcTexts = nullptr;
};
