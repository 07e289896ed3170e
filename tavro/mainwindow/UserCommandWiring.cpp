/*
 * Connects the main window's user buttons, Command Builder, routing panel and configuration
 * program to the application's objects. The constructor builds the strip and the popup and hands
 * out callbacks that capture this object; the destructor empties the connection and routing-key
 * callbacks again. The start steps then create the button model, load its captions and commands,
 * and lay the buttons out. Until createUserButtons has run, m_buttons is null and the button
 * methods do nothing with it. Clicks go through m_sender, which calls back here for the mode and
 * for sending. The routing panel is built by the first call of routerPanel().
 */
#include "UserCommandWiring.h"

#include "DestinationMenu.h"
#include "KeyboardSinceHidden.h"
#include "MainCommands.h"
#include "MainMenuBar.h"
#include "MainStelvaneHost.h"
#include "RoutingPanel.h"
#include "StartSteps.h"
#include "StelvaneRun.h"
#include "TavroApp.h"
#include "UserButtons.h"
#include "frmButton.h"
#include "frmUserCommand.h"

#include <QAction>
#include <QDockWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QWindow>

namespace {

// Sections of the settings file. The flags written to them here are -1 for on and 0 for off;
// showRouterPanel takes any number but 0 as on.
const QString kOptions = QStringLiteral("Options");
const QString kRouterPanel = QStringLiteral("RouterPanel");
// The width of the strip (and of button 0, which the others take).
constexpr int UserButtonWidth = 110;

QString buttonName(int index)
{
    return QStringLiteral("cmdShortCut(%1)").arg(index);
}

// A dock without title bar and without the operator's moving, closing and
// floating: a fixed strip of the main window.
QDockWidget *fixedDock(QMainWindow &window, const QString &name, QWidget *content)
{
    // The window owns the dock, and setWidget passes the content to the dock, so content made
    // without a parent is freed with the window. The caller still has to place the dock with
    // addDockWidget.
    auto *dock = new QDockWidget(&window);
    dock->setObjectName(name);
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    // An empty title bar, sized by an empty layout (a bare widget has no
    // size hint, which the dock would take as a negative height).
    auto *title = new QWidget(dock);
    auto *titleLayout = new QHBoxLayout(title);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    dock->setTitleBarWidget(title);
    dock->setWidget(content);
    // A context menu request that no child takes stops here. Passed on, it would reach
    // QMainWindow, which offers its own menu of docks and toolbars.
    dock->setContextMenuPolicy(Qt::PreventContextMenu);
    return dock;
}

} // namespace

UserCommandWiring::UserCommandWiring(TavroApp &app, QMainWindow &window, MainCommands &commands,
                                     BusDevicesWindows &busWindows)
    : m_app(app)
    , m_window(window)
    , m_commands(commands)
    , m_sender(*this, app.userScheduler)
    , m_stelvaneHost(std::make_unique<MainStelvaneHost>(app, &window, busWindows))
{
    // Strip and popup come before any start step: layoutUserButtons uses m_strip and the paging
    // buttons, and applyAnimateRouting uses m_routerPopup, without a null check.
    buildStrip();
    buildRouterPopup();
    m_stelvaneHost->clearWindows = [this] { m_commands.clearWindows(); };
    registerCommands();

    // In this order: reload the buttons, switch the routing panel, tell whether its menu item is
    // ticked.
    m_app.connectionServices.setUserCommandHandlers({[this] { loadUserButtons(); },
                                                     [this](bool on) { switchRouterPanel(on); },
                                                     [this] { return routerPanelChecked(); }});
    MainCommands::RoutingKeys keys;
    keys.panelShown = [this] { return m_app.routingPanel.panelShown(); };
    // The shown test comes first, so the key does nothing while the panel is hidden and does not
    // build one. The two address list callbacks below have no such test and build the panel if it
    // is missing.
    keys.toggleRouting = [this] {
        if (m_app.routingPanel.panelShown())
            routerPanel()->setRoutingChecked(!m_app.routingPanel.routingChecked());
    };
    keys.addressListEnabled = [this] { return routerPanel()->lbRemoteAddress->isEnabled(); };
    keys.focusAddressList = [this] { routerPanel()->lbRemoteAddress->setFocus(); };
    m_commands.setRoutingKeys(std::move(keys));
}

