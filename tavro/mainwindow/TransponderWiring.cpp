/*
 * Opens the tag dialogs and gives each one the bundle of pointers and callbacks it works through.
 * A show function for reading or writing first asks which dialog family fits the current reader
 * and bus mode, then raises an open dialog of that kind or builds a new one under the main window.
 * Dialogs delete themselves on close, so none is held here; an open one is found again among the
 * main window's children. The callbacks from services() refer to the application object, which
 * must therefore outlive every dialog.
 */
#include "TransponderWiring.h"

#include "ReplyWindowView.h"

#include "AsciiTagRequests.h"
#include "KillTag.h"
#include "MainKeyFilter.h"
#include "MainToolbar.h"
#include "ReadWriteDialogChoice.h"
#include "TagOpSettings.h"
#include "TavroApp.h"
#include "Windows.h"
#include "frmAFI.h"
#include "frmGen2Personalisieren.h"
#include "frmKillTag.h"
#include "frmLock.h"
#include "frmRead.h"
#include "frmReadEPC.h"
#include "frmReadOrvik.h"
#include "frmReadUHF2.h"
#include "frmWrite.h"
#include "frmWriteEPC.h"
#include "frmWriteEPCgen2.h"
#include "frmWriteOrvik.h"
#include "frmWriteUHF2.h"

#include <QPointer>

#include <type_traits>

namespace TransponderWiring {
namespace {

// The main settings hold the records loaded with the INI settings, with the
// run-time fields (serial index, the write dialog's data text) beside them.
transponder::TagOpSettings &mainRecord(TavroApp &app, TagDialog dialog)
{
    // The result refers into the live settings, so assigning to it changes them at once.
    transponder::TagOpSettingsSet &s = app.settings.tagOps;
    switch (dialog) {
    case TagDialog::Read:
        return s.readSettings;
    case TagDialog::Write:
        return s.writeSettings;
    case TagDialog::Security:
        return s.securitySettings;
    // Leaves the switch for the return below, so every path returns a record. Without a default
    // label, a compiler can still warn when a new enumerator is not handled.
    case TagDialog::Afi:
        break;
    }
    return s.afiSettings;
}

// The history of written data texts: an equal text moves to the top; at
// most this many entries.
constexpr int ProgDataEntries = 101;

// The read and write dialogs pass their key presses to the program-wide
// shortcuts (F7, Ctrl+Y, …).
QDialog *withShortcuts(QDialog *dialog)
{
    MainKeyFilter::forwardKeys(dialog, false);
    return dialog;
}

// Blocks in a nested event loop until the dialog closes. The dialog must come from new and must
// not be touched after exec(), because it has been deleted or marked for deletion by then.
void runModal(QDialog *dialog, QWidget *mainWindow)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->exec();
    if (mainWindow) {
        mainWindow->raise();
        mainWindow->activateWindow();
    }
}

// The dialogs take their icons from the toolbar's pictures.
template <class Dialog>
Dialog *withIcon(Dialog *dialog, const char *image)
{
    dialog->setWindowIcon(MainToolbar::image(QLatin1String(image)));
    return dialog;
}

// The open (shown) dialog of a kind beside the main window, if any.
template <class Dialog>
Dialog *openDialog(QWidget *mainWindow)
{
    // Without a main window there is nothing to search, so each command then builds a new dialog.
    if (!mainWindow)
        return nullptr;
    // Hidden children are passed over: a closed dialog stays in the child list until its deferred
    // deletion runs, and raising it would bring back a window about to vanish.
    for (Dialog *open : mainWindow->findChildren<Dialog *>(Qt::FindDirectChildrenOnly))
        if (open->isVisible())
            return open;
    return nullptr;
}

// The read and write dialogs are single: a command while one is open brings
// it to the front.
template <class Dialog>
bool raiseOpen(QWidget *mainWindow)
{
    // True tells the caller that the command is done and no dialog may be built.
    Dialog *open = openDialog<Dialog>(mainWindow);
    if (!open)
        return false;
    Windows::bringToFront(open);
    return true;
}

// `image`: the toolbar picture that is the dialog's icon.
template <class Dialog>
void showUhf(TavroApp &app, QWidget *mainWindow, bool modal,
             const std::function<void()> &asciiOptionSaved, const char *image)
{
    // This comes before the modal choice: if the dialog is already open modeless, a modal request
    // raises it and returns at once. The open dialog also keeps the services it was built with, so
    // this call's asciiOptionSaved goes unused.
    if (raiseOpen<Dialog>(mainWindow))
        return;
    auto *dialog =
        withShortcuts(withIcon(new Dialog(services(app, asciiOptionSaved), mainWindow), image));
    if (modal) {
        runModal(dialog, mainWindow);
        return;
    }
    // No pointer is kept past this function, so the dialog has to free itself when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    Windows::bringToFront(dialog);
}

// A single modeless window beside the main window: made on the first
// command, brought to the front on the next ones while it is open.
template <class Window>
void showSingle(TavroApp &app, QWidget *mainWindow, const QIcon &icon)
{
    if (raiseOpen<Window>(mainWindow))
        return;
    auto *window = new Window(services(app), mainWindow);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // A null icon, as the tag functions and kill windows pass, leaves the window's icon as it is.
    if (!icon.isNull())
        window->setWindowIcon(icon);
    Windows::bringToFront(window);
}

// The UHF dialogs serve a UHF reader, the bus dialogs an HF or LF reader in
// bus mode.
bool uhfReader(const TavroApp &app)
{
    // Worked out afresh on each command, so a change of reader or bus mode decides the next dialog
    // opened but does not replace one already on screen.
    return transponder::readWriteDialogs(app.readerState.identity.deviceType,
                                         app.readerState.busMode) ==
           transponder::ReadWriteDialogs::Uhf;
}

// An HF or LF reader in ASCII mode: the ASCII-protocol dialogs, single like
// the UHF ones. The keys "L", "N" and "M" choose their read command in an
// open read dialog too.
bool asciiReader(const TavroApp &app)
{
    return transponder::readWriteDialogs(app.readerState.identity.deviceType,
                                         app.readerState.busMode) ==
           transponder::ReadWriteDialogs::Ascii;
}

void chooseReadCommandInOpenDialog(const TavroApp &app, QWidget *mainWindow)
{
    if (!mainWindow)
        return;
    // The command comes from the settings, so the caller must have stored the new one there first.
    // Every visible read dialog gets it.
    for (frmReadOrvik *open : mainWindow->findChildren<frmReadOrvik *>(Qt::FindDirectChildrenOnly))
        if (open->isVisible())
            open->chooseReadCommand(app.settings.tagOps.readSettings.readCommand);
}

} // namespace

