/*
 * Builds the main window's menus and popups and keeps them in step with the command table and the
 * UI rules. Each item is stored under its name, and that name links the three sides: a click runs
 * the command of that name, apply copies the model's state for it, and refreshAvailability checks
 * whether its command is registered. An item of this table is enabled only when both the rule and
 * the command allow it. Menus that were already in the window are extended or taken into the same
 * maps, so they have to exist before the constructor runs.
 */
#include "MainMenuBar.h"

#include "CommandTable.h"
#include "UiStateModel.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

// Items that open a submenu or separate others: never "not available".
bool isStructural(const QAction *action)
{
    return action->isSeparator() || action->menu() != nullptr;
}

QMenu *findMenu(QMainWindow &window, const QString &name)
{
    // Searches below the menu bar only. The top menus and popups built here are children of the
    // window instead, so this lookup does not find them; they are reached through m_menus.
    return window.menuBar()->findChild<QMenu *>(name);
}

} // namespace

MainMenuBar::MainMenuBar(QMainWindow &window, CommandTable &commands)
    : m_commands(commands)
{
    // The menus come first, so that registerExisting finds their names taken and adds only what
    // others built. The refresh comes last because it walks the complete action map. Items whose
    // commands are registered after this point stay disabled until the next refreshAvailability.
    buildMenuBar(window);
    buildPopups(window);
    registerExisting(window);
    refreshAvailability();
}

QMenu *MainMenuBar::addMenu(QMenu *parent, const QString &name, const QString &caption)
{
    auto *menu = new QMenu(caption, parent);
    menu->setObjectName(name);
    // A submenu is shown, hidden and enabled through its menu action, so the action carries the
    // name too and goes into m_actions. Without a parent the menu has no owner yet, and the caller
    // must give it one.
    menu->menuAction()->setObjectName(name);
    if (parent)
        parent->addMenu(menu);
    m_menus.insert(name, menu);
    m_actions.insert(name, menu->menuAction());
    return menu;
}

QAction *MainMenuBar::addItem(QMenu *menu, const QString &name, const QString &caption,
                              const QKeySequence &shortcut, bool checkable)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        // The window's children (MDI windows, strips) share the keys.
        action->setShortcutContext(Qt::WindowShortcut);
    }
    action->setCheckable(checkable);
    // Marks the item as one that runs through the command table. updateEnabled disables only
    // marked items for a missing command.
    action->setProperty("tavroCommand", true);
    // The command is looked up by name at each click, so it may be registered or replaced after
    // the menu is built. The connection uses triggered, not toggled, so ticking an item from code
    // does not run its command.
    QObject::connect(action, &QAction::triggered, action, [this, name] { m_commands.run(name); });
    m_actions.insert(name, action);
    return action;
}

// The item gets no handler and no command mark, so a missing command does not count against it. It
// is still stored by name, so code that looks the name up finds an action.
QAction *MainMenuBar::addNeverShownItem(QMenu *menu, const QString &name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    action->setVisible(false);
    m_actions.insert(name, action);
    return action;
}

QAction *MainMenuBar::addSeparator(QMenu *menu, const QString &name)
{
    QAction *sep = menu->addSeparator();
    // Only a named separator can be reached by the rules, for example to be hidden together with
    // the items it sets apart. An unnamed one stays as it is.
    if (!name.isEmpty()) {
        sep->setObjectName(name);
        m_actions.insert(name, sep);
    }
    return sep;
}

