/*
 * Builds the main window around the application's objects and joins the two sides. The constructor
 * makes the menus, status bar, tool windows and commands in a fixed order, because later parts
 * take pointers or references to earlier ones. User actions then run through the command table
 * into m_app's objects, and their signals and callbacks come back to the labels, icons and windows
 * here. m_app outlives the window, so the destructor withdraws the handlers and view pointers that
 * were left there. Closing the window ends the start sequence and unloads the remaining windows a
 * single time.
 */
#include "MDIForm1.h"

#include "BusDevicesWindows.h"
#include "DiagnosticsJoins.h"
#include "DiagnosticsWindows.h"
#include "MDIForm1ReplyView.h"
#include "MDIForm1StatusBar.h"
#include "MainCommands.h"
#include "MainKeyFilter.h"
#include "MainMenuBar.h"
#include "MainQuickSearchHost.h"
#include "MainToolWindows.h"
#include "MainToolbar.h"
#include "ParameterFileDialog.h"
#include "PopupModel.h"
#include "PortMenu.h"
#include "ProgramTitle.h"
#include "ReaderStatusPanelWidget.h"
#include "StandardIcons.h"
#include "StartSequence.h"
#include "TavroApp.h"
#include "WindowKeys.h"
#include "Windows.h"
#include "ZubOptionWindows.h"
#include "ZubSettingsWindow.h"
#include "frmHobSettings.h"
#include "frmKelvoSettings.h"
#include "frmPolling.h"
#include "frmPutTagsIntoAbox.h"
#include "frmReaderOptions.h"
#include "frmReaderSettings.h"
#include "version.h"

#include "StatusLineLabel.h"
#include "TransponderKeys.h"
#include "TransponderWiring.h"
#include "UserCommandWiring.h"
#include "ViewWindows.h"
#include "frmConfigSound.h"
#include "frmErrorBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

MDIForm1::MDIForm1(TavroApp &app, QWidget *parent)
    : QMainWindow(parent)
    , m_app(app)
    , m_mdiArea(new QMdiArea(this))
    , m_splashTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowTitle(programTitle());
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(m_mdiArea);
    // The order of these five calls matters. wireConnection needs the port menu from buildMenus
    // and the labels from buildStatusBar, and wireViews needs the status bar view that
    // wireConnection creates.
    buildBusDevicesWindows();
    buildMenus();
    buildStatusBar();
    wireConnection();
    wireViews();
    // The reader settings window is hidden until a configuration reply shows
    // it; it is built after the start's connection (buildReaderSettingsWindow)
    // or when it is first shown, whichever comes first.
    app.readerConfiguration.setViewMaker([this] { buildReaderSettingsWindow(); });
    buildZubSettings();
    frmHobSettings::Services hob;
    hob.readConfiguration = [this] { m_app.readerCommands.readConfiguration(); };
    hob.resetToFactorySettings = [this] { m_app.readerCommands.resetToFactorySettings(); };
    // m_userCommands is created further down in this constructor. This callback and the next use
    // it without a check, so they must not be called before then.
    hob.stelvaneAvailable = [this] { return m_userCommands->stelvaneAvailable(); };
    hob.startStelvane = [this] { m_userCommands->startStelvane(); };
    hob.presenter = m_app.presenter;
    hob.windows = &m_app.windows;
    m_hobSettings = std::make_unique<HobSettingsWindows>(m_app.hob, m_app.hobConfig, hob, this);
    app.parameterFile.services().fileDialog = parameterFileDialog();
    m_app.windows.setMainWindow(this);

    // buildDiagnostics takes the noise timer from this object and the code below fills its command
    // table, so it has to exist before them.
    m_commands = new MainCommands(m_app, *this, *m_mdiArea);
    // The parts below register their commands; the menus and the toolbar
    // learn which exist once, when the window is complete.
    m_commands->holdAvailability();
    m_commands->setStatusLine(m_statusBarView.get());
    buildDiagnostics();
    // MainToolWindows is given references to the three window holders, not copies. They must all
    // exist by now, and the destructor takes it away from m_commands before it destroys the first
    // of them.
    m_toolWindows =
        std::make_unique<MainToolWindows>(*m_viewWindows, *m_busDevicesWindows, *m_diagnostics);
    m_commands->setToolWindows(m_toolWindows.get());
    // Special Functions' "Search for Serial Ports...": the port scanner, as
    // the Port menu's item of the same name opens it.
    m_commands->commands.add(QStringLiteral("mnuPortSearch"),
                             [this] { m_portMenuBinder->showPortSearch(); });
    m_commands->commands.add(QStringLiteral("mnuQuickDeviceDetect"),
                             [this] { m_busDevicesWindows->showQuickSearch(); });
    m_commands->commands.add(QStringLiteral("mnuPutTagsIntoAbox"), [this] {
        m_app.windowRegistry.show(QStringLiteral("frmPutTagsIntoAbox"));
    });
    // A double-click on the version label in bus mode.
    // The dialog starts on the configured destination, not on a destination
    // picked from the popup since.
    m_commands->commands.add(QStringLiteral("openSetAddress"), [this] {
        // The identity is read when the command runs, so the dialog gets the values readerState
        // holds at that moment and not those from the window's construction.
        const ReaderIdentity &id = m_app.readerState.identity;
        m_busDevicesWindows->showSetAddress(id.serialNumberHex, id.deviceTypeHex,
                                            m_app.connection.configuredDst());
    });
    // A double-click on the version label in ASCII mode.
    m_commands->commands.add(QStringLiteral("frmReaderOptions"), [this] {
        frmReaderOptions dialog(m_app.readerOptions, m_app.iniFile, this);
        dialog.exec();
    });
    m_commands->commands.add(QStringLiteral("mnuGetReaderProgramming"),
                             [this] { m_app.readerProgramming.showReaderProgramming(); });
    registerTransponderCommands();
    registerPopUpCommands();
    m_commands->refreshAvailability();
    m_userCommands =
        std::make_unique<UserCommandWiring>(m_app, *this, *m_commands, *m_busDevicesWindows);
    // The quick search host was made in buildBusDevicesWindows, before there was a
    // UserCommandWiring to call, so its handler is filled in here.
    m_quickSearchHost->switchOffRoutingHandler = [this] { m_userCommands->switchOffRouting(); };
    m_commands->editIniFileAction = [this] {
        if (m_sequence)
            m_sequence->editIniFile();
    };
    // The order in the first handler counts: updateUiState runs before applyStatusPanel, because
    // the panel takes its visibility and enabled state from the command model.
    m_app.connectionServices.setUiStateHandlers(
        [this] {
            m_commands->updateUiState();
            applyStatusPanel();
        },
        [this] { m_commands->applyMenuVisibility(); });
    // Applied once by hand, so the panel and its dock match the model before the first state
    // change is reported.
    applyStatusPanel();
    registerSingleWindows();
    // The reply side reaches the window's own objects from now on.
    ReplyWiring::WindowRoles roles;
    roles.view = m_replyView.get();
    roles.stelvane = m_userCommands.get();
    roles.statusWindowOption = m_commands;
    roles.status = m_diagnostics.get();
    roles.config = m_diagnostics.get();
    roles.diagnostics = m_diagnostics.get();
    roles.plot = m_diagnostics.get();
    m_app.replyWiring.attachWindow(roles);

    // The timer is only prepared here and does not run yet; startSplashTimer starts it if there is
    // a splash.
    m_splashTimer->setSingleShot(true);
    m_splashTimer->setInterval(SplashCloseMs);
    connect(m_splashTimer, &QTimer::timeout, this, &MDIForm1::closeSplash);
    // Ends the hold set right after m_commands was created. A return from the constructor before
    // this line would leave availability held back.
    m_commands->releaseAvailability();
}

