#include "MainCommands.h"

#include "LogFileCommands.h"
#include "TagDialogKeys.h"

#include "KeyState.h"
#include "MainKeyFilter.h"
#include "MainMenuBar.h"
#include "MainToolbar.h"
#include "MenuCommandRules.h"
#include "ReaderStatusLine.h"
#include "TavroApp.h"
#include "WindowKeys.h"
#include "frmAbout.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>

namespace {

const QString kOptions = QStringLiteral("Options");

// A monotonic clock for the Esc counter.
qint64 monotonicMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// Toolbar buttons whose action is a menu item's.
struct ButtonItem
{
    const char *key;
    const char *item;
};
constexpr ButtonItem kButtonItems[] = {
    {"lockblock", "mnuLockBlock"},
    {"read", "mnuread"},
    {"write", "mnuWrite"},
    {"readEPC", "mnuEpcRead"},
    {"writeEPC", "mnuEpcWrite"},
    {"noisemon", "mnuNoiseMonitor"},
    {"stelvane", "mnuReaderStartStelvane"},
    {"kelvo", "mnuShowPolling"},
    {"quickdetect", "mnuQuickDeviceDetect"},
};

// The objects the right clicks on the status bar open popups from.
class StatusBarClicks : public QObject
{
public:
    explicit StatusBarClicks(QObject *parent)
        : QObject(parent)
    {}
    std::function<bool(QObject *, QMouseEvent *)> onRightClick;
    std::function<bool(QObject *)> onDoubleClick;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::RightButton && onRightClick)
                return onRightClick(watched, mouse);
        }
        if (event->type() == QEvent::MouseButtonDblClick && onDoubleClick)
            return onDoubleClick(watched);
        return false;
    }
};

bool exactlyShiftCtrl(Qt::KeyboardModifiers m)
{
    return (m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) ==
           (Qt::ShiftModifier | Qt::ControlModifier);
}

bool noModifiers(Qt::KeyboardModifiers m)
{
    return !(m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

// Runs `then` once, queued behind the window's next showing (so the window is
// mapped first); goes with the window when it never shows.
class AfterShown : public QObject
{
public:
    AfterShown(QWidget *window, std::function<void()> then)
        : QObject(window)
        , m_then(std::move(then))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Show) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    const std::function<void()> then = std::move(m_then);
                    deleteLater();
                    then();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> m_then;
};

} // namespace