UserCommandWiring::~UserCommandWiring()
{
    // The application's objects outlive the window.
    m_app.connectionServices.setUserCommandHandlers({});
    m_commands.setRoutingKeys({});
}

// Null when the menus have no item of that name; the callers in this class test for it, so a
// missing item is skipped.
QAction *UserCommandWiring::action(const char *name) const
{
    return m_commands.menus().action(QLatin1String(name));
}

// ---- The strip -------------------------------------------------------------

void UserCommandWiring::buildStrip()
{
    m_strip = new QWidget;
    m_strip->setObjectName(QStringLiteral("userButtonStrip"));
    m_strip->setFixedWidth(UserButtonWidth);
    // The buttons have no layout manager. Their height follows from the strip's height, so each
    // resize of the strip must run layoutUserButtons, which this filter does.
    m_strip->installEventFilter(this);
    m_stripDock = fixedDock(m_window, QStringLiteral("userButtonDock"), m_strip);
    m_window.addDockWidget(Qt::RightDockWidgetArea, m_stripDock);
    m_stripDock->hide();
    // Button 0 exists from here on, so layoutUserButtons can take the first list entry without
    // testing for an empty list.
    addUserButton(0);

    auto pagingButton = [this](const char *name, Qt::ArrowType arrow, const char *tip) {
        auto *b = new QToolButton(&m_window);
        b->setObjectName(QLatin1String(name));
        b->setArrowType(arrow);
        b->setToolTip(QLatin1String(tip));
        b->setAutoRaise(true);
        b->setVisible(false);
        m_window.statusBar()->addPermanentWidget(b);
        return b;
    };
    m_prev = pagingButton("cmdPrevButtons", Qt::UpArrow, "previous buttons");
    m_more = pagingButton("cmdMoreButtons", Qt::DownArrow, "more buttons");
    // Paging changes only the model's visible range; the layout call after it is what swaps the
    // buttons on screen.
    connect(m_prev, &QToolButton::clicked, this, [this] {
        if (m_buttons)
            m_buttons->previousButtons();
        layoutUserButtons();
    });
    connect(m_more, &QToolButton::clicked, this, [this] {
        if (m_buttons)
            m_buttons->moreButtons();
        layoutUserButtons();
    });
}

// The index must equal the button's place in m_buttonWidgets, because cmdShortCut and the event
// filter find buttons by position. Buttons are therefore added in ascending order without gaps.
void UserCommandWiring::addUserButton(int index)
{
    auto *b = new QPushButton(m_strip);
    b->setObjectName(buttonName(index));
    b->setVisible(false);
    b->installEventFilter(this);
    // Caption and command are read from the model at the click, so an edited or reloaded button
    // sends its new command without being connected again.
    connect(b, &QPushButton::clicked, this, [this, index] {
        if (!m_buttons || index >= m_buttons->count())
            return;
        const UserButtons::Button &button = m_buttons->button(index);
        m_sender.buttonClicked(button.caption, button.command);
    });
    m_buttonWidgets.append(b);
}

QWidget *UserCommandWiring::userButtonStrip() const
{
    return m_stripDock;
}

QPushButton *UserCommandWiring::cmdShortCut(int index) const
{
    // value() gives null for an index outside the list, negative ones included.
    return m_buttonWidgets.value(index);
}

void UserCommandWiring::createUserButtons(qint16 count)
{
    const MainSettings &s = m_app.settings;
    // A repeated call replaces the model but keeps the widgets. The loop adds only the missing
    // ones, up to index `count` and within the model's own count: with 8 buttons in the model,
    // `count` is 7, widget 0 is there and 1 to 7 are added.
    m_buttons = std::make_unique<UserButtons>(s.numUserButtons, s.userButtonsPerPage);
    for (int i = int(m_buttonWidgets.size()); i <= count && i < m_buttons->count(); ++i)
        addUserButton(i);
}