// Builds a new bundle for each dialog. Plain members such as the clock and presenter are taken as
// they are now, while the callbacks read the application's state when they are called. An empty
// asciiOptionSaved is allowed.
TransponderServices services(TavroApp &app, std::function<void()> asciiOptionSaved)
{
    TransponderServices s;
    s.commands = &app.readerCommands;
    s.sender = &app.commandSender;
    s.wait = &app.sendWait;
    s.dc = &app.connection.dc();
    s.cancel = &app.cancel;
    s.clock = app.clock;
    s.ini = &app.iniFile;
    s.windows = &app.replyWiring.window();
    s.errors = &app.readerErrorBoxes;
    s.broadcaster = &app.broadcaster;
    s.placement = &app.windows;
    s.presenter = app.presenter;
    // The lambda returns by value, so a dialog edits a copy, and its changes reach the main
    // settings through storeTagOpSettings. The tagOps pointer, in contrast, reaches the live set
    // directly.
    s.tagOpSettings = [&app](TagDialog dialog) { return mainRecord(app, dialog); };
    s.storeTagOpSettings = [&app](TagDialog dialog, const transponder::TagOpSettings &t) {
        mainRecord(app, dialog) = t;
    };
    s.tagOps = &app.settings.tagOps;
    s.serialNumbers = [&app] {
        QList<SerialNumberEntry> list;
        const SerialNumberLists &lists = app.serialNumberLists;
        for (const QString &serial : lists.lbSerialNumbers) {
            SerialNumberEntry e{serial, std::nullopt};
            // A negative type means that none is known and leaves tagType empty; 0 counts as a
            // real type.
            if (const int type = lists.tagTypeOf(serial); type >= 0)
                e.tagType = type;
            list << e;
        }
        return list;
    };
    s.progData = [&app] { return app.lbProgData; };
    s.addProgData = [&app](const QString &text) {
        // Removing the text first keeps the list free of duplicates. With 101 entries, a new text
        // makes 102 and the oldest is dropped; a text already in the list goes 101, 100, 101 and
        // nothing is lost.
        app.lbProgData.removeAll(text);
        app.lbProgData.prepend(text);
        while (app.lbProgData.size() > ProgDataEntries)
            app.lbProgData.removeLast();
    };
    s.dataToList = [&app](const QString &line) { app.views.serialOutput.dataToList(line); };
    s.showAscii = [&app] { return app.settings.showAscii; };
    // The callback is captured by copy, as the dialog can outlive the call that opened it.
    s.setAsciiOption = [&app, asciiOptionSaved](bool on) {
        // Set before applySettings(), so that whatever it applies sees the new value. The callback
        // comes last, when the setting is both stored and applied.
        app.settings.showAscii = on;
        // On is written as -1 and off as 0.
        app.iniFile.WriteNumber(QStringLiteral("Options"), QStringLiteral("ShowAscii"),
                                on ? -1 : 0);
        app.applySettings();
        if (asciiOptionSaved)
            asciiOptionSaved();
    };
    s.portOpen = [&app] { return app.connectionServices.connectionOpen(); };
    s.eightByteBlocks = [&app] { return app.readerConfiguration.model().controls().blockSize8; };
    s.configEightByte = [&app] {
        return app.readerConfiguration.configurationRegister().bit(2, 5);
    };
    s.configRegisterByte2 = [&app] {
        return app.readerConfiguration.configurationRegister().at(transponder::AsciiRegisterByte);
    };
    s.snrOption = [&app] { return app.readerConfiguration.model().controls().snr; };
    s.suppressSounds = [&app](bool on) { app.views.sounds.suppressSounds(on); };
    s.suppressMessageBoxes = [&app](bool on) { app.views.statusLine.suppressMessageBoxes(on); };
    s.epc = &app.modEpc;
    s.writeEpcTexts = &app.writeEpcTexts;
    return s;
}