MainCommands::MainCommands(TavroApp &app, QMainWindow &window, QMdiArea &mdiArea)
    : QObject(&window)
    , m_app(app)
    , m_window(window)
    , m_mdiArea(mdiArea)
    , m_model(this)
    , m_clockMs(monotonicMs)
    , m_keys(*this, [this] { return m_clockMs(); })
    , m_layout(*this, m_resizeTimer, app.loadComplete)
    , m_menus(std::make_unique<MainMenuBar>(window, commands))
    , m_toolbar(new MainToolbar(window, commands))
{
    commands.setTrace([this](const QString &line) { m_app.debugOutput.debugPrint(line); });
    m_layout.setInterval(ResizeDebounce::DefaultIntervalMs);
    registerCommands();
    m_keyFilter = std::make_unique<MainKeyFilter>(window, m_keys);
    m_toolbar->onRightClick = [this](const QPoint &pos) { onToolbarRightClick(pos); };
    if (QMenu *view = m_menus->menu(QStringLiteral("mnuView")))
        connect(view, &QMenu::aboutToShow, this, &MainCommands::onViewMenuOpening);
    if (QMenu *sf = m_menus->menu(QStringLiteral("mnuSpecialFunctions")))
        connect(sf, &QMenu::aboutToShow, this, [this] {
            if (QAction *a = m_menus->action(QStringLiteral("mnuClearSerialNumbersList")))
                a->setEnabled(!m_app.serialNumberLists.lbSerialNumbers.isEmpty());
        });
    // The display options are ticked by their settings whenever they show.
    if (QMenu *options = m_menus->menu(QStringLiteral("mnuOptions")))
        connect(options, &QMenu::aboutToShow, this, [this] { tickOptionItems(); });
    if (QMenu *ver = m_menus->menu(QStringLiteral("mnuPopUpVersionLabel")))
        connect(ver, &QMenu::aboutToShow, this, [this] {
            m_menus->action(QStringLiteral("mnuCopyCompleteSerialNumber"))
                ->setText(QStringLiteral("Copy serial # ") +
                          m_app.readerState.identity.serialNumberDec);
        });

    // The status bar's right clicks and the version label's double click.
    auto *clicks = new StatusBarClicks(this);
    clicks->onRightClick = [this](QObject *watched, QMouseEvent *mouse) {
        const QString name = watched->objectName();
        const Qt::KeyboardModifiers mods = mouse->modifiers();
        const QPoint at = mouse->globalPosition().toPoint();
        auto tick = [this](const char *item, bool on) {
            if (QAction *a = m_menus->action(QLatin1String(item)))
                a->setChecked(on);
        };
        auto popup = [this, at](const char *menu) {
            if (QMenu *m = m_menus->menu(QLatin1String(menu)))
                m->popup(at);
        };
        const MainSettings &s = m_app.settings;
        if (name == QStringLiteral("lblStatus") && exactlyShiftCtrl(mods)) {
            tick("mnuShowStatusInMonitor", s.showStatusInMonitor);
            tick("mnuShowErrorBox", s.showErrorBox);
            tick("mnuShowSuccessBox", s.showSuccessBox);
            popup("mnuStatusPopUp");
        } else if (name == QStringLiteral("lblUhr") && exactlyShiftCtrl(mods)) {
            tick("mnuShowTimeInMonitor", s.showTimeInMonitor);
            tick("mnuShowMonitorTooltip", s.monitorShowTooltip);
            popup("mnuStopUhrPopUp");
        } else if (name == QStringLiteral("lblVersion") && exactlyShiftCtrl(mods)) {
            tick("mnuShowSerialNumberInVersion", s.showSerialNumberInVersion);
            tick("mnuShowVersionTip", s.showVersionTip);
            popup("mnuVersionPopUp");
        } else if (name == QStringLiteral("lblVersion") && noModifiers(mods)) {
            if (!static_cast<QLabel *>(watched)->text().isEmpty())
                popup("mnuPopUpVersionLabel");
        } else if (name == QStringLiteral("lblDst")) {
            if (PopupModel::destinationLabelOpensPopup(m_app.connection.state.busMode,
                                                       m_app.connection.dstMenu().entries().size()))
                showDstPopUp(at);
        } else if (name == QStringLiteral("lblPort") && noModifiers(mods)) {
            popup("mnuPortS");
        } else if (watched == m_window.statusBar() && exactlyShiftCtrl(mods)) {
            popup("mnuSpeicialPopUp");
        } else {
            return false;
        }
        return true;
    };
    clicks->onDoubleClick = [this](QObject *watched) {
        if (watched->objectName() != QStringLiteral("lblVersion"))
            return false;
        // Bus mode: the set-address dialog; ASCII mode: the reader options.
        commands.run(m_app.connection.state.busMode ? QStringLiteral("openSetAddress")
                                                    : QStringLiteral("frmReaderOptions"));
        return false;
    };
    for (const char *name : {"lblStatus", "lblUhr", "lblVersion", "lblDst", "lblPort"})
        if (QWidget *w = window.findChild<QWidget *>(QLatin1String(name)))
            w->installEventFilter(clicks);
    window.statusBar()->installEventFilter(clicks);

    connect(&m_timerNoise, &QTimer::timeout, this, [this] {
        const ReaderIdentity &id = m_app.readerState.identity;
        if (MenuCommandRules::noiseTimerAsksStatus(id.deviceType, id.firmwareVersion))
            m_app.readerCommands.requestReaderStatus();
    });

    refreshAvailability();
}

MainCommands::~MainCommands() = default;

// ---- Rules ---------------------------------------------------------------

void MainCommands::readInputs()
{
    UiInputs &in = m_model.inputs;
    in.busMode = m_app.connection.state.busMode;
    in.open = m_app.connection.state.connectionOpen;
    const ReaderIdentity &id = m_app.readerState.identity;
    in.deviceType = id.deviceType;
    in.deviceSubType = id.deviceSubType;
    in.firmwareVersion = id.firmwareVersion;
    in.stelvaneAvailable = m_app.stelvaneAvailable;
    in.fftAllowed = m_app.startFlags.fftAllowed;
    in.bEnableDowserWindow = m_app.startFlags.bEnableDowserWindow;
    in.useComportNames = m_app.startFlags.useComportNames;
    m_model.toolbar.showToolbar = m_app.settings.showToolbar;
    m_model.toolbar.showLargeIcons = m_app.settings.showLargeIcons;
}