MDIForm1::~MDIForm1()
{
    // The application's objects outlive the window: the reply side stops
    // taking the reader's replies first.
    m_app.replyWiring.detachWindow();
    // The view maker captures this window, so it is withdrawn before a late configuration could
    // ask it to build a window.
    m_app.readerConfiguration.setViewMaker(nullptr);
    // The list also holds the names added by the diagnostics and transponder registrations. The
    // registry's functions capture this window and must not stay behind in m_app.
    for (const QString &name : m_singleWindows)
        m_app.windowRegistry.remove(name);
    // The handler calls into m_userCommands, so it goes before that object does. The bus windows
    // and commands which UserCommandWiring refers to are still alive at this point.
    m_quickSearchHost->switchOffRoutingHandler = nullptr;
    m_userCommands.reset();
    // The services are fetched, changed and set back as a whole. Clearing just the four entries
    // that lead to this window leaves the other entries as they were.
    StatusLine::Services status = m_app.views.statusLine.services();
    status.view = nullptr;
    status.showBox = nullptr;
    status.detectionRunning = nullptr;
    status.closeBusyDialog = nullptr;
    m_app.views.statusLine.setServices(status);
    disconnect(&m_app.views.sounds, nullptr, this, nullptr);
    // m_commands loses its pointer to the tool windows before the diagnostics windows they refer
    // to are destroyed below.
    m_commands->setToolWindows(nullptr);
    m_commands->setTagDialogKeys(nullptr);
    m_app.diagnosticsAndEpc.setDiagnostics(nullptr);
    m_diagnostics.reset();
    // The view pointers are cleared before their objects are destroyed, so uhfConfiguration does
    // not keep a dangling one. The settings window goes before the option windows because it was
    // given a pointer to them.
    m_app.uhfConfiguration.setView(nullptr);
    m_zubSettings.reset();
    m_app.uhfConfiguration.setPowerView(nullptr);
    m_zubOptions.reset();
    // Deleted here by hand. Qt's own deletion of child objects happens in the base class
    // destructor, when this class's members are already gone.
    delete m_viewWindows;
    m_app.connectionServices.setUiStateHandlers({}, {});
    m_app.connectionServices.setStatusBar(nullptr);
    m_app.replyClock.setLabel(nullptr);
    // The middle entry was the status bar view, which dies with this window. The connection
    // services and the ASCII port belong to m_app and stay in place.
    m_app.commandSender.setServices({&m_app.connectionServices, nullptr, &m_app.asciiPort});
    disconnect(&m_app.connection, nullptr, this, nullptr);
    m_app.windows.setMainWindow(nullptr);
    // The splash was created without a parent, so Qt does not delete it with this window. If it
    // was never shown the pointer is null and delete does nothing.
    delete m_splash;
}