void showReadWindow(TavroApp &app, QWidget *mainWindow,
                    const std::function<void()> &asciiOptionSaved)
{
    // The two tests exclude each other; a reader that is neither UHF nor ASCII gets the bus dialog
    // below.
    if (uhfReader(app))
        return showUhf<frmReadUHF2>(app, mainWindow, false, asciiOptionSaved, "read");
    if (asciiReader(app))
        return showUhf<frmReadOrvik>(app, mainWindow, false, asciiOptionSaved, "read");
    if (raiseOpen<frmRead>(mainWindow))
        return;
    auto *dialog =
        withShortcuts(withIcon(new frmRead(services(app, asciiOptionSaved), mainWindow), "read"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    Windows::bringToFront(dialog);
}

void showWriteWindow(TavroApp &app, QWidget *mainWindow,
                     const std::function<void()> &asciiOptionSaved)
{
    if (uhfReader(app))
        return showUhf<frmWriteUHF2>(app, mainWindow, false, asciiOptionSaved, "write");
    if (asciiReader(app))
        return showUhf<frmWriteOrvik>(app, mainWindow, false, asciiOptionSaved, "write");
    if (raiseOpen<frmWrite>(mainWindow))
        return;
    auto *dialog =
        withShortcuts(withIcon(new frmWrite(services(app, asciiOptionSaved), mainWindow), "write"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    Windows::bringToFront(dialog);
}

void showReadWindowModal(TavroApp &app, QWidget *mainWindow,
                         const std::function<void()> &asciiOptionSaved)
{
    if (uhfReader(app))
        return showUhf<frmReadUHF2>(app, mainWindow, true, asciiOptionSaved, "read");
    if (asciiReader(app)) {
        // Must come before showUhf, which merely raises an open dialog and would leave the old
        // read command chosen there. If none is open, this does nothing.
        chooseReadCommandInOpenDialog(app, mainWindow);
        return showUhf<frmReadOrvik>(app, mainWindow, true, asciiOptionSaved, "read");
    }
    if (raiseOpen<frmRead>(mainWindow))
        return;
    // Returns after the dialog has closed, unlike the raise above, which returns at once.
    runModal(
        withShortcuts(withIcon(new frmRead(services(app, asciiOptionSaved), mainWindow), "read")),
        mainWindow);
}

void showWriteWindowModal(TavroApp &app, QWidget *mainWindow,
                          const std::function<void()> &asciiOptionSaved)
{
    if (uhfReader(app))
        return showUhf<frmWriteUHF2>(app, mainWindow, true, asciiOptionSaved, "write");
    if (asciiReader(app))
        return showUhf<frmWriteOrvik>(app, mainWindow, true, asciiOptionSaved, "write");
    if (raiseOpen<frmWrite>(mainWindow))
        return;
    runModal(
        withShortcuts(withIcon(new frmWrite(services(app, asciiOptionSaved), mainWindow), "write")),
        mainWindow);
}

// Registers both UHF dialogs under their names and returns those names. The entries keep the main
// window's pointer and a reference to the application, so both must still exist whenever an entry
// is used. Showing through an entry does not check which reader is connected.
QStringList registerUhfDialogs(TavroApp &app, QWidget *mainWindow,
                               const std::function<void()> &asciiOptionSaved)
{
    // The first argument is a null pointer that carries the dialog's type into the generic lambda;
    // it is not dereferenced.
    const auto entry = [mainWindow](auto *kind, std::function<void()> show) {
        using Dialog = std::remove_pointer_t<decltype(kind)>;
        WindowRegistry::Window w;
        w.show = std::move(show);
        // Looked up on each call, because a stored pointer would dangle once the dialog had
        // deleted itself.
        w.isOpen = [mainWindow] { return openDialog<Dialog>(mainWindow) != nullptr; };
        w.unload = [mainWindow] {
            // A closed dialog is deleted with its close.
            for (Dialog *open : mainWindow->findChildren<Dialog *>(Qt::FindDirectChildrenOnly))
                if (open->isVisible())
                    open->close();
        };
        return w;
    };
    const QString read = QStringLiteral("frmReadUHF2");
    const QString write = QStringLiteral("frmWriteUHF2");
    app.windowRegistry.add(
        read, entry(static_cast<frmReadUHF2 *>(nullptr), [&app, mainWindow, asciiOptionSaved] {
            showUhf<frmReadUHF2>(app, mainWindow, false, asciiOptionSaved, "read");
        }));
    app.windowRegistry.add(
        write, entry(static_cast<frmWriteUHF2 *>(nullptr), [&app, mainWindow, asciiOptionSaved] {
            showUhf<frmWriteUHF2>(app, mainWindow, false, asciiOptionSaved, "write");
        }));
    return {read, write};
}

// No check for an open one is needed: exec() makes the dialog modal, so the user cannot give the
// command again from the main window meanwhile.
void showLockWindow(TavroApp &app, QWidget *mainWindow)
{
    runModal(withIcon(new frmLock(services(app), mainWindow), "lockblock"), mainWindow);
}

void showAfiWindow(TavroApp &app, QWidget *mainWindow)
{
    runModal(new frmAFI(services(app), mainWindow), mainWindow);
}

void showTagFunctionsWindow(TavroApp &app, QWidget *mainWindow)
{
    showSingle<frmWriteEPCgen2>(app, mainWindow, QIcon());
}

void showKillTagWindow(TavroApp &app, QWidget *mainWindow)
{
    showSingle<frmKillTag>(app, mainWindow, QIcon());
}

namespace {

// Declared ahead because the two personalisation windows open each other: continuing leads to the
// write page, going back to the job dialog.
void showWritePage(TavroApp &app, QWidget *mainWindow);

void showJobDialog(TavroApp &app, QWidget *mainWindow)
{
    auto *dialog = new frmGen2Personalisieren(services(app), mainWindow);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Becomes null when the main window is destroyed, so a late callback opens nothing instead of
    // using a dead parent.
    QPointer<QWidget> owner(mainWindow);
    dialog->continued = [&app, owner] {
        if (owner)
            showWritePage(app, owner);
    };
    Windows::bringToFront(dialog);
}

void showWritePage(TavroApp &app, QWidget *mainWindow)
{
    // Each step forward or back builds a new window, so input carries over only if it was stored
    // through the services.
    auto *page = new frmWriteGen2Personalisation(services(app), mainWindow);
    page->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> owner(mainWindow);
    page->back = [&app, owner] {
        if (owner)
            showJobDialog(app, owner);
    };
    Windows::bringToFront(page);
}

} // namespace

void showPersonalisationWindow(TavroApp &app, QWidget *mainWindow)
{
    // Either window counts as the running job. The write page is tried first, and if it is raised,
    // the job dialog is not looked for.
    if (raiseOpen<frmWriteGen2Personalisation>(mainWindow) ||
        raiseOpen<frmGen2Personalisieren>(mainWindow))
        return;
    showJobDialog(app, mainWindow);
}

void loadKillTagSettings(TavroApp &app)
{
    // Fills the record in the live settings, the same one dialogs reach through the tagOps
    // pointer.
    modKillTag::loadKillTagSettings(app.iniFile, app.settings.tagOps.killTag);
}

void showEpcReadWindow(TavroApp &app, QWidget *mainWindow, const QIcon &icon)
{
    // The icon is applied when the window is built; one already open is raised with the icon it
    // has.
    showSingle<frmReadEPC>(app, mainWindow, icon);
}

void showEpcWriteWindow(TavroApp &app, QWidget *mainWindow, const QIcon &icon)
{
    showSingle<frmWriteEPC>(app, mainWindow, icon);
}

} // namespace TransponderWiring