void MainCommands::initMenus()
{
    readInputs();
    m_model.inputs.showToolbarLogo =
        m_app.iniFile.GetNumber(kOptions, QStringLiteral("ShowToolbarLogo"), 1) != 0;
    m_model.initMenus();
    m_menus->apply(m_model);
    m_toolbar->apply(m_model);
}

void MainCommands::loadToolbarSettings()
{
    m_model.toolbar.loadToolbarSettings(m_app.iniFile);
}

void MainCommands::applyToolbar()
{
    readInputs();
    m_model.applyToolbar();
}

void MainCommands::updateUiState()
{
    readInputs();
    m_model.updateUiState();
    m_menus->apply(m_model);
    m_toolbar->apply(m_model);
}

void MainCommands::applyMenuVisibility()
{
    readInputs();
    m_model.applyMenuVisibility();
    m_menus->apply(m_model);
}

void MainCommands::holdAvailability()
{
    ++m_availabilityHolds;
}

void MainCommands::releaseAvailability()
{
    if (m_availabilityHolds > 0 && --m_availabilityHolds == 0 && m_availabilityDue)
        refreshAvailability();
}

void MainCommands::refreshAvailability()
{
    if (m_availabilityHolds > 0) {
        m_availabilityDue = true;
        return;
    }
    m_availabilityDue = false;
    // Toolbar buttons that run a menu item exist when the item's command does.
    for (const ButtonItem &b : kButtonItems) {
        const QString item = QLatin1String(b.item);
        if (commands.available(item))
            commands.add(QLatin1String(b.key), [this, item] { commands.run(item); });
        else
            commands.remove(QLatin1String(b.key));
    }
    m_menus->refreshAvailability();
    m_toolbar->refreshAvailability();
}

void MainCommands::toolbarApplied()
{
    m_menus->apply(m_model);
    m_toolbar->apply(m_model);
    layoutMainWindow();
}

void MainCommands::layoutMainWindow()
{
    m_layout.resized();
}

void MainCommands::clearReaderStatus()
{
    m_app.readerStatusPanel.clearReaderStatus();
}

void MainCommands::setConcentratorFirmware(qint32 firmwareVersion)
{
    m_app.hob.setFirmwareVersion(firmwareVersion);
}

// ---- Layout --------------------------------------------------------------

void MainCommands::arrangeWindows()
{
    const QList<QMdiSubWindow *> all = m_mdiArea.subWindowList();
    auto byName = [&all](const char *name) -> QMdiSubWindow * {
        for (QMdiSubWindow *w : all)
            if (w->widget() && w->widget()->objectName() == QLatin1String(name))
                return w;
        return nullptr;
    };
    auto front = [](QMdiSubWindow *w) {
        if (w && w->isVisible()) {
            w->showNormal();
            w->raise();
        }
    };
    if (m_app.settings.showMonitor)
        front(byName("frmMonitor"));
    if (m_app.settings.showReaderStatusWindow)
        front(byName("frmReaderStatus"));
    front(byName("frmData"));
    // Tiled horizontally: each child the frame's full width, stacked from
    // top to bottom.
    QList<QMdiSubWindow *> shown;
    for (QMdiSubWindow *w : m_mdiArea.subWindowList(QMdiArea::StackingOrder))
        if (w->isVisible() && !w->isMinimized())
            shown.prepend(w);
    if (shown.isEmpty())
        return;
    const QRect area = m_mdiArea.viewport()->rect();
    const int h = area.height() / int(shown.size());
    for (int i = 0; i < shown.size(); ++i)
        shown[i]->setGeometry(0, i * h, area.width(),
                              i + 1 == shown.size() ? area.height() - i * h : h);
}

void MainCommands::savePlacement()
{
    m_app.windows.saveWindowPosition(&m_window, QString::fromLatin1(windowkeys::MDIForm1));
}

void MainCommands::layoutToolbarLogo(bool recomputeHeight)
{
    QWidget *logo = m_toolbar->logo();
    if (recomputeHeight || m_logoHeight == 0)
        m_logoHeight = logo->height() - m_toolbar->height() / 20;
    if (m_logoHeight > 0)
        logo->setMinimumHeight(qMin(m_logoHeight, m_toolbar->iconSize().height()));
}

// ---- Tool windows ----------------------------------------------------------

void MainCommands::setToolWindows(ToolWindowHost *host)
{
    m_toolWindows = host;
    registerToolWindowCommands();
    refreshAvailability();
}