// Registers the windows under their names with three functions: show, ask whether open, and
// unload. The last value tells whether the window lives inside the main window. Names added
// through the local helper are also noted in m_singleWindows, which the destructor uses to remove
// them again.
void MDIForm1::registerSingleWindows()
{
    WindowRegistry &registry = m_app.windowRegistry;
    auto add = [&](const QString &name, WindowRegistry::Window window) {
        registry.add(name, std::move(window));
        m_singleWindows << name;
    };
    // The tool windows the menus show and hide.
    const struct
    {
        const char *name;
        ToolWindowHost::Window window;
        bool insideMainWindow;
    } tools[] = {
        {"frmMonitor", ToolWindowHost::Window::Monitor, true},
        {"frmBigCounter", ToolWindowHost::Window::BigCounter, true},
        {"frmPolling", ToolWindowHost::Window::Polling, false},
        {"frmNoiseMonitor", ToolWindowHost::Window::NoiseMonitor, false},
    };
    for (const auto &tool : tools) {
        // The lambdas stay in the registry long after the local tools array is gone, so the enum
        // value is copied and captured by value.
        const ToolWindowHost::Window w = tool.window;
        add(QString::fromLatin1(tool.name),
            {[this, w] { m_toolWindows->setWindowShown(w, true); },
             [this, w] { return m_toolWindows->windowOpen(w); },
             [this, w] { m_toolWindows->setWindowShown(w, false); }, tool.insideMainWindow});
    }
    // The reader status window is its menu option: its tick follows.
    add(QStringLiteral("frmReaderStatus"), {[this] {
                                                // Showing and unloading switch the stored option,
                                                // and applyReaderStatusWindow then brings the window
                                                // into line with it. The open query asks the
                                                // diagnostics object what is really on the screen.
                                                m_app.settings.showReaderStatusWindow = true;
                                                m_app.applySettings();
                                                m_commands->applyReaderStatusWindow();
                                            },
                                            [this] { return m_diagnostics->statusWindowShown(); },
                                            [this] {
                                                m_app.settings.showReaderStatusWindow = false;
                                                m_app.applySettings();
                                                m_commands->applyReaderStatusWindow();
                                            },
                                            true});
    // The reader settings window lives hidden until a configuration shows it.
    add(QStringLiteral("frmReaderSettings"),
        {[this] { m_app.readerConfiguration.showReaderSettingsWindow(); },
         [this] {
             // The cast gives null both when there is no view and when the view is of another
             // type. Either case counts as closed, and so does a window that exists but is hidden.
             const auto *w =
                 dynamic_cast<const frmReaderSettings *>(m_app.readerConfiguration.view());
             return w && w->isVisible();
         },
         [this] { m_app.readerConfiguration.unloadWindow(); }});
    // The UHF reader configuration window, loaded by a configuration reply.
    add(QStringLiteral("frmZubSettings"), {[this] { m_zubSettings->showAndRaise(); },
                                           [this] { return m_zubSettings->window() != nullptr; },
                                           [this] { m_zubSettings->unload(); }});
    // The tag capture control window, made on first use; unloading it saves
    // its settings and takes its boxes with it.
    add(QStringLiteral("frmPutTagsIntoAbox"),
        {[this] { showTagCapture(); },
         [this] { return m_tagCapture && !m_tagCapture->isUnloaded(); },
         [this] {
             // close runs the unload steps, but its delete-on-close takes effect later. Deleting
             // at once makes m_tagCapture null before the registry goes on, and Qt then discards
             // the pending deletion.
             m_tagCapture->close();
             delete m_tagCapture.data();
         }});
}

void MDIForm1::buildZubSettings()
{
    ZubSettingsWindowServices s;
    s.uhf = &m_app.uhfConfiguration;
    s.commands = &m_app.readerCommands;
    s.sender = &m_app.commandSender;
    s.file = &m_app.parameterFile;
    s.ini = &m_app.iniFile;
    s.windows = &m_app.windows;
    s.mainWindow = this;
    s.presenter = m_app.presenter;
    s.clock = m_app.clock;
    // The address of the flag is passed, not its value, so the window can see a cancel that is
    // requested while its work is running.
    s.cancel = &m_app.cancel.cancelRequested;
    s.developerSwitch = &m_app.startFlags.accessLevelSwitch;
    s.readerTest = &m_app.diagnosticsAndEpc;
    // Builds the option windows as a side effect, in time for the settings window to receive the
    // pointer to them.
    s.dialogs = buildZubOptions();
    m_zubSettings = std::make_unique<ZubSettingsWindow>(std::move(s));
    m_app.uhfConfiguration.setView(m_zubSettings.get());
}

// Creates the option dialogs and the power tab and sets them as the power view. The returned
// pointer is borrowed: m_zubOptions keeps the ownership until the destructor resets it.
ZubOptionWindows *MDIForm1::buildZubOptions()
{
    OptionDialogServices o;
    o.zub = &m_app.uhfConfiguration.zub();
    o.ini = &m_app.iniFile;
    o.presenter = m_app.presenter;
    ZubPowerTabServices p;
    p.zub = &m_app.uhfConfiguration.zub();
    p.sender = &m_app.commandSender;
    p.commands = &m_app.readerCommands;
    p.ini = &m_app.iniFile;
    p.windows = &m_app.windows;
    p.presenter = m_app.presenter;
    // The dialog function is looked up when it is needed. A copy taken here would be too early,
    // because the constructor sets parameterFile's file dialog only after buildZubSettings has
    // returned.
    p.fileDialog = [this](const CParameterFile::FileQuestion &q) {
        return m_app.parameterFile.services().fileDialog(q);
    };
    p.generatorVersion = m_app.parameterFile.wrGeneratorVersion;
    m_zubOptions = std::make_unique<ZubOptionWindows>(std::move(o), std::move(p), this);
    m_app.uhfConfiguration.setPowerView(m_zubOptions.get());
    return m_zubOptions.get();
}