// Sets text and tooltip only. Whether the button is visible is decided by layoutUserButtons.
void UserCommandWiring::showButton(int index)
{
    QPushButton *b = cmdShortCut(index);
    if (!b || !m_buttons || index >= m_buttons->count())
        return;
    const UserButtons::Button &button = m_buttons->button(index);
    b->setText(button.caption);
    b->setToolTip(button.toolTip);
}

void UserCommandWiring::loadUserButtons()
{
    if (!m_buttons)
        return;
    // The current mode is handed to the model with the settings file, so the buttons have to be
    // loaded again when the mode changes.
    m_buttons->loadUserButtons(m_app.iniFile, m_app.connection.state.busMode);
    for (int i = 0; i < m_buttons->count(); ++i)
        showButton(i);
    layoutUserButtons();
}

void UserCommandWiring::layoutUserButtons()
{
    // Everything is hidden first, since buttons of the page shown before may not belong to the
    // current one.
    for (QPushButton *b : std::as_const(m_buttonWidgets))
        b->setVisible(false);
    // This return also covers a resize of the strip while buildStrip still runs, when m_prev and
    // m_more are null.
    if (!m_buttons)
        return;
    const int perPage = m_buttons->perPage();
    // Divided as double and rounded to the nearest pixel: a strip 610 high with 8 buttons per page
    // gives 76.25, so 76, and the third button starts at y = 152.
    const int height = qRound(double(m_strip->height()) / perPage);
    const int width = m_buttonWidgets.first()->parentWidget()->width();
    int row = 0;
    for (int index : m_buttons->visibleButtons()) {
        QPushButton *b = cmdShortCut(index);
        if (!b)
            continue;
        b->setGeometry(0, row * height, width, height);
        b->setVisible(true);
        // Counts placed buttons only, so an index without a widget leaves no gap.
        ++row;
    }
    const bool paging = m_buttons->pagingShown(m_app.settings.showShortCuts);
    m_prev->setVisible(paging);
    m_more->setVisible(paging);
}

void UserCommandWiring::applyUserButtonsVisibility()
{
    const bool show = m_app.settings.showShortCuts;
    m_stripDock->setVisible(show);
    for (const char *name : {"mnuStressTest", "mnuStressTestSep"})
        if (QAction *a = action(name))
            a->setVisible(show);
    if (QAction *a = action("mnuShowUserButtons"))
        a->setChecked(show);
    // The paging buttons sit in the status bar, so hiding the dock does not hide them. The layout
    // pass does, from the same setting.
    layoutUserButtons();
}

void UserCommandWiring::showToolWindows(const MainSettings &)
{
    applyUserButtonsVisibility();
}

// The setting is flipped, not read from the menu item, and the tick is then set from it. Only this
// path writes the key; applying the setting at the start does not.
void UserCommandWiring::toggleUserButtons()
{
    MainSettings &s = m_app.settings;
    s.showShortCuts = !s.showShortCuts;
    applyUserButtonsVisibility();
    m_app.iniFile.WriteNumber(kOptions, QStringLiteral("ShowShortCuts"), s.showShortCuts ? -1 : 0);
    // The strip takes or frees room at the right, so the windows are arranged after its visibility
    // has changed.
    m_commands.arrangeWindows();
}

void UserCommandWiring::editUserButton(int index)
{
    if (!m_buttons || index >= m_buttons->count())
        return;
    // The mode is taken once, before the dialog runs its event loop, so the button is saved for
    // the mode in which it was opened.
    const bool bus = m_app.connection.state.busMode;
    const UserButtons::Button &button = m_buttons->button(index);
    frmButton dialog(bus, button.caption, button.command, &m_window);
    dialog.exec();
    if (!dialog.accepted())
        return;
    // The model comes first: saveShortcutButton and showButton get only the index and take the
    // texts from the model.
    m_buttons->setButton(index, dialog.caption(), dialog.command());
    m_buttons->saveShortcutButton(m_app.iniFile, bus, index);
    showButton(index);
}