void MainMenuBar::buildMenuBar(QMainWindow &window)
{
    QMenuBar *bar = window.menuBar();
    auto topMenu = [&](const QString &name, const QString &caption) {
        QMenu *menu = addMenu(nullptr, name, caption);
        // setParent without flags would clear the popup window type and turn the menu into an
        // embedded child widget, so its own flags are passed back in. From here on the window owns
        // the menu.
        menu->setParent(&window, menu->windowFlags());
        bar->addMenu(menu);
        return menu;
    };

    // File: the log-file items before "E&xit".
    QMenu *file = nullptr;
    // The File menu is recognised by its exact caption, mnemonic included. If start-up has not
    // built it, the log-file items are left out and the other menus are still built.
    for (QAction *a : bar->actions())
        if (a->menu() && a->text() == QStringLiteral("&File"))
            file = a->menu();
    if (file) {
        file->setObjectName(QStringLiteral("mnuFile"));
        m_menus.insert(QStringLiteral("mnuFile"), file);
        QAction *exit = file->findChild<QAction *>(QStringLiteral("mnuExit"));
        // addItem can only append, but these items belong before Exit. They are therefore built in
        // a temporary menu with the usual names, shortcuts and handlers, and moved afterwards.
        auto *tmp = new QMenu;
        addItem(tmp, QStringLiteral("mnuLoadLogfile"),
                QStringLiteral("Select Existing L&ogfile..."), QKeySequence(Qt::CTRL | Qt::Key_O));
        addItem(tmp, QStringLiteral("mnuNewLogfile"), QStringLiteral("Create &New Logfile..."),
                QKeySequence(Qt::CTRL | Qt::Key_N));
        addItem(tmp, QStringLiteral("mnuLaunchLogfile"), QStringLiteral("&Launch Logfile"));
        addItem(tmp, QStringLiteral("mnuLogOptions"), QStringLiteral("Logfile O&ptions..."));
        tmp->addSeparator();
        // tmp->actions() returns a copy of the list, so removing actions inside the loop does not
        // disturb it. Each action goes directly before Exit, which keeps the order: select, new,
        // launch, options, separator, Exit. If Exit is not found, insertAction appends instead.
        for (QAction *a : tmp->actions()) {
            tmp->removeAction(a);
            // The temporary menu owns the actions it created and would delete them with itself,
            // leaving the File menu without them. The new parent has to be set before tmp is
            // deleted.
            a->setParent(file);
            file->insertAction(exit, a);
        }
        delete tmp;
    }

    QMenu *reader = topMenu(QStringLiteral("mnuCommandS"), QStringLiteral("&Reader"));
    addItem(reader, QStringLiteral("mnuSoftTriggerOn"), QStringLiteral("Soft Trigger ON"));
    addItem(reader, QStringLiteral("mnuSoftTriggerOff"), QStringLiteral("Soft Trigger OFF"));
    addSeparator(reader);
    addItem(reader, QStringLiteral("mnuVersion"), QStringLiteral("&Version Request"));
    addItem(reader, QStringLiteral("mnuConfig"), QStringLiteral("&Configuration"));
    addItem(reader, QStringLiteral("mnuReaderStartStelvane"),
            QStringLiteral("Configure with &Stelvane"));
    addItem(reader, QStringLiteral("mnuGetReaderProgramming"),
            QStringLiteral("&Get Prog-S/H info"));
    addSeparator(reader);
    addItem(reader, QStringLiteral("mnuDiagnostics"), QStringLiteral("&Status"));
    addItem(reader, QStringLiteral("mnuResetStatus"), QStringLiteral("&Reset Status"));
    addItem(reader, QStringLiteral("mnuHfDiagnostics"),
            QStringLiteral("HF Diagnosis (show free channels)"));
    addItem(reader, QStringLiteral("mnuCalibrateCarrierCancellation"),
            QStringLiteral("Antenna tuning"));
    addSeparator(reader);
    addItem(reader, QStringLiteral("mnuGoodReadOn"), QStringLiteral("&Digital Output ON"));
    addItem(reader, QStringLiteral("mnuGoodReadOff"), QStringLiteral("&Digital Output OFF"));
    addSeparator(reader, QStringLiteral("mnuZubSep"));
    addNeverShownItem(reader, QStringLiteral("mnuZubSelectTransponder"),
                      QStringLiteral("select Transponder"));
    addSeparator(reader, QStringLiteral("mnuPollCommandSep"));
    addItem(reader, QStringLiteral("mnuPollCommand"), QStringLiteral("Poll Command"));
    addSeparator(reader, QStringLiteral("mnuModeCommandReaderSep"));
    QMenu *mode = addMenu(reader, QStringLiteral("mnuModeCommand"), QStringLiteral("Mode"));
    addItem(mode, QStringLiteral("mnuMode(1)"), QStringLiteral("Switch to &Polling Mode"));
    addItem(mode, QStringLiteral("mnuMode(2)"), QStringLiteral("Switch to &Report Mode"));
    addSeparator(reader, QStringLiteral("mnuSendResetSep"));
    addItem(reader, QStringLiteral("mnuSendReset"), QStringLiteral("Send &Reset"));

    QMenu *tp = topMenu(QStringLiteral("mnuTransponderCommands"), QStringLiteral("&Transponder"));
    addItem(tp, QStringLiteral("mnuread"), QStringLiteral("&Read..."), QKeySequence(Qt::Key_F3));
    addItem(tp, QStringLiteral("mnuWrite"), QStringLiteral("&Write..."), QKeySequence(Qt::Key_F4));
    addItem(tp, QStringLiteral("mnuInventory"), QStringLiteral("&Inventory"));
    addSeparator(tp, QStringLiteral("mnuTsep1"));
    addItem(tp, QStringLiteral("mnuLockBlock"), QStringLiteral("&Lock Block..."));
    addItem(tp, QStringLiteral("mnuWriteAFI"), QStringLiteral("Write &AFI..."));
    addSeparator(tp, QStringLiteral("mnuEPCSep"));
    QMenu *epc = addMenu(tp, QStringLiteral("mnuUcodeEpcSpecial"),
                         QStringLiteral("UCode EPC 1.19 Transponder"));
    addItem(epc, QStringLiteral("mnuEpcRead"), QStringLiteral("EPC Read..."));
    addItem(epc, QStringLiteral("mnuEpcWrite"), QStringLiteral("EPC Write..."));
    addSeparator(tp, QStringLiteral("mnuTagFunctionsSep"));
    addItem(tp, QStringLiteral("mnuTagFunctions"), QStringLiteral("Tag Functions..."));
    addSeparator(tp, QStringLiteral("mnuKillTagSep"));
    addItem(tp, QStringLiteral("mnuKillTag"), QStringLiteral("Kill Tag..."));

    QMenu *rf = topMenu(QStringLiteral("mnuRfCommands"), QStringLiteral("RF po&wer"));
    addItem(rf, QStringLiteral("mnuRfOn"), QStringLiteral("RF On"));
    addItem(rf, QStringLiteral("mnuRfOff"), QStringLiteral("RF Off"));
    addItem(rf, QStringLiteral("mnuRfReset"), QStringLiteral("RF Reset"));

    QMenu *sf =
        topMenu(QStringLiteral("mnuSpecialFunctions"), QStringLiteral("&Special Functions"));
    addItem(sf, QStringLiteral("mnuUserCommand"), QStringLiteral("Command Builder..."),
            QKeySequence(Qt::CTRL | Qt::Key_B));
    addItem(sf, QStringLiteral("mnuClearSerialNumbersList"),
            QStringLiteral("Clear List of Transponder Serialnumbers"),
            QKeySequence(Qt::SHIFT | Qt::Key_F7));
    addSeparator(sf, QStringLiteral("mnuStressTestSep"));
    // For a checkable item Qt flips the tick before it emits triggered, so the command runs with
    // the tick already changed.
    addItem(sf, QStringLiteral("mnuStressTest"),
            QStringLiteral("UserCommand StressTest (fastest comm.)"), {}, true);
    addSeparator(sf, QStringLiteral("sepmnuPutTagsIntoAbox"));
    addItem(sf, QStringLiteral("mnuPutTagsIntoAbox"), QStringLiteral("Tag Capture Control"));
    addSeparator(sf, QStringLiteral("sepPowerSweapReadTest"));
    addItem(sf, QStringLiteral("mnuPowerSweapReadTest"),
            QStringLiteral("Power sweep read test..."));
    addSeparator(sf, QStringLiteral("sepGen2Personalisieren"));
    addItem(sf, QStringLiteral("mnuGen2Personalisieren"),
            QStringLiteral("Gen2 Transponder Personalization"));
    addSeparator(sf, QStringLiteral("sepPortSearch"));
    addItem(sf, QStringLiteral("mnuPortSearch"), QStringLiteral("Search for Serial Ports..."));
    addSeparator(sf);
    addItem(sf, QStringLiteral("mnuQuickDeviceDetect"),
            QStringLiteral("Quick device detection..."));
    addSeparator(sf, QStringLiteral("sepShowDowserWindow"));
    addItem(sf, QStringLiteral("mnuShowDowserWindow"), QStringLiteral("Dowser"));

    QMenu *options = topMenu(QStringLiteral("mnuOptions"), QStringLiteral("&Options"));
    QMenu *block = addMenu(options, QStringLiteral("mnuOptionsBlockData"),
                           QStringLiteral("Display Block Data of Transponders in the Data Window"));
    addItem(block, QStringLiteral("mnuOptionsBlockDataHex"), QStringLiteral("Display Hex"), {},
            true);
    addItem(block, QStringLiteral("mnuOptionsBlockDataAscii"), QStringLiteral("Display ASCII"), {},
            true);
    QMenu *epcOptions = addMenu(options, QStringLiteral("mnuOptionsEpc"),
                                QStringLiteral("UCode EPC 1.19 Transponder"));
    addItem(epcOptions, QStringLiteral("mnuOptionsEpcShowNumbers"),
            QStringLiteral("Display EPC in Data Window As SGTIN98 Numbers"), {}, true);

    QMenu *view = topMenu(QStringLiteral("mnuView"), QStringLiteral("&View"));
    addItem(view, QStringLiteral("mnuShowToolbar"), QStringLiteral("&Toolbar"), {}, true);
    addItem(view, QStringLiteral("mnuShowLargeIcons"), QStringLiteral("&Large Icons"), {}, true);
    QMenu *align =
        addMenu(view, QStringLiteral("mnuToolbarAlign"), QStringLiteral("Toolbar &Align"));
    // Names count from 1 and the array from 0, so mnuAlignToolbar(3) takes alignCaptions[2],
    // "&Left". No action group joins the four items, so ticking one does not clear the others by
    // itself.
    const char *const alignCaptions[] = {"&Top", "&Bottom", "&Left", "&Right"};
    for (int i = 1; i <= 4; ++i)
        addItem(align, QStringLiteral("mnuAlignToolbar(%1)").arg(i),
                QLatin1String(alignCaptions[i - 1]), {}, true);
    QMenu *buttons = addMenu(view, QStringLiteral("mnuButtons"), QStringLiteral("&Buttons"));
    for (int n = 1; n <= UiStateModel::ToolbarCommands; ++n) {
        // The entry is used without a null check, so the toolbar model must have a command for
        // every number from 1 to ToolbarCommands. Raising that count without adding the entry
        // breaks menu building.
        const ToolbarModel::Command *c = ToolbarModel::byNumber(n);
        addItem(buttons, UiStateModel::buttonItem(n), QLatin1String(c->menuCaption), {}, true);
    }
    addItem(view, QStringLiteral("mnuButtonCaptions"), QStringLiteral("Show button captions"), {},
            true);
    addSeparator(view);
    addItem(view, QStringLiteral("mnuVertical"), QStringLiteral("&Arrange Windows"),
            QKeySequence(Qt::Key_F5));
    addItem(view, QStringLiteral("mnuCls"), QStringLiteral("&Clear All Windows"),
            QKeySequence(Qt::Key_F7));
    addSeparator(view);
    addItem(view, QStringLiteral("mnuMonitor"), QStringLiteral("Show &monitor"),
            QKeySequence(Qt::Key_F12), true);
    addItem(view, QStringLiteral("mnuReaderStatusWindow"),
            QStringLiteral("Show Reader &Status Window"), QKeySequence(Qt::CTRL | Qt::Key_D), true);
    addItem(view, QStringLiteral("mnuNoiseMonitor"), QStringLiteral("&Noise Monitor"), {}, true);
    addItem(view, QStringLiteral("mnuShowPolling"), QStringLiteral("Kelvo &Polling"),
            QKeySequence(Qt::SHIFT | Qt::Key_F12));
    addItem(view, QStringLiteral("mnuShowRouterPanel"), QStringLiteral("Show &Routing Panel"),
            QKeySequence(Qt::CTRL | Qt::Key_F12), true);
    addItem(view, QStringLiteral("mnuBigCounter"),
            QStringLiteral("Display Number of Identified Tags"), {}, true);
    addItem(view, QStringLiteral("mnuViewHfDiagnostics"),
            QStringLiteral("&HF Diagnosis Window (power / channel)"), {}, true);
    addItem(view, QStringLiteral("mnuShowFFT"), QStringLiteral("&FFT window"), {}, true);

    QMenu *help = topMenu(QStringLiteral("mnuHelp"), QStringLiteral("&?"));
    QMenu *web = addMenu(help, QStringLiteral("mnuTarnellWeb"),
                         QStringLiteral("Tarnell electronic on the web"));
    addItem(web, QStringLiteral("mnutarnellRfidePortal"), QStringLiteral("Tarnell &RFID portal"));
    addItem(web, QStringLiteral("mnuTarnellHomepage"), QStringLiteral("Tarnell &homepage"));
    addItem(help, QStringLiteral("mnuInfoAbout"), QStringLiteral("Info about..."));
}