void MainCommands::showToolWindows()
{
    if (!m_toolWindows)
        return;
    applyMonitorWindow();
    applyReaderStatusWindow();
    if (!m_app.settings.showPollingWindow)
        return;
    // The bus window, owned by the main window, shows after it (the main
    // window shows at the end of the start): the window manager keeps a
    // window above its owner only when it already manages the owner as it
    // takes the window, and the window is centred over the main window.
    if (m_window.isVisible()) {
        applyPollingWindow();
        return;
    }
    new AfterShown(&m_window, [this] {
        if (m_app.settings.showPollingWindow)
            applyPollingWindow();
    });
}

void MainCommands::applyMonitorWindow()
{
    if (QAction *a = m_menus->action(QStringLiteral("mnuMonitor")))
        a->setChecked(m_app.settings.showMonitor);
    if (m_toolWindows && m_toolWindows->provides(ToolWindowHost::Window::Monitor))
        m_toolWindows->setWindowShown(ToolWindowHost::Window::Monitor, m_app.settings.showMonitor);
}

void MainCommands::applyReaderStatusWindow()
{
    if (QAction *a = m_menus->action(QStringLiteral("mnuReaderStatusWindow")))
        a->setChecked(m_app.settings.showReaderStatusWindow);
    if (m_toolWindows && m_toolWindows->provides(ToolWindowHost::Window::ReaderStatus))
        m_toolWindows->setWindowShown(ToolWindowHost::Window::ReaderStatus,
                                      m_app.settings.showReaderStatusWindow);
}

void MainCommands::readerStatusWindowOptionOff()
{
    m_app.settings.showReaderStatusWindow = false;
}

void MainCommands::closeReaderStatusWindowWhenOff()
{
    if (!m_app.settings.showReaderStatusWindow)
        m_app.windowRegistry.unload(QStringLiteral("frmReaderStatus"));
}

void MainCommands::applyPollingWindow()
{
    if (m_toolWindows && m_toolWindows->provides(ToolWindowHost::Window::Polling))
        m_toolWindows->setWindowShown(ToolWindowHost::Window::Polling,
                                      m_app.connection.state.busMode);
}

void MainCommands::toggleMonitorWindow()
{
    m_app.settings.showMonitor = !m_app.settings.showMonitor;
    m_app.applySettings();
    applyMonitorWindow();
    writeOption("Options", "ShowMonitor", m_app.settings.showMonitor);
    arrangeWindows();
}

void MainCommands::toggleReaderStatusWindow()
{
    m_app.settings.showReaderStatusWindow = !m_app.settings.showReaderStatusWindow;
    m_app.applySettings();
    applyReaderStatusWindow();
    if (m_app.settings.showReaderStatusWindow)
        m_app.readerCommands.requestReaderStatus();
    writeOption("Options", "ShowReaderStatusWindow", m_app.settings.showReaderStatusWindow);
    arrangeWindows();
}

void MainCommands::bigCounterWindowShowOrHide()
{
    QAction *item = m_menus->action(QStringLiteral("mnuBigCounter"));
    const bool on = item ? item->isChecked() : !m_app.settings.bigCounter;
    m_app.settings.bigCounter = on;
    writeOption("DataWindow", "BigCounter", on);
    if (m_toolWindows)
        m_toolWindows->setWindowShown(ToolWindowHost::Window::BigCounter, on);
    arrangeWindows();
}