bool UserCommandWiring::eventFilter(QObject *watched, QEvent *event)
{
    // No return here: the strip still handles its own resize.
    if (watched == m_strip && event->type() == QEvent::Resize)
        layoutUserButtons();
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The cast serves only to compare addresses. For the strip or another object the search
        // gives -1 and the event passes on.
        const int index = m_buttonWidgets.indexOf(static_cast<QPushButton *>(watched));
        // Masking leaves out other modifier bits, such as the keypad's, which would otherwise make
        // the comparison fail.
        const auto mods =
            mouse->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (index >= 0 && mouse->button() == Qt::RightButton && mods == Qt::NoModifier) {
            editUserButton(index);
            // The button does not see this release. The line is reached after the modal dialog has
            // closed.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---- Commands ----------------------------------------------------------------

void UserCommandWiring::registerCommands()
{
    CommandTable &table = m_commands.commands;
    table.add(QStringLiteral("mnuUserCommand"), [this] { showCommandBuilder(); });
    // The item flips its own check mark; the scheduler reads it after each
    // reply. Not stored.
    table.add(QStringLiteral("mnuStressTest"), [this] {
        QAction *a = action("mnuStressTest");
        // Without the menu item the stress test is switched off.
        m_app.userScheduler.stressTest = a && a->isChecked();
    });
    table.add(QStringLiteral("mnuShowUserButtons"), [this] { toggleUserButtons(); });
    table.add(QStringLiteral("mnuShowRouterPanel"), [this] { showRouterPanelClicked(); });
    table.add(QStringLiteral("mnuReaderStartStelvane"), [this] { startStelvane(); });
    // Comes after the last add, so that it finds all five handlers in the table.
    m_commands.refreshAvailability();
}

void UserCommandWiring::showCommandBuilder()
{
    KelvoComm &dc = m_app.connection.dc();
    frmUserCommand::Setup setup;
    // Mode and addresses are read once, at opening. What the builder sends takes the same m_sender
    // as the strip's buttons.
    setup.busMode = m_app.connection.state.busMode;
    setup.txDst = quint8(dc.txDST());
    setup.txSrc = quint8(dc.txSRC());
    setup.shortCutSenden = [this](const QString &text) { m_sender.shortCutSenden(text); };
    frmUserCommand builder(m_app.userCommandHistory, std::move(setup), &m_window);
    builder.exec();
}

// ---- Routing panel -----------------------------------------------------------

void UserCommandWiring::buildRouterPopup()
{
    m_routerPopup = new QMenu(&m_window);
    m_routerPopup->setObjectName(QStringLiteral("mnuPopUpRouterPanel"));
    QAction *blink = m_routerPopup->addAction(QStringLiteral("animate panel while routing"));
    blink->setObjectName(QStringLiteral("mnuPopUpRouterPanelBlink"));
    blink->setCheckable(true);
    blink->setChecked(m_app.routingPanel.animateRouting());
    connect(blink, &QAction::triggered, this, [this, blink] {
        RoutingPanelModel &model = m_app.routingPanel;
        model.toggleAnimation();
        // The model decides: the tick is set from it, whatever the click did to the item.
        // setChecked does not emit triggered, so this does not call itself.
        blink->setChecked(model.animateRouting());
        // The setting must follow too, because applyAnimateRouting copies it into the model and
        // would bring the old choice back.
        m_app.settings.animateRouting = model.animateRouting();
        m_app.iniFile.WriteNumber(kRouterPanel, QStringLiteral("AnimateRouting"),
                                  model.animateRouting() ? -1 : 0);
        // Tests the pointer instead of calling routerPanel(), which would build the panel just for
        // this.
        if (m_routerPanel)
            m_routerPanel->apply();
    });
}

RoutingPanel *UserCommandWiring::routerPanel()
{
    if (m_routerPanel)
        return m_routerPanel;
    // The panel shows the model as it stands (apply) and the addresses the
    // start read, with the model's remote address selected.
    const quint16 remote = m_app.readerState.routing.remoteAddress;
    m_routerPanel = new RoutingPanel(m_app.routingPanel);
    // Dock and panel are created together, so after a call of routerPanel() m_routerDock may be
    // used without a test.
    m_routerDock = fixedDock(m_window, QStringLiteral("routerPanelDock"), m_routerPanel);
    m_window.addDockWidget(Qt::TopDockWidgetArea, m_routerDock);
    m_routerDock->hide();
    // The remote address was read before the list is filled, since filling may select the first
    // entry and change it. With the addresses 5, 9 and 12 and remote 9, row 1 is selected; the
    // first of equal addresses wins, and without a match the selection stays as fillAddresses left
    // it.
    if (!m_routerAddresses.isEmpty()) {
        m_routerPanel->fillAddresses(m_routerAddresses);
        for (int row = 0; row < m_routerAddresses.size(); ++row)
            if (m_routerAddresses.at(row).itemData == remote) {
                m_routerPanel->lbRemoteAddress->setCurrentRow(row);
                break;
            }
    }
    m_routerPanel->captionRightClicked = [this](const QPoint &at) { m_routerPopup->popup(at); };
    m_routerPanel->panelRightClicked = [this](const QPoint &at) { m_commands.showViewPopUp(at); };
    return m_routerPanel;
}

void UserCommandWiring::switchRouterPanel(bool on)
{
    RoutingPanel *panel = routerPanel();
    // Hiding the panel also ends routing, in its check box and in the reader state, so that
    // routing does not stay on with no panel to show it.
    if (!on) {
        panel->setRoutingChecked(false);
        m_app.readerState.routing.routingEnabled = false;
    }
    m_app.routingPanel.switchRouterPanel(on);
    panel->apply();
    m_routerDock->setVisible(on);
    // The switch can also come from the connection services, where no click has moved the tick.
    if (QAction *a = action("mnuShowRouterPanel"))
        a->setChecked(on);
    m_commands.layoutMainWindow();
    m_commands.arrangeWindows();
}

void UserCommandWiring::showRouterPanelClicked()
{
    const bool on = routerPanelChecked();
    switchRouterPanel(on);
    // Only this path stores the choice. A switch through the connection services leaves the key as
    // it was.
    m_app.iniFile.WriteNumber(kRouterPanel, QStringLiteral("ShowRouterPanel"), on ? -1 : 0);
}

void UserCommandWiring::switchOffRouting()
{
    // Builds the panel if there is none yet.
    routerPanel()->setRoutingChecked(false);
}

bool UserCommandWiring::routerPanelChecked() const
{
    QAction *a = action("mnuShowRouterPanel");
    return a && a->isChecked();
}

void UserCommandWiring::showRouterPanel(bool busMode)
{
    m_routerAddresses = RouterAddressList::build(m_app.iniFile);
    if (m_routerPanel) {
        m_routerPanel->fillAddresses(m_routerAddresses);
    } else if (!m_routerAddresses.isEmpty()) {
        // What the list's selection of its first entry does.
        m_app.routingPanel.selectAddress(quint16(m_routerAddresses.first().itemData));
    }
    // Must follow the settings load, since it copies the loaded value into the model.
    applyAnimateRouting();
    // In ASCII mode the panel is left as it is, whatever the key says. A missing key reads as 0
    // and has the same result.
    if (!busMode ||
        m_app.iniFile.GetNumber(kRouterPanel, QStringLiteral("ShowRouterPanel"), 0) == 0)
        return;
    // The View item's click, once: the panel shows and the key is written.
    if (QAction *a = action("mnuShowRouterPanel"))
        a->setChecked(true);
    // Takes its direction from the tick, which therefore has to be set before this call.
    showRouterPanelClicked();
}

// ---- Start hooks ---------------------------------------------------------------

void UserCommandWiring::loadUserCommandList()
{
    m_app.userCommandHistory.load(m_app.iniFile);
}

void UserCommandWiring::saveUserCommandList()
{
    m_app.userCommandHistory.save(m_app.iniFile);
}

void UserCommandWiring::loadStelvaneSettings()
{
    m_app.stelvaneSettings.load(m_app.iniFile);
}

void UserCommandWiring::applyAnimateRouting()
{
    // [RouterPanel] AnimateRouting, as loaded: the panel and its popup tick.
    m_app.routingPanel.setAnimateRouting(m_app.settings.animateRouting);
    // addAction made the item a child of the popup, so it is found by its object name. setChecked
    // does not emit triggered, so the key is not written back.
    if (QAction *blink =
            m_routerPopup->findChild<QAction *>(QStringLiteral("mnuPopUpRouterPanelBlink")))
        blink->setChecked(m_app.settings.animateRouting);
}

void UserCommandWiring::reloadToolbarChoices()
{
    applyAnimateRouting();
}

void UserCommandWiring::unloadToolWindows()
{
    // Nothing more leaves once the program closes.
    m_app.userScheduler.stop();
}

// ---- Configuration program -------------------------------------------------------

bool UserCommandWiring::stelvaneAvailable() const
{
    return m_app.stelvaneAvailable;
}

bool UserCommandWiring::showConfigToolMissing()
{
    return m_stelvaneHost->showConfigToolMissing();
}

void UserCommandWiring::startStelvane()
{
    // With the main window kept visible its commands run during the wait; a
    // second start then waits for the first to end.
    if (m_stelvaneRunning)
        return;
    m_stelvaneRunning = true;
    // Created before the run, so that it can tell afterwards where the keyboard went in the
    // meantime.
    const KeyboardSinceHidden keyboard(&m_window);
    StelvaneRun run(*m_stelvaneHost, m_app.stelvaneSettings, m_app.stelvanePath);
    run.startStelvane();
    m_lastStelvaneCommandLine = run.lastCommandLine();
    // The way back's last step asks for the main window's activation (or
    // leaves the keyboard to a window the operator opened, which may still
    // be on its way to it); the window system gives it some time later.
    // Until Qt tells that the keyboard came to a window of ours, the hold
    // stays: a version reply handled meanwhile would ask for it a second
    // time.
    if (!keyboard.onOurs() && !m_wayBackActivating) {
        // Only one watch exists at a time: while the flag is set, a further start does not connect
        // again and m_wayBackWatch keeps the live connection.
        m_wayBackActivating = true;
        m_wayBackWatch =
            connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *window) {
                // Null means that no window of this program has the focus, so the wait goes on.
                if (!window)
                    return;
                m_wayBackActivating = false;
                disconnect(m_wayBackWatch);
            });
    }
    // Cleared only after m_wayBackActivating may have been set, so stelvaneHoldsTheKeyboard() does
    // not drop to false between the two.
    m_stelvaneRunning = false;
}