void MainMenuBar::buildPopups(QMainWindow &window)
{
    // Popups belong to the window but are not added to the menu bar, so they appear only when code
    // opens them by their entry in m_menus. As with the top menus, the flags are passed again to
    // keep the popup type.
    auto popup = [&](const QString &name) {
        QMenu *menu = addMenu(nullptr, name, QString());
        menu->setParent(&window, menu->windowFlags());
        return menu;
    };
    QMenu *ctx = popup(QStringLiteral("mnuPopUp"));
    addItem(ctx, QStringLiteral("mnuPopClear"), QStringLiteral("Clear window"));
    addSeparator(ctx, QStringLiteral("mnupopsep1"));
    addItem(ctx, QStringLiteral("mnuPopFont"), QStringLiteral("&Font..."));
    addSeparator(ctx, QStringLiteral("mnuPopSep2"));
    addItem(ctx, QStringLiteral("mnuPopCopy"), QStringLiteral("&Copy to clipboard"));
    addSeparator(ctx, QStringLiteral("mnuPopSep3"));
    addItem(ctx, QStringLiteral("mnuWriteToLogFile"), QStringLiteral("Write to Logfile..."));
    addSeparator(ctx, QStringLiteral("mnuPopSep4"));
    addItem(ctx, QStringLiteral("mnuAutoLog"), QStringLiteral("AutoLog"), {}, true);
    addItem(ctx, QStringLiteral("mnuHideMonitor"), QStringLiteral("&Hide monitor window"));
    addItem(ctx, QStringLiteral("mnuHideDiagnosticsWindow"),
            QStringLiteral("&Hide Reader Status Window"));
    addItem(ctx, QStringLiteral("mnuHideBigCounterWindow"),
            QStringLiteral("&Hide Big Counter Window"));
    addItem(ctx, QStringLiteral("mnuShowTotalReads"), QStringLiteral("Show Total Number Of Reads"),
            {}, true);

    QMenu *status = popup(QStringLiteral("mnuStatusPopUp"));
    addItem(status, QStringLiteral("mnuShowStatusInMonitor"),
            QStringLiteral("Show Status in Monitor"), {}, true);
    addItem(status, QStringLiteral("mnuShowErrorBox"), QStringLiteral("Show Error Box"), {}, true);
    addItem(status, QStringLiteral("mnuShowSuccessBox"), QStringLiteral("Show Success Box"), {},
            true);

    QMenu *clock = popup(QStringLiteral("mnuStopUhrPopUp"));
    addItem(clock, QStringLiteral("mnuShowMonitorTooltip"), QStringLiteral("Show Tooltip"), {},
            true);
    addItem(clock, QStringLiteral("mnuShowTimeInMonitor"), QStringLiteral("Show &Time in Monitor"),
            {}, true);

    QMenu *version = popup(QStringLiteral("mnuVersionPopUp"));
    addItem(version, QStringLiteral("mnuShowVersionTip"),
            QStringLiteral("Show tip window when version received"), {}, true);
    addItem(version, QStringLiteral("mnuShowSerialNumberInVersion"),
            QStringLiteral("Show serial number in version"), {}, true);

    QMenu *versionLabel = popup(QStringLiteral("mnuPopUpVersionLabel"));
    addItem(versionLabel, QStringLiteral("mnuCopyCompleteVersion"),
            QStringLiteral("Copy version info to clipboard"));
    addItem(versionLabel, QStringLiteral("mnuCopyCompleteSerialNumber"),
            QStringLiteral("Copy complete serial # only"));

    QMenu *special = popup(QStringLiteral("mnuSpeicialPopUp"));
    addItem(special, QStringLiteral("mnuShowUserButtons"), QStringLiteral("Show user buttons"), {},
            true);

    // Only the empty menu is created here, so that its name can already be looked up.
    popup(QStringLiteral("mnuDstPopUp"));
}