void MainCommands::registerToolWindowCommands()
{
    using W = ToolWindowHost::Window;
    auto provided = [this](W w) { return m_toolWindows && m_toolWindows->provides(w); };
    auto addIf = [this](bool on, const QString &name, CommandTable::Command command) {
        if (on)
            commands.add(name, std::move(command));
        else
            commands.remove(name);
    };
    addIf(provided(W::Monitor), QStringLiteral("mnuMonitor"), [this] { toggleMonitorWindow(); });
    addIf(provided(W::Monitor), QStringLiteral("mnuHideMonitor"),
          [this] { toggleMonitorWindow(); });
    addIf(provided(W::ReaderStatus), QStringLiteral("mnuReaderStatusWindow"),
          [this] { toggleReaderStatusWindow(); });
    addIf(provided(W::ReaderStatus), QStringLiteral("mnuHideDiagnosticsWindow"),
          [this] { toggleReaderStatusWindow(); });
    addIf(provided(W::BigCounter), QStringLiteral("mnuBigCounter"),
          [this] { bigCounterWindowShowOrHide(); });
    addIf(provided(W::BigCounter), QStringLiteral("mnuHideBigCounterWindow"), [this] {
        // Not checkable in the popup: the View item's tick, which is set
        // only when the View menu opens, takes the inverted option.
        if (QAction *a = m_menus->action(QStringLiteral("mnuBigCounter")))
            a->setChecked(!m_app.settings.bigCounter);
        bigCounterWindowShowOrHide();
    });
    addIf(provided(W::Polling), QStringLiteral("mnuShowPolling"), [this] { applyPollingWindow(); });
    addIf(provided(W::NoiseMonitor), QStringLiteral("mnuNoiseMonitor"), [this] {
        const bool open = m_toolWindows->windowOpen(ToolWindowHost::Window::NoiseMonitor);
        m_toolWindows->setWindowShown(ToolWindowHost::Window::NoiseMonitor, !open);
        if (QAction *b = m_toolbar->button(QStringLiteral("noisemon")))
            b->setChecked(!open);
    });
}

// ---- Commands --------------------------------------------------------------

void MainCommands::writeOption(const char *section, const char *key, bool value)
{
    ToolbarModel::writeBool(m_app.iniFile, QLatin1String(section), QLatin1String(key), value);
}

void MainCommands::registerCommands()
{
    ReaderCommands &rc = m_app.readerCommands;
    auto add = [this](const char *name, CommandTable::Command c) {
        commands.add(QLatin1String(name), std::move(c));
    };
    auto txPollKelvo = [this] { m_app.commandSender.sendBusCommand(11, {}); };

    // Reader menu and its toolbar buttons.
    add("mnuSoftTriggerOn", [&rc] { rc.softTriggerOn(); });
    add("mnuSoftTriggerOff", [&rc] { rc.softTriggerOff(); });
    add("mnuVersion", [&rc] { rc.requestVersion(); });
    add("mnuConfig", [&rc] { rc.readConfiguration(); });
    add("mnuDiagnostics", [&rc] { rc.requestReaderStatus(); });
    add("mnuResetStatus", [this] { m_app.commandSender.sendBusCommand(14, {}); });
    add("mnuHfDiagnostics", [&rc] { rc.requestFreeChannels(); });
    add("mnuCalibrateCarrierCancellation", [this] { m_app.commandSender.sendBusCommand(20, {0}); });
    add("mnuGoodReadOn", [&rc] { rc.digitalOutputOn(); });
    add("mnuGoodReadOff", [&rc] { rc.digitalOutputOff(); });
    add("mnuPollCommand", txPollKelvo);
    add("mnuMode(1)", [&rc] { rc.setReaderMode(1); });
    add("mnuMode(2)", [&rc] { rc.setReaderMode(2); });
    add("mnuSendReset", [&rc] { rc.resetReader(); });
    add("mnuInventory", [&rc] { rc.requestInventory(); });
    add("mnuRfOn", [&rc] { rc.rfOn(); });
    add("mnuRfOff", [&rc] { rc.rfOff(); });
    add("mnuRfReset", [&rc] { rc.rfReset(); });
    add("triggeron", [&rc] { rc.softTriggerOn(); });
    add("triggeroff", [&rc] { rc.softTriggerOff(); });
    add("version", [&rc] { rc.requestVersion(); });
    add("diagnostics", [&rc] { rc.requestReaderStatus(); });
    add("configuration", [&rc] { rc.readConfiguration(); });
    add("inventory", [&rc] { rc.requestInventory(); });
    add("rfon", [&rc] { rc.rfOn(); });
    add("rfoff", [&rc] { rc.rfOff(); });
    add("rfreset", [&rc] { rc.rfReset(); });
    add("poll", txPollKelvo);

    // Special functions, View, Help.
    add("mnuClearSerialNumbersList", [this] { m_app.serialNumberLists.lbSerialNumbers.clear(); });
    add("mnuStressTest", [] {}); // the item flips its own check mark
    add("mnuVertical", [this] { arrangeWindows(); });
    add("mnuCls", [this] { clearWindows(); });
    add("mnuInfoAbout", [this] { showAbout(); });
    add("mnutarnellRfidePortal",
        [this] { m_app.webLinks.openDocument(m_app.webLinks.UrlRfidPortal, &m_window); });
    add("mnuTarnellHomepage",
        [this] { m_app.webLinks.openDocument(m_app.webLinks.UrlHomePage, &m_window); });
    auto labelText = [this] {
        auto *label = m_window.findChild<QLabel *>(QStringLiteral("lblVersion"));
        return label ? label->text() : QString();
    };
    add("mnuCopyCompleteVersion", [labelText] {
        if (!labelText().isEmpty())
            QApplication::clipboard()->setText(labelText());
    });
    add("mnuCopyCompleteSerialNumber", [this, labelText] {
        if (!labelText().isEmpty())
            QApplication::clipboard()->setText(m_app.readerState.identity.serialNumberDec);
    });

    registerToolbarCommands();
    registerDisplayOptions();
    registerToolWindowCommands();
}

