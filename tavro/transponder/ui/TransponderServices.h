#pragma once

#include "TagOpSettings.h"

#include <QString>
#include <QStringList>

#include <functional>

class CIniFile;
class CommandSender;
class KelvoComm;
class ModFehlerAnzeigen;
class ReaderCommands;
class ReaderWindows;
class SendWait;
struct CancelState;

// What the transponder dialogs use of the application.
struct TransponderServices
{
    ReaderCommands *commands = nullptr;
    CommandSender *sender = nullptr;
    SendWait *wait = nullptr;
    KelvoComm *dc = nullptr;
    CancelState *cancel = nullptr;
    CIniFile *ini = nullptr;
    ReaderWindows *windows = nullptr;
    ModFehlerAnzeigen *errors = nullptr;
    // The read dialog's record: read when the dialog loads, stored on Send.
    std::function<transponder::TagOpSettings()> readSettings;
    std::function<void(const transponder::TagOpSettings &)> storeReadSettings;
    std::function<QStringList()> serialNumbers;
    std::function<void(const QString &)> dataToList;
    std::function<bool()> showAscii;
    std::function<bool()> portOpen;
};