void MainMenuBar::registerExisting(QMainWindow &window)
{
    QMenuBar *bar = window.menuBar();
    for (QAction *top : bar->actions()) {
        QMenu *menu = top->menu();
        if (!menu)
            continue;
        if (top->text() == QStringLiteral("E&xtras")) {
            // Never in the menu bar: the extras popup.
            menu->setObjectName(QStringLiteral("mnuPopUpExtras"));
            m_menus.insert(QStringLiteral("mnuPopUpExtras"), menu);
            // Hiding the menu's action takes the entry out of the bar, while the menu itself stays
            // alive and can still be opened as a popup.
            top->setVisible(false);
            continue;
        }
        if (!menu->objectName().isEmpty())
            m_menus.insert(menu->objectName(), menu);
    }
    // Items other parts built (Port menu, Exit, extras): reachable by name,
    // their commands are their own.
    for (QAction *a : window.findChildren<QAction *>()) {
        const QString name = a->objectName();
        // Names already in the map win, so the items built above are not replaced by another
        // action of the same name. The search covers the window's descendants at this moment; an
        // action created later is not picked up. Actions without a name are skipped because
        // nothing could look them up.
        if (!name.isEmpty() && !m_actions.contains(name))
            m_actions.insert(name, a);
    }
    // The loop over the bar sees only top-level menus. This search goes through all levels below
    // the bar, so the Port menu is also found when it is nested.
    if (QMenu *port = findMenu(window, QStringLiteral("mnuPortS")))
        m_menus.insert(QStringLiteral("mnuPortS"), port);
}