void MainCommands::registerToolbarCommands()
{
    ToolbarModel &t = m_model.toolbar;
    commands.add(QStringLiteral("mnuShowToolbar"), [this, &t] {
        t.showToolbar = !t.showToolbar;
        m_app.settings.showToolbar = t.showToolbar;
        writeOption("Options", "ShowToolbar", t.showToolbar);
        applyToolbar();
    });
    commands.add(QStringLiteral("mnuShowLargeIcons"), [this, &t] {
        t.showLargeIcons = !t.showLargeIcons;
        m_app.settings.showLargeIcons = t.showLargeIcons;
        writeOption("Options", "ShowLargeIcons", t.showLargeIcons);
        applyToolbar();
    });
    for (int i = ToolbarModel::AlignTop; i <= ToolbarModel::AlignRight; ++i)
        commands.add(QStringLiteral("mnuAlignToolbar(%1)").arg(i), [this, &t, i] {
            t.align = i;
            t.saveToolbarSettings(m_app.iniFile);
            applyToolbar();
        });
    for (const ToolbarModel::Command &c : ToolbarModel::commands()) {
        if (!c.iniKey)
            continue;
        const int n = c.number;
        commands.add(UiStateModel::buttonItem(n), [this, &t, n] {
            t.choice[std::size_t(n)] = !t.choice[std::size_t(n)];
            t.saveToolbarSettings(m_app.iniFile);
            applyToolbar();
        });
    }
    commands.add(QStringLiteral("mnuButtonCaptions"), [this, &t] {
        t.captions = !t.captions;
        t.saveToolbarSettings(m_app.iniFile);
        applyToolbar();
        // The toolbar's height changes with the captions.
        layoutToolbarLogo(true);
    });
}

void MainCommands::tickOptionItems()
{
    auto tick = [this](const char *item, bool on) {
        if (QAction *a = m_menus->action(QLatin1String(item)))
            a->setChecked(on);
    };
    const MainSettings &s = m_app.settings;
    tick("mnuOptionsBlockDataAscii", s.showAscii);
    tick("mnuOptionsBlockDataHex", !s.showAscii);
    tick("mnuOptionsEpcShowNumbers", s.showEpcNumbers);
    tick("mnuBigCounter", s.bigCounter);
    tick("mnuShowUserButtons", s.showShortCuts);
}

void MainCommands::registerDisplayOptions()
{
    MainSettings &s = m_app.settings;
    auto setAscii = [this, &s](bool ascii) {
        // mox.setAsciiOption with its announce flag.
        s.showAscii = ascii;
        writeOption("Options", "ShowAscii", ascii);
        m_app.applySettings();
        tickOptionItems();
        m_app.broadcaster.send(CSender::AsciiOptionChanged);
    };
    commands.add(QStringLiteral("mnuOptionsBlockDataHex"), [setAscii] { setAscii(false); });
    commands.add(QStringLiteral("mnuOptionsBlockDataAscii"), [setAscii] { setAscii(true); });
    auto toggle = [this](const char *name, bool &option, const char *section, const char *key) {
        commands.add(QLatin1String(name), [this, &option, section, key] {
            PopupModel::toggleOption(m_app.iniFile, option, QLatin1String(section),
                                     QLatin1String(key));
            m_app.applySettings();
            tickOptionItems();
        });
    };
    toggle("mnuOptionsEpcShowNumbers", s.showEpcNumbers, "Options", "ShowEpcNumbers");
    toggle("mnuShowErrorBox", s.showErrorBox, "Options", "ShowErrorBox");
    toggle("mnuShowSuccessBox", s.showSuccessBox, "Options", "ShowSuccessBox");
    toggle("mnuShowSerialNumberInVersion", s.showSerialNumberInVersion, "Options",
           "ShowSerialNumberInVersion");
    toggle("mnuShowVersionTip", s.showVersionTip, "Options", "ShowVersionTip");
    toggle("mnuShowMonitorTooltip", s.monitorShowTooltip, "Monitor", "ShowTooltip");
    toggle("mnuShowStatusInMonitor", s.showStatusInMonitor, "Options", "ShowStatusInMonitor");
    commands.add(QStringLiteral("mnuShowTimeInMonitor"), [this, &s] {
        PopupModel::toggleOption(m_app.iniFile, s.showTimeInMonitor, kOptions,
                                 QStringLiteral("ShowTimeInMonitor"));
        m_app.applySettings();
        // The auxiliary port's monitor lines are timed from now on.
        m_app.connection.auxStopwatch().Start();
    });
}