// ---- UserCommandSenderHost -----------------------------------------------------

bool UserCommandWiring::busMode() const
{
    // Read at each call, so the sender follows a change of mode without being told.
    return m_app.connection.state.busMode;
}

void UserCommandWiring::clearAck()
{
    // An empty text, without a sound, removes the last acknowledgement from the status line.
    m_app.views.statusLine.showAck(QString(), ReaderStatusLine::NoSound);
}

void UserCommandWiring::sendAsciiCommand(const QString &text)
{
    m_app.commandSender.sendAsciiCommand(text);
}

void UserCommandWiring::startUhr()
{
    m_app.replyClock.startUhr(true);
}

void UserCommandWiring::addStartSteps(StartSteps &steps)
{
    steps.add(StartStep::LoadUserCommandList, [this] { loadUserCommandList(); });
    // Passes the highest index, not the number: 8 buttons give 7. Like the other lambdas it reads
    // the settings when the step runs, so the steps may be added before the settings are loaded.
    steps.add(StartStep::CreateUserButtons,
              [this] { createUserButtons(qint16(m_app.settings.numUserButtons - 1)); });
    steps.add(StartStep::ShowToolWindows, [this] { showToolWindows(m_app.settings); });
    steps.add(StartStep::LoadUserButtons, [this] { loadUserButtons(); });
    steps.add(StartStep::ShowRouterPanel, [this] { showRouterPanel(m_app.readerState.busMode); });
    steps.add(StartStep::LoadStelvaneSettings, [this] { loadStelvaneSettings(); });
    steps.add(StartStep::ReloadToolbarChoices, [this] { reloadToolbarChoices(); });
    steps.add(StartStep::UnloadToolWindows, [this] { unloadToolWindows(); });
    steps.add(StartStep::SaveUserCommandList, [this] { saveUserCommandList(); });
}