// Must run after m_commands exists, for the noise timer and the key filter, and before
// MainToolWindows is built, which takes a reference to m_diagnostics.
void MDIForm1::buildDiagnostics()
{
    DiagnosticsWindows::Services s;
    s.ini = &m_app.iniFile;
    s.placement = &m_app.windows;
    s.broadcaster = &m_app.broadcaster;
    s.log = &m_app.autoLog;
    s.noiseTimer = &m_commands->timerNoise();
    s.mdiArea = m_mdiArea;
    s.mainWindow = this;
    s.identity = &m_app.readerState.identity;
    s.longRange = &m_app.readerState.longRangeStatus;
    s.requestFreeChannels = [this] { m_app.readerCommands.requestFreeChannels(); };
    s.shortcutKey = [this](QKeyEvent *key) { return m_commands->keyFilter().shortcutKey(key); };
    s.commandKey = [this](QKeyEvent *key) { return m_commands->keyFilter().commandKey(key); };
    // Hiding goes through the command table instead of closing the window directly, so it takes
    // the same path as the menu command of that name.
    s.hideReaderStatusWindow = [this] {
        m_commands->commands.run(QStringLiteral("mnuHideDiagnosticsWindow"));
    };
    diagnosticsjoins::fillServices(m_app, s);
    m_diagnostics = std::make_unique<DiagnosticsWindows>(std::move(s));
    m_app.diagnosticsAndEpc.setDiagnostics(m_diagnostics.get());
    // The call returns the names of the windows it has registered. They are kept so that the
    // destructor can remove them from the registry.
    m_singleWindows << diagnosticsjoins::registerCommands(m_app, *m_commands, *m_diagnostics, this);
    // The noise monitor's menu tick and toolbar button follow the window,
    // also when it closes itself.
    connect(m_diagnostics.get(), &DiagnosticsWindows::noiseMonitorChanged, this, [this](bool open) {
        // The menu item and the toolbar button are looked up by key and checked separately, so a
        // missing one does not stop the other from following the window.
        if (QAction *a = m_commands->menus().action(QStringLiteral("mnuNoiseMonitor")))
            a->setChecked(open);
        if (QAction *b = m_commands->toolbar().button(QStringLiteral("noisemon")))
            b->setChecked(open);
    });

    auto *dock = new QDockWidget(this);
    dock->setObjectName(QStringLiteral("Picture3Dock"));
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    // An empty widget in place of the title bar leaves no caption to see. Together with
    // NoDockWidgetFeatures, the user can neither move, float nor close the dock.
    dock->setTitleBarWidget(new QWidget(dock));
    // The panel goes into its dock when the dock first shows (applyStatusPanel):
    // a dock lays out the widget it is given, which measures every label's
    // text, and the panel is hidden for most readers.
    m_statusPanel = new ReaderStatusPanelWidget(
        m_app.readerStatusPanel, [this] { m_app.readerCommands.requestReaderStatus(); }, dock);
    m_statusPanel->setObjectName(QStringLiteral("Picture3"));
    m_statusPanel->hide();
    // A right press on the panel shows the View menu.
    m_statusPanel->installEventFilter(this);
    addDockWidget(Qt::BottomDockWidgetArea, dock);
}

// Brings the status panel into line with the command model. It is called from the constructor and
// after each updateUiState reported through the connection services, so it has to bear repeated
// calls.
void MDIForm1::applyStatusPanel()
{
    const UiStateModel &model = m_commands->model();
    // Hidden until the rules have decided (a 0x2026 reader is connected).
    const QString panel = QStringLiteral("Picture3");
    // The dock is found as the panel's parent. That holds from the start, because the panel is
    // created as a child of the dock and stays one after setWidget.
    if (auto *dock = qobject_cast<QDockWidget *>(m_statusPanel->parentWidget())) {
        const bool shown = model.itemNames().contains(panel) && model.visible(panel);
        // Done on the first showing only: once the dock has its widget, later calls just switch
        // the visibility.
        if (shown && !dock->widget())
            dock->setWidget(m_statusPanel);
        dock->setVisible(shown);
    }
    m_statusPanel->refreshButton()->setVisible(
        model.visible(QStringLiteral("ButtonRefreshReaderStatusAnzeige")));
    // The single item Label1 decides for the whole panel, since disabling a widget also disables
    // its children.
    m_statusPanel->setEnabled(model.item(QStringLiteral("Label1")).enabled);
}

void MDIForm1::registerTransponderCommands()
{
    // A dialog that changes the block-data display option ticks the menu.
    auto ticks = [this] {
        const bool ascii = m_app.settings.showAscii;
        if (QAction *a = m_commands->menus().action(QStringLiteral("mnuOptionsBlockDataAscii")))
            a->setChecked(ascii);
        if (QAction *a = m_commands->menus().action(QStringLiteral("mnuOptionsBlockDataHex")))
            a->setChecked(!ascii);
    };
    m_singleWindows << TransponderWiring::registerUhfDialogs(m_app, this, ticks);
    m_commands->commands.add(QStringLiteral("mnuread"), [this, ticks] {
        TransponderWiring::showReadWindow(m_app, this, ticks);
    });
    m_commands->commands.add(QStringLiteral("mnuWrite"), [this, ticks] {
        TransponderWiring::showWriteWindow(m_app, this, ticks);
    });
    m_commands->commands.add(QStringLiteral("mnuLockBlock"),
                             [this] { TransponderWiring::showLockWindow(m_app, this); });
    m_commands->commands.add(QStringLiteral("mnuWriteAFI"),
                             [this] { TransponderWiring::showAfiWindow(m_app, this); });
    m_commands->commands.add(QStringLiteral("mnuTagFunctions"),
                             [this] { TransponderWiring::showTagFunctionsWindow(m_app, this); });
    m_commands->commands.add(QStringLiteral("mnuKillTag"),
                             [this] { TransponderWiring::showKillTagWindow(m_app, this); });
    m_commands->commands.add(QStringLiteral("mnuGen2Personalisieren"),
                             [this] { TransponderWiring::showPersonalisationWindow(m_app, this); });
    // The UCode EPC 1.19 windows carry the picture of their toolbar button.
    auto toolbarIcon = [this](const char *key) {
        return m_commands->toolbar().buttonPicture(QLatin1String(key));
    };
    m_commands->commands.add(QStringLiteral("mnuEpcRead"), [this, toolbarIcon] {
        TransponderWiring::showEpcReadWindow(m_app, this, toolbarIcon("readEPC"));
    });
    m_commands->commands.add(QStringLiteral("mnuEpcWrite"), [this, toolbarIcon] {
        TransponderWiring::showEpcWriteWindow(m_app, this, toolbarIcon("writeEPC"));
    });
    // The single keys "W", and "L", "N" and "M" in ASCII mode.
    m_transponderKeys = std::make_unique<TransponderKeys>(
        [this, ticks](int readCommand) {
            // The read command goes into the shared settings before the dialog opens, so the
            // dialog finds the command that belongs to the pressed key.
            m_app.settings.tagOps.readSettings.readCommand = qint16(readCommand);
            TransponderWiring::showReadWindowModal(m_app, this, ticks);
        },
        [this, ticks] { TransponderWiring::showWriteWindowModal(m_app, this, ticks); });
    m_commands->setTagDialogKeys(m_transponderKeys.get());
    // The reader settings window does not exist yet, so its key handlers are kept as a function.
    // buildReaderSettingsWindow applies it once the window has been made.
    m_readerSettingsKeys = [this, ticks](frmReaderSettings &settings) {
        settings.showReadWindow = [this, ticks] {
            TransponderWiring::showReadWindowModal(m_app, this, ticks);
        };
        settings.showWriteWindow = [this, ticks] {
            TransponderWiring::showWriteWindowModal(m_app, this, ticks);
        };
    };
}