bool MainMenuBar::ruleTicked(const QString &name)
{
    // These are the ticks that apply takes from the model; other checkable items keep the tick
    // that their own code gave them. The parenthesis in the prefix matters: mnuButtonCaptions
    // begins with "mnuButton" too, but must not match.
    return name.startsWith(QStringLiteral("mnuButton(")) ||
           name == QStringLiteral("mnuShowToolbar") || name == QStringLiteral("mnuShowLargeIcons");
}

void MainMenuBar::updateEnabled(const QString &name, QAction *action)
{
    const bool rule = ruleEnabled(name);
    // Items of this table run through the command table; items the Port
    // menu and start-up built carry their own handlers.
    const bool ours = action->property("tavroCommand").toBool();
    // Foreign items and items that only open a submenu or separate others count as present, since
    // no command is registered for them. For the rest the table decides. An item allowed by its
    // rule but without a command is disabled; once the command is registered, the next refresh
    // enables it. A command whose rule says no stays disabled as well.
    const bool present = !ours || isStructural(action) || m_commands.available(name);
    action->setEnabled(rule && present);
    if (!present)
        action->setStatusTip(QLatin1String(CommandTable::NotAvailableTip));
    else if (action->statusTip() == QLatin1String(CommandTable::NotAvailableTip))
        action->setStatusTip(QString());
}