void MainCommands::clearWindows()
{
    m_app.broadcaster.send(CSender::ClearWindows);
    m_app.serialNumberLists.lbSerienNummernInDataWindow.clear();
    if (m_statusLine)
        m_statusLine->showAck(QString(), ReaderStatusLine::NoSound);
}

void MainCommands::showAbout()
{
    if (m_app.aboutBoxLoaded)
        return;
    auto *parentWidget = &m_window;
    QAction *usb = m_menus->action(QStringLiteral("mnuUsbSarn"));
    m_about = new frmAbout(m_app, usb && usb->isEnabled(), parentWidget);
    m_about->setAttribute(Qt::WA_DeleteOnClose);
    m_about->exec();
}

// ---- Popups ----------------------------------------------------------------

void MainCommands::showPopUp(qint16 popUpContext, const QPoint &globalPos)
{
    PopupModel::ContextInputs in;
    in.popUpContext = popUpContext;
    in.autoLogOn = m_app.autoLog.autoLogOn;
    in.dataWindowLines = m_app.views.data.count();
    in.showTotalReads = m_app.views.bigCounter.showNumReads;
    m_app.popUpContext = popUpContext;
    const auto states = PopupModel::showPopUp(in);
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        QAction *a = m_menus->action(it.key());
        if (!a)
            continue;
        a->setVisible(it->visible);
        a->setEnabled(it->enabled && (a->isSeparator() || commands.available(it.key())));
        if (a->isCheckable())
            a->setChecked(it->checked);
    }
    if (QMenu *m = m_menus->menu(QStringLiteral("mnuPopUp")))
        m->popup(globalPos);
}

void MainCommands::onViewMenuOpening()
{
    m_model.refreshButtonMenu();
    m_menus->apply(m_model);
    for (int i = ToolbarModel::AlignTop; i <= ToolbarModel::AlignRight; ++i)
        if (QAction *a = m_menus->action(QStringLiteral("mnuAlignToolbar(%1)").arg(i)))
            a->setChecked(m_model.toolbar.align == i);
    if (QAction *a = m_menus->action(QStringLiteral("mnuNoiseMonitor")))
        a->setChecked(m_toolWindows &&
                      m_toolWindows->windowOpen(ToolWindowHost::Window::NoiseMonitor));
    tickOptionItems();
}

void MainCommands::showViewPopUp(const QPoint &globalPos)
{
    // The menu's opening refreshes the Buttons items.
    if (QMenu *m = m_menus->menu(QStringLiteral("mnuView")))
        m->popup(globalPos);
}

void MainCommands::popUpExtras(const QPoint &globalPos)
{
    if (QAction *launch = m_menus->action(QStringLiteral("mnuLaunchLogfile")))
        launch->setEnabled(logFileExists && logFileExists() &&
                           commands.available(QStringLiteral("mnuLaunchLogfile")));
    if (QMenu *m = m_menus->menu(QStringLiteral("mnuPopUpExtras")))
        m->popup(globalPos);
}

void MainCommands::popUpExtras()
{
    popUpExtras(QCursor::pos());
}

void MainCommands::showDstPopUp(const QPoint &globalPos)
{
    QMenu *menu = m_menus->menu(QStringLiteral("mnuDstPopUp"));
    if (!menu)
        return;
    MainConnection &c = m_app.connection;
    c.prepareDstPopup();
    menu->clear();
    const auto &entries = c.dstMenu().entries();
    for (int i = 0; i < entries.size(); ++i) {
        QAction *a = menu->addAction(entries[i].caption);
        a->setObjectName(QStringLiteral("mnuDst(%1)").arg(i));
        a->setCheckable(true);
        a->setChecked(entries[i].checked);
        connect(a, &QAction::triggered, this, [this, i] { m_app.connection.mnuDstClick(i); });
    }
    menu->popup(globalPos);
}