// Reached both after the start's connection and through the view maker. Whichever comes second
// finds a view and returns, so the window is not built twice.
void MDIForm1::buildReaderSettingsWindow()
{
    if (m_app.readerConfiguration.view())
        return;
    frmReaderSettings *settings =
        frmReaderSettings::attach(m_app.readerConfiguration, this, &m_app.windows);
    // F3 and F4 in the reader settings window.
    if (settings && m_readerSettingsKeys)
        m_readerSettingsKeys(*settings);
}

void MDIForm1::buildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction *exit = file->addAction(QStringLiteral("E&xit"));
    exit->setObjectName(QStringLiteral("mnuExit"));
    // Exit calls close, so it passes through closeEvent and does the same unloading as the title
    // bar's close button.
    connect(exit, &QAction::triggered, this, &QWidget::close);

    m_portMenu = menuBar()->addMenu(QStringLiteral("&Port"));
    m_portMenu->setObjectName(QStringLiteral("mnuPortS"));
    m_usbItem = m_portMenu->addAction(QStringLiteral("USB..."));
    m_usbItem->setObjectName(QStringLiteral("mnuUsbSarn"));
    // Stays disabled until setUsbMenuEnabled switches it on.
    m_usbItem->setEnabled(false);

    QMenu *extras = menuBar()->addMenu(QStringLiteral("E&xtras"));
    m_reloadItem = extras->addAction(QStringLiteral("Reload IniSettings"));
    m_reloadItem->setObjectName(QStringLiteral("mnuReloadIniSettings"));
    m_editIniItem = extras->addAction(QStringLiteral("Edit Inifile"));
    m_editIniItem->setObjectName(QStringLiteral("mnuEditIniFile"));
    // Both ini file items are connected before a start sequence is known, so they look for it when
    // clicked and do nothing without one.
    connect(m_reloadItem, &QAction::triggered, this, [this] {
        if (m_sequence)
            m_sequence->reloadIniSettings();
    });
    connect(m_editIniItem, &QAction::triggered, this, [this] {
        if (m_sequence)
            m_sequence->editIniFile();
    });
}

void MDIForm1::buildBusDevicesWindows()
{
    // Created first because the services below carry a plain pointer to it. Its routing handler is
    // still empty here and is set once m_userCommands exists.
    m_quickSearchHost = std::make_unique<MainQuickSearchHost>(m_app, this);
    BusDevicesWindows::Services s;
    s.ini = &m_app.iniFile;
    s.host = &m_app.connectionServices;
    s.broadcaster = &m_app.broadcaster;
    s.windows = &m_app.windows;
    s.presenter = m_app.presenter;
    s.cancel = &m_app.cancel;
    s.mainWindow = this;
    s.mainHost = m_quickSearchHost.get();
    s.connectionOpen = [this] { return m_app.connection.state.connectionOpen; };
    s.highBaudrates = [this] { return m_app.settings.busLink.highBaudrates; };
    s.openBusSettings = [this] {
        // The dialog belongs to the polling window if there is one, so it opens over that window;
        // otherwise the main window is the owner.
        QWidget *owner = m_busDevicesWindows ? m_busDevicesWindows->pollingWindow() : nullptr;
        frmKelvoSettings dialog(m_app.connection, m_app.iniFile,
                                m_app.settings.busLink.highBaudrates, owner ? owner : this);
        dialog.exec();
        // Runs after OK and Cancel alike, so the destination label is brought up to date in both
        // cases.
        m_app.connection.showDst();
    };
    m_busDevicesWindows = std::make_unique<BusDevicesWindows>(m_app.busDevices, s);
}

