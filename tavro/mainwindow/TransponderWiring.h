#pragma once

#include "TransponderServices.h"

#include <QStringList>

#include <functional>

class TavroApp;
class QIcon;
class QWidget;

// The transponder dialogs wired to the application's objects.
namespace TransponderWiring {

// `asciiOptionSaved` runs after a dialog changed the block-data display
// option (the main window ticks its menu items).
TransponderServices services(TavroApp &app, std::function<void()> asciiOptionSaved = {});

// "&Read..." and "&Write...": the dialogs of the connected reader's kind
// (the UHF dialogs for a UHF reader, else the HF bus dialogs in bus mode
// and the ASCII-protocol dialogs in ASCII mode) beside the main window,
// which stays usable. Each dialog is single: while it is open the command
// brings it to the front.
void showReadWindow(TavroApp &app, QWidget *mainWindow,
                    const std::function<void()> &asciiOptionSaved = {});
void showWriteWindow(TavroApp &app, QWidget *mainWindow,
                     const std::function<void()> &asciiOptionSaved = {});
// F3 and F4 of the reader settings window: the same dialogs, modal, owned by
// the main window, which comes to the front afterwards.
void showReadWindowModal(TavroApp &app, QWidget *mainWindow,
                         const std::function<void()> &asciiOptionSaved = {});
void showWriteWindowModal(TavroApp &app, QWidget *mainWindow,
                          const std::function<void()> &asciiOptionSaved = {});
// The UHF read and write dialogs as single windows of the window registry,
// "frmReadUHF2" and "frmWriteUHF2": shown modeless, open while one is shown,
// unloaded by closing it (a modal one ends its run). Returns the names.
QStringList registerUhfDialogs(TavroApp &app, QWidget *mainWindow,
                               const std::function<void()> &asciiOptionSaved = {});
// "&Lock Block..." and "Write &AFI...": modal.
void showLockWindow(TavroApp &app, QWidget *mainWindow);
void showAfiWindow(TavroApp &app, QWidget *mainWindow);
// "Tag Functions..." and "Kill Tag...": the Gen2 sequence editor and the
// kill window beside the main window; each is single (a command while it is
// open brings it to the front).
void showTagFunctionsWindow(TavroApp &app, QWidget *mainWindow);
void showKillTagWindow(TavroApp &app, QWidget *mainWindow);
// "Gen2 Transponder Personalization": the job dialog, whose Continue opens
// the write page, whose Back opens the job dialog again. One of the two is
// open at a time; the command brings it to the front.
void showPersonalisationWindow(TavroApp &app, QWidget *mainWindow);
// [KillTag] into the program's kill settings, at its place in the settings
// load.
void loadKillTagSettings(TavroApp &app);

// "EPC Read..." and "EPC Write..." of the UCode EPC 1.19 menu: single
// windows beside the main window, with the toolbar's picture as icon.
void showEpcReadWindow(TavroApp &app, QWidget *mainWindow, const QIcon &icon);
void showEpcWriteWindow(TavroApp &app, QWidget *mainWindow, const QIcon &icon);

} // namespace TransponderWiring