void MainMenuBar::refreshAvailability()
{
    for (auto it = m_actions.begin(); it != m_actions.end();) {
        // The map does not own the actions, and one may have been deleted with its menu. Its entry
        // is dropped here. erase already returns the next position, so the iterator is advanced
        // only in the other branch.
        if (it.value().isNull()) {
            it = m_actions.erase(it);
            continue;
        }
        updateEnabled(it.key(), it.value());
        ++it;
    }
}

// Copies the model's visibility, enabled state, tick and caption onto the actions. Calling it
// again with the same model changes nothing further, so it can follow every state change.
void MainMenuBar::apply(const UiStateModel &model)
{
    for (const QString &name : model.itemNames()) {
        QAction *action = m_actions.value(name);
        if (!action)
            continue; // a control of another part (status panel, Port menu)
        const ItemState s = model.item(name);
        action->setVisible(s.visible);
        // The rule's answer is stored before updateEnabled runs, because that method asks for it
        // by name. It also stays available for a later refreshAvailability, which has no model at
        // hand.
        m_ruleEnabled.insert(name, s.enabled);
        updateEnabled(name, action);
        if (action->isCheckable() && ruleTicked(name))
            action->setChecked(s.checked);
        const QString caption = model.caption(name);
        // An empty caption means that the model has no text for the item, so the one given when
        // the menu was built remains.
        if (!caption.isEmpty())
            action->setText(caption);
    }
}