void MainCommands::onToolbarRightClick(const QPoint &pos)
{
    const QPoint global = m_toolbar->mapToGlobal(pos);
    switch (PopupModel::toolbarRightClick(
        m_app.connection.state.busMode, int(m_app.connection.dstMenu().entries().size()),
        m_toolbar->configurationRect(), pos, KeyState::isControlDown())) {
    case PopupModel::ToolbarClick::DestinationPopup:
        showDstPopUp(global);
        break;
    case PopupModel::ToolbarClick::ExtrasPopup:
        popUpExtras(global);
        break;
    case PopupModel::ToolbarClick::ViewPopup:
        showViewPopUp(global);
        break;
    }
}

// ---- KeyCommands -----------------------------------------------------------

void MainCommands::setLogCommands(LogFileCommands *log)
{
    m_log = log;
    const QString autoLog = QStringLiteral("mnuAutoLog");
    const QString writeToLog = QStringLiteral("mnuWriteToLogFile");
    if (log) {
        commands.add(autoLog, [this] { m_log->toggleAutoLog(); });
        // The popup's entry asks for a comment first (Ctrl+L does not).
        commands.add(writeToLog, [this] { m_log->saveToLogFile(false); });
    } else {
        commands.remove(autoLog);
        commands.remove(writeToLog);
    }
    refreshAvailability();
}

void MainCommands::openHelpFile()
{
    if (!m_app.settings.helpFile.isEmpty())
        m_app.webLinks.openDocument(m_app.settings.helpFile);
}

void MainCommands::toggleAutoLog()
{
    m_log->toggleAutoLog();
}

bool MainCommands::selectExistingLogFile()
{
    return m_log->selectLogFile(false);
}

bool MainCommands::createNewLogFile()
{
    return m_log->selectLogFile(true);
}

void MainCommands::repeatLastCommand()
{
    m_app.commandSender.repeatLastCommand();
}

void MainCommands::writeDataWindowToLog()
{
    m_log->saveToLogFile(true);
}

void MainCommands::editIniFile()
{
    if (editIniFileAction)
        editIniFileAction();
}

void MainCommands::launchAutoLogFile()
{
    m_log->launchLogFile();
}

void MainCommands::toggleSound()
{
    m_app.views.sounds.toggleSound();
}

bool MainCommands::connectionOpen() const
{
    return m_app.connection.state.connectionOpen;
}

void MainCommands::toggleComPort()
{
    m_app.connection.toggleComPort();
}

bool MainCommands::readerConnectionOpen() const
{
    const MainConnectionState &s = m_app.connection.state;
    if (s.busMode)
        return s.connectionOpen && s.connectionType != ConnectionLoopback;
    return m_app.connection.PortOpen();
}

bool MainCommands::busMode() const
{
    return m_app.connection.state.busMode;
}

void MainCommands::softTriggerOn()
{
    m_app.readerCommands.softTriggerOn();
}

void MainCommands::softTriggerOff()
{
    m_app.readerCommands.softTriggerOff();
}

void MainCommands::requestReaderStatus()
{
    m_app.readerCommands.requestReaderStatus();
}

void MainCommands::requestFreeChannels()
{
    m_app.readerCommands.requestFreeChannels();
}

void MainCommands::readConfiguration()
{
    m_app.readerCommands.readConfiguration();
}

void MainCommands::openReadWindowModal(int readCommand)
{
    m_tagDialogs->openReadWindowModal(readCommand);
}

void MainCommands::requestInventory()
{
    m_app.readerCommands.requestInventory();
}

void MainCommands::requestVersion()
{
    m_app.readerCommands.requestVersion();
}

void MainCommands::openWriteWindowModal()
{
    m_tagDialogs->openWriteWindowModal();
}

bool MainCommands::routerPanelShown() const
{
    return m_routingKeys.panelShown();
}

void MainCommands::toggleRouting()
{
    m_routingKeys.toggleRouting();
}

bool MainCommands::routerAddressListEnabled() const
{
    return m_routingKeys.addressListEnabled();
}

void MainCommands::focusRouterAddressList()
{
    m_routingKeys.focusAddressList();
}

frmAbout *MainCommands::aboutBox() const
{
    return m_about.data();
}