void MDIForm1::buildStatusBar()
{
    m_lblPort = new QLabel(this);
    m_lblPort->setObjectName(QStringLiteral("lblPort"));
    m_lblPort->setMinimumWidth(80);
    m_lblPort->setFrameShape(QFrame::Panel);
    m_lblPort->setFrameShadow(QFrame::Sunken);
    // A QLabel has no signal for clicks, so the labels that react to the mouse send their events
    // through eventFilter.
    m_lblPort->installEventFilter(this);
    statusBar()->addWidget(m_lblPort);
    m_imgPortClosed = new QLabel(this);
    m_imgPortClosed->setObjectName(QStringLiteral("imgPortClosed"));
    m_imgPortClosed->setPixmap(
        standardicons::icon(style(), QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    m_imgPortClosed->setToolTip(QStringLiteral("connection closed by remote computer"));
    m_imgPortClosed->setVisible(false);
    m_imgPortClosed->installEventFilter(this);
    statusBar()->addWidget(m_imgPortClosed);

    m_imgVolume = new QLabel(this);
    m_imgVolume->setObjectName(QStringLiteral("imgVolume"));
    m_imgVolume->setPixmap(standardicons::icon(style(), QStyle::SP_MediaVolume).pixmap(16, 16));
    m_imgVolume->setVisible(false);
    // Permanent widgets sit at the right end of a Qt status bar and are not covered by temporary
    // messages, unlike those added with addWidget.
    statusBar()->addPermanentWidget(m_imgVolume);

    m_lblVersion = new QLabel(this);
    m_lblVersion->setObjectName(QStringLiteral("lblVersion"));
    m_lblVersion->setFrameShape(QFrame::Panel);
    m_lblVersion->setFrameShadow(QFrame::Sunken);
    // The stretch factors share out the spare width: the version label gets one part and the
    // status label below gets two.
    statusBar()->addWidget(m_lblVersion, 1);

    m_lblDst = new QLabel(this);
    m_lblDst->setObjectName(QStringLiteral("lblDst"));
    m_lblDst->setFrameShape(QFrame::Panel);
    m_lblDst->setFrameShadow(QFrame::Sunken);
    m_lblDst->installEventFilter(this);
    statusBar()->addWidget(m_lblDst);

    m_lblStatus = new QLabel(this);
    m_lblStatus->setObjectName(QStringLiteral("lblStatus"));
    m_lblStatus->setTextFormat(Qt::RichText);
    statusBar()->addWidget(m_lblStatus, 2);

    m_lblUhr = new QLabel(this);
    m_lblUhr->setObjectName(QStringLiteral("lblUhr"));
    m_lblUhr->setMinimumWidth(60);
    m_lblUhr->setFrameShape(QFrame::Panel);
    m_lblUhr->setFrameShadow(QFrame::Sunken);
    statusBar()->addPermanentWidget(m_lblUhr);
}

// Connects the status bar and reply view to the connection objects of m_app. The same
// MDIForm1StatusBar serves the connection services, the reply clock and the command sender, so the
// destructor has to withdraw it in three places.
void MDIForm1::wireConnection()
{
    m_portMenuBinder = new PortMenu(m_app, m_portMenu, m_usbItem, this);
    m_statusBarView = std::make_unique<MDIForm1StatusBar>(m_lblUhr, m_lblStatus);
    m_app.connectionServices.setStatusBar(m_statusBarView.get());
    MDIForm1ReplyView::Parts reply;
    reply.window = this;
    reply.lblVersion = m_lblVersion;
    reply.windows = &m_app.windows;
    reply.cancel = &m_app.cancel;
    reply.presenter = m_app.presenter;
    reply.cursor = &m_app.connectionServices;
    reply.clock = m_app.clock;
    reply.configurationProgramRunning = [this] {
        // The check is needed because m_userCommands does not exist yet when the reply view is
        // built, and it is reset early in the destructor.
        return m_userCommands && m_userCommands->stelvaneHoldsTheKeyboard();
    };
    m_replyView = std::make_unique<MDIForm1ReplyView>(std::move(reply));
    m_app.replyClock.setLabel(m_statusBarView.get());
    m_app.commandSender.setServices(
        {&m_app.connectionServices, m_statusBarView.get(), &m_app.asciiPort});

    MainConnection &connection = m_app.connection;
    connect(&connection, &MainConnection::portShown, this, &MDIForm1::showPortLabel);
    // The remote side closed the connection: the image tells, with the alert.
    connect(&connection, &MainConnection::closedByRemote, this, [this] {
        showPortLabel();
        m_replyView->playSystemSound(QStringLiteral("SystemExclamation"));
    });
    connect(&connection, &MainConnection::dstShown, this, &MDIForm1::showDstLabel);
    connect(this, &MDIForm1::portLabelDoubleClicked, &connection, &MainConnection::toggleComPort);
    // Signals sent before the connections above were made are not repeated, so both labels are
    // filled once from the present state.
    showPortLabel();
    showDstLabel();
}

void MDIForm1::wireViews()
{
    // Bus mode is passed as a function so that the view windows can ask for the current mode; it
    // may change with the connection.
    m_viewWindows = new ViewWindows(
        m_app.views, m_mdiArea, &m_app.iniFile, [this] { return m_app.connection.state.busMode; },
        this);
    m_viewWindows->setPlacementStore(&m_app.windows);
    connect(m_viewWindows, &ViewWindows::monitorHideRequested, this, [this] {
        // The command toggles, so it must run only while the monitor is on. With the setting
        // already off, it would bring the window back instead of hiding it.
        if (m_app.settings.showMonitor)
            m_commands->toggleMonitorWindow();
    });

    m_statusLineLabel = std::make_unique<StatusLineLabel>(m_lblStatus);
    // Works on a copy of the present services and puts it back, so entries set elsewhere are kept.
    StatusLine::Services status = m_app.views.statusLine.services();
    status.view = m_statusLineLabel.get();
    status.showBox = [this](const QString &text, int icon) {
        frmErrorBox::Anzeigen(text, qint16(icon), this);
    };
    // No error box while the bus window scans the addresses; the busy
    // dialog goes before a box shows.
    status.detectionRunning = [this] { return m_app.busDevices.pollingRunActive(); };
    status.closeBusyDialog = [this] { m_replyView->hideBusyInfo(); };
    m_app.views.statusLine.setServices(status);
    m_statusBarView->setStatusLine(&m_app.views.statusLine);

    connect(&m_app.views.sounds, &SoundEvents::iconChanged, this, &MDIForm1::showSoundIcon);
    m_imgVolume->setToolTip(QStringLiteral("click to toggle sound [CTRL+SHIFT+S]"));
    m_imgVolume->installEventFilter(this);
    // In a scroll area such as QMdiArea the mouse events go to the viewport, so a filter on the
    // area itself would not see the clicks on the background.
    m_mdiArea->viewport()->installEventFilter(this);
}

void MDIForm1::registerPopUpCommands()
{
    // The data window and the big counter share the context popup; its
    // items act on the window that asked for it.
    connect(m_viewWindows, &ViewWindows::dataPopUpRequested, this,
            [this](const QPoint &at) { m_commands->showPopUp(PopupModel::ContextDataWindow, at); });
    connect(m_viewWindows, &ViewWindows::bigCounterPopUpRequested, this,
            [this](const QPoint &at) { m_commands->showPopUp(PopupModel::ContextBigCounter, at); });
    // Returns the data window only while the popup was opened for it, otherwise null. Its
    // counterpart for the big counter works the same way, and as popUpContext holds one value, at
    // most one of the two gives a window.
    auto forData = [this] {
        return m_app.popUpContext == PopupModel::ContextDataWindow ? m_viewWindows->data()
                                                                   : nullptr;
    };
    auto forBigCounter = [this] {
        return m_app.popUpContext == PopupModel::ContextBigCounter ? m_viewWindows->bigCounter()
                                                                   : nullptr;
    };
    CommandTable &table = m_commands->commands;
    table.add(QStringLiteral("mnuPopClear"), [this, forData] {
        if (forData())
            m_app.views.data.clearWindow();
    });
    table.add(QStringLiteral("mnuPopCopy"), [forData] {
        if (frmData *data = forData())
            data->copyToClipBoard();
    });
    // The one font item serves both windows; the context decides whose font dialog opens. If
    // neither helper gives a window, nothing happens.
    table.add(QStringLiteral("mnuPopFont"), [forData, forBigCounter] {
        if (frmData *data = forData())
            data->fontDialog();
        else if (frmBigCounter *counter = forBigCounter())
            counter->fontDialog();
    });
    table.add(QStringLiteral("mnuShowTotalReads"), [forBigCounter] {
        if (frmBigCounter *counter = forBigCounter())
            counter->mnuShowNumReadsClick();
    });
}

// The two flags are independent: soundOn picks the normal or the muted picture, visible decides
// whether it is seen at all.
void MDIForm1::showSoundIcon(bool visible, bool soundOn)
{
    m_imgVolume->setPixmap(
        standardicons::icon(style(), soundOn ? QStyle::SP_MediaVolume : QStyle::SP_MediaVolumeMuted)
            .pixmap(16, 16));
    m_imgVolume->setVisible(visible);
}

void MDIForm1::showSoundDialog()
{
    frmConfigSound dialog(m_app.iniFile, m_app.views.sounds, this);
    dialog.exec();
}

void MDIForm1::showPortLabel()
{
    const MainConnection::PortLabel &label = m_app.connection.portLabel();
    m_lblPort->setText(label.text);
    m_lblPort->setToolTip(label.toolTip);
    m_imgPortClosed->setVisible(m_app.connection.portClosedImageVisible());
}

void MDIForm1::showDstLabel()
{
    const MainConnection::DstLabel &label = m_app.connection.dstLabel();
    m_lblDst->setText(label.text);
    m_lblDst->setToolTip(label.toolTip);
    // An empty destination hides the label, so no empty frame is left in the status bar.
    m_lblDst->setVisible(!label.text.isEmpty());
}

// Handles the mouse for the widgets that had this filter installed. The clicks on the labels and
// the sound icon are acted on and then passed to the base class. The two right-button branches
// return true, which keeps the event from the widget itself.
bool MDIForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lblPort && event->type() == QEvent::MouseButtonDblClick)
        emit portLabelDoubleClicked();
    if (watched == m_imgPortClosed && event->type() == QEvent::MouseButtonRelease)
        m_app.connection.hidePortClosedImage();
    // The bus settings dialog, in bus mode only.
    if (watched == m_lblDst && event->type() == QEvent::MouseButtonDblClick &&
        m_app.connection.state.busMode)
        m_portMenuBinder->showBusSettings();
    if (watched == m_imgVolume && event->type() == QEvent::MouseButtonRelease)
        m_app.views.sounds.toggleSound();
    if (watched == m_statusPanel && event->type() == QEvent::MouseButtonPress) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::RightButton) {
            m_commands->showViewPopUp(me->globalPosition().toPoint());
            return true;
        }
    }
    // Shift, Ctrl and the right button over the background: sound dialog.
    if (watched == m_mdiArea->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        // Other modifiers are masked out before the comparison. Ctrl+Shift+Alt therefore opens the
        // dialog as well, while Shift alone leaves a value that differs from the required pair and
        // does not.
        const auto mods = me->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
        if (me->button() == Qt::RightButton && mods == (Qt::ShiftModifier | Qt::ControlModifier)) {
            showSoundDialog();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MDIForm1::logData(const QString &text, bool standardLine)
{
    m_app.autoLog.logData(text, standardLine);
}

// Keeps at most one control window. An open one is just brought to the front; a missing or closed
// one is built anew with fresh services.
void MDIForm1::showTagCapture()
{
    // A closed control window goes (its close deletes it later); opening
    // builds it anew with its load steps.
    if (m_tagCapture && m_tagCapture->isUnloaded())
        delete m_tagCapture.data();
    // m_tagCapture turns null by itself when its window is deleted, so this test also covers the
    // window that was removed just above.
    if (!m_tagCapture) {
        frmPutTagsIntoAbox::Services s;
        s.dataWindowSerials = [this] {
            return m_app.serialNumberLists.lbSerienNummernInDataWindow;
        };
        // Any answer but Yes counts as a refusal, so closing the box some other way does not
        // reload.
        s.askReload = [this](const QString &question) {
            return m_app.presenter(question, programTitle(), MsgBox::YesNo | MsgBox::Question) ==
                   MsgBox::Yes;
        };
        s.showMessage = [this](const QString &text) {
            m_app.presenter(text, programTitle(), MsgBox::Exclamation);
        };
        s.showInfo = [this](const QString &text) {
            m_app.presenter(text, programTitle(), MsgBox::Information);
        };
        s.versionText = m_app.fileVersionText;
        s.windows = &m_app.windows;
        // The control window and its boxes pass every key-down to the
        // program-wide shortcuts.
        s.handleShortcutKey = [this](int &key, int modifiers) {
            // A key that the filter does not know gives 0 and is left alone. Otherwise the
            // shortcut handler may set code to 0 to mark the key as used, and key is then cleared
            // too, so the caller can see that it has been dealt with.
            qint16 code = MainKeyFilter::keyCode(key);
            if (code == 0)
                return;
            m_commands->keys().handleShortcutKey(
                code, MainKeyFilter::shiftState(Qt::KeyboardModifiers(modifiers)));
            if (code == 0)
                key = 0;
        };
        m_tagCapture = new frmPutTagsIntoAbox(m_app.tagBoxes, m_app.iniFile, &m_app.broadcaster,
                                              std::move(s), this);
        // Qt carries out this deletion after close has returned. In between the window still
        // exists but is unloaded, which is why the code above tests isUnloaded.
        m_tagCapture->setAttribute(Qt::WA_DeleteOnClose);
    }
    Windows::bringToFront(m_tagCapture);
}

void MDIForm1::setWindowCaption(const QString &caption)
{
    setWindowTitle(caption);
}

void MDIForm1::showSplash()
{
    // Built on the first call and reused later, since closeSplash hides the splash without
    // deleting it.
    if (!m_splash) {
        m_splash = new QFrame(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint);
        m_splash->setFrameShape(QFrame::Box);
        m_splash->setObjectName(QStringLiteral("splash"));
        auto *layout = new QVBoxLayout(m_splash);
        auto *name = new QLabel(programTitle(), m_splash);
        QFont big = name->font();
        big.setPointSize(big.pointSize() * 3);
        big.setBold(true);
        name->setFont(big);
        name->setAlignment(Qt::AlignCenter);
        auto *versionText = new QLabel(
            QStringLiteral("Version ") + version(m_app.fileVersionText).versionString(), m_splash);
        versionText->setAlignment(Qt::AlignCenter);
        layout->addWidget(name);
        layout->addWidget(versionText);
        m_splash->setAutoFillBackground(true);
        m_splash->resize(360, 180);
    }
    // Half the splash's size is taken from the middle of the usable screen area. With 1920 by 1080
    // usable pixels from the origin, the centre is 959,539; less 179,89 for a splash of 360 by
    // 180, its corner lands at 780,450.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        m_splash->move(screen->availableGeometry().center() - m_splash->rect().center());
    // Stays set while the splash is up; closeSplash clears it again.
    m_app.aboutBoxLoaded = true;
    m_splash->show();
}

void MDIForm1::startSplashTimer()
{
    if (m_splash)
        m_splashTimer->start();
}

void MDIForm1::closeSplash()
{
    // The splash can also be closed early by closeEvent, so a timer still running is stopped and
    // does not fire afterwards.
    m_splashTimer->stop();
    if (m_splash)
        m_splash->hide();
    m_app.aboutBoxLoaded = false;
}

void MDIForm1::setUsbMenuEnabled(bool enabled)
{
    m_usbItem->setEnabled(enabled);
}

void MDIForm1::restorePlacement()
{
    m_app.windows.restoreWindowPosition(this, QString::fromLatin1(windowkeys::MDIForm1), false,
                                        true);
}

// Saves the main window's position and then has the view windows save theirs, so m_viewWindows
// must still exist when this is called.
void MDIForm1::savePlacement()
{
    m_app.windows.saveWindowPosition(this, QString::fromLatin1(windowkeys::MDIForm1));
    m_viewWindows->savePlacements();
}

void MDIForm1::showMainWindow()
{
    // The splash stays in front until its timer closes it; the window paints
    // while the start waits for it. Without the splash nothing needs the
    // window painted before the start's connection has sent its first
    // command.
    const bool splashShown = m_splash && m_splash->isVisible();
    if (!splashShown)
        m_firstPaint.hold();
    show();
    // show can bring the main window to the front, so the splash is raised again after it.
    if (splashShown)
        m_splash->raise();
}

void MDIForm1::setSoundIconVisible(bool visible)
{
    // Comes before setVisible so that the value passed in has the last word, even if the icon is
    // changed through showSoundIcon on the way.
    m_app.views.sounds.initIcon();
    m_imgVolume->setVisible(visible);
}

void MDIForm1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Tells the commands once the base class has handled the new size.
    m_commands->resized();
}

void MDIForm1::closeEvent(QCloseEvent *event)
{
    // Whatever the reason for closing: nothing is asked, every wait ends.
    if (!m_unloaded) {
        // Set before any work starts, because ending the sequence and closing windows can lead to
        // another close event. That one finds the flag set and is simply accepted.
        m_unloaded = true;
        closeSplash();
        if (m_sequence)
            m_sequence->queryUnload();
        // Without the start sequence (its step unloads them) the windows
        // still go; after it this finds nothing open.
        unloadToolWindows();
    }
    event->accept();
}

void MDIForm1::unloadToolWindows()
{
    // Windows known by name go first, through their own unload functions. What the loop below
    // finds is what the registry did not cover or could not close.
    m_app.windowRegistry.unloadAll();
    // Whatever else is shown, made by any part of the program: closed as the
    // operator's close box closes it. A window that refuses (it hides
    // instead, or holds the operator) is hidden, so no window keeps the
    // program running.
    QList<QPointer<QWidget>> open;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible())
            open << w;
    for (const QPointer<QWidget> &w : open) {
        if (!w || !w->isVisible())
            continue;
        w->close();
        // Tested again because close may have destroyed the window. One that still exists and is
        // visible has refused, and gets hidden instead.
        if (w && w->isVisible())
            w->hide();
    }
}
