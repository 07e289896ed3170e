/*
 * Builds the bus window: device detection and scan settings on the left, the polled slots on the
 * right, a status strip below. The state lives in BusDevices, and the window passes clicks to its
 * polling, detection and recent members and redraws from their signals. Current speed and device
 * go through m_logic, and showBusStatus() copies the result into the labels and menu ticks. The
 * constructor creates the widgets, connects the signals and then calls loadWindow(), which needs
 * both. Closing hides the window and keeps it, while unload() deletes it; both save through
 * queryUnload().
 */
#include "frmPolling.h"

#include "BusDevices.h"
#include "CIniFile.h"
#include "CSender.h"
#include "CancelState.h"
#include "KelvoComm.h"
#include "ModLB.h"
#include "PinIcon.h"
#include "ProgramTitle.h"
#include "ScanSettings.h"
#include "StandardIcons.h"
#include "WindowKeys.h"
#include "Windows.h"
#include "frmConfigReader.h"
#include "modPolling.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDrag>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kOptions = QStringLiteral("Options");
// loadWindow() writes -1 under this key and closeEvent() writes 0. unload() leaves it alone, so
// unloading by the program does not record the window as closed.
const QString kShowPollingWindow = QStringLiteral("ShowPollingWindow");
const QStringList kPollCycles = {"100", "200", "300",  "400",  "500",  "600",  "700",
                                 "800", "900", "1000", "2000", "3000", "5000", "10000"};

// The order has to match the header labels in buildLeft() and the strings refreshRows() puts into
// each item. ColumnCount stays last, since it serves as the number of columns.
enum Column { ColAdr, ColBps, ColReader, ColType, ColSerial, ColBaudIndex, ColumnCount };

QLabel *header(const QString &text)
{
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    label->setBackgroundRole(QPalette::Highlight);
    label->setForegroundRole(QPalette::HighlightedText);
    QFont font = label->font();
    font.setPointSize(12);
    label->setFont(font);
    // Both halves' headers keep one height whatever the halves' heights.
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return label;
}

// Each item carries the address number as its data. Addresses that isListedAddress() refuses are
// left out, so a row number cannot be turned into an address by adding 1; use the item data.
void fillAddresses(QComboBox *combo)
{
    for (int a = 1; a <= 0xFF; ++a)
        if (modPolling::isListedAddress(a))
            combo->addItem(modPolling::addressText(a), a);
}

// A value that is not in the list leaves the selection as it was, instead of clearing it as
// setCurrentIndex(-1) would.
void selectByData(QComboBox *combo, int value)
{
    const int i = combo->findData(value);
    if (i >= 0)
        combo->setCurrentIndex(i);
}

} // namespace

// The destructor can still call queryUnload(), which uses the devices and services, so these have
// to outlive the window.
frmPolling::frmPolling(BusDevices &devices, const Services &services, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                          Qt::WindowTitleHint)
    , m_devices(devices)
    , m_services(services)
    , m_logic(devices, {services.ini, services.host, services.presenter})
{
    auto *halves = new QHBoxLayout;
    halves->addWidget(buildLeft());
    auto *line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    halves->addWidget(line);
    halves->addWidget(buildRight());
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(halves);
    layout->addWidget(buildStatusStrip());

    BusPolling &polling = m_devices.polling;
    connect(&polling, &BusPolling::slotChanged, this, &frmPolling::refreshSlot);
    connect(&polling, &BusPolling::slotMarked, this, &frmPolling::markSlot);
    // Mirrors the model's state on the button. setChecked() does not emit clicked, so this cannot
    // call setPolling() again, and the blocker silences toggled as well.
    connect(&polling, &BusPolling::pollingChanged, this, [this](bool on) {
        QSignalBlocker block(m_chkStartStop);
        m_chkStartStop->setChecked(on);
    });
    connect(&polling, &BusPolling::lampChanged, this, [this](bool yellow) {
        m_chkStartStop->setStyleSheet(yellow ? QStringLiteral("background-color: yellow")
                                             : QStringLiteral("background-color: lightgreen"));
    });
    DeviceDetection &detection = m_devices.detection;
    connect(&detection, &DeviceDetection::rowsChanged, this, &frmPolling::refreshRows);
    // The window comes back to the front when a scan ends. If that activates it, event() also
    // refreshes the status and the detect button.
    connect(&detection, &DeviceDetection::scanFinished, this, [this] {
        raise();
        activateWindow();
    });
    if (m_services.broadcaster)
        connect(m_services.broadcaster, &CSender::broadcast, this, [this](qint16 code) {
            if (code == CSender::PortChanged)
                portChanged();
        });
    // Comes last because it fills the lists and calls refreshSlot() and refreshRows(), which use
    // the widgets built above.
    loadWindow();
}

// Covers a window that is deleted without unload(), for instance by its parent. After unload() the
// flag is set and the saving is already done.
frmPolling::~frmPolling()
{
    if (!m_unloading)
        queryUnload();
}

QWidget *frmPolling::buildLeft()
{
    auto *left = new QWidget;
    auto *layout = new QVBoxLayout(left);
    layout->addWidget(header(QStringLiteral("configuration")));

    auto *found = new QGroupBox(QStringLiteral("detected devices"));
    auto *foundLayout = new QVBoxLayout(found);
    m_lv = new QTreeWidget;
    m_lv->setColumnCount(ColumnCount);
    m_lv->setHeaderLabels({"adr", "bps", "device", "type", "s# hex", "bi"});
    m_lv->setRootIsDecorated(false);
    // Rows must stay in the order of detection.rows(): selectedRow() and startDrag() use the
    // tree's row number as the index into that list, and sorting would make them pick another
    // device.
    m_lv->setSortingEnabled(false);
    for (int c : {ColType, ColSerial, ColBaudIndex})
        m_lv->setColumnHidden(c, true);
    // "adr" and "bps" narrow, the version line takes the rest.
    const QFontMetrics metrics(m_lv->font());
    // Each sample text has one spare letter, so the widest expected value fits with a margin in
    // the font actually used.
    m_lv->setColumnWidth(ColAdr, metrics.horizontalAdvance(QStringLiteral("adrW")) + 8);
    m_lv->setColumnWidth(ColBps, metrics.horizontalAdvance(QStringLiteral("230400W")) + 8);
    m_lv->header()->setStretchLastSection(false);
    m_lv->header()->setSectionResizeMode(ColReader, QHeaderView::Stretch);
    m_lv->setMinimumWidth(
        m_lv->columnWidth(ColAdr) + m_lv->columnWidth(ColBps) +
        metrics.horizontalAdvance(QStringLiteral("2026-V01.23-02.01 [#12345] MODEL678")) + 24);
    // Mouse presses on an item view arrive at its viewport, so a filter on m_lv itself would not
    // see them.
    m_lv->viewport()->installEventFilter(this);
    connect(m_lv, &QTreeWidget::itemDoubleClicked, this, [this] { configureClicked(); });
    foundLayout->addWidget(m_lv);
    auto *foundButtons = new QHBoxLayout;
    m_cmdConfigure = new QPushButton(QStringLiteral("Configure..."));
    m_cmdSetAsCurrent = new QPushButton(QStringLiteral("Set As Current Device"));
    foundButtons->addWidget(m_cmdConfigure);
    foundButtons->addWidget(m_cmdSetAsCurrent);
    foundLayout->addLayout(foundButtons);
    connect(m_cmdConfigure, &QPushButton::clicked, this, &frmPolling::configureClicked);
    connect(m_cmdSetAsCurrent, &QPushButton::clicked, this, &frmPolling::setAsCurrentClicked);
    layout->addWidget(found);

    m_command2 = new QPushButton(QStringLiteral("&Detect Device(s)"));
    m_command2->setToolTip(QStringLiteral("search for connected devices"));
    m_command2->setDefault(true);
    connect(m_command2, &QPushButton::clicked, this, &frmPolling::detectClicked);
    layout->addWidget(m_command2);

    auto *scan = new QGroupBox(QStringLiteral("scan settings"));
    auto *grid = new QGridLayout(scan);
    m_cbAddress0 = new QComboBox;
    m_cbAddress1 = new QComboBox;
    m_cbBaudrate = new QComboBox;
    m_cbScanTimeout = new QComboBox;
    m_cbAddress0->setToolTip(QStringLiteral("start searching readers at this address"));
    m_cbAddress1->setToolTip(QStringLiteral("stop searching readers after this address"));
    m_cbBaudrate->setToolTip(QStringLiteral("search for readers with that use this baudrate"));
    // Labels and lists pair up by index, so both need the same order and length. The & letters
    // work through setBuddy(): Alt+F moves the focus to m_cbAddress0.
    const QStringList labels = {"&first address ", "&last address ", "&baud rate ", "&interval "};
    const QList<QComboBox *> lists = {m_cbAddress0, m_cbAddress1, m_cbBaudrate, m_cbScanTimeout};
    for (int i = 0; i < lists.size(); ++i) {
        auto *label = new QLabel(labels.at(i));
        label->setBuddy(lists.at(i));
        label->setToolTip(lists.at(i)->toolTip());
        grid->addWidget(label, i, 0);
        grid->addWidget(lists.at(i), i, 1);
    }
    // Connected while the list is still empty, so the default that loadWindow() selects reaches
    // setDwell() without a separate call. A later choice from the recent settings takes the same
    // path. The index is -1 when nothing is selected.
    connect(m_cbScanTimeout, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            m_devices.detection.setDwell(m_cbScanTimeout->itemData(i).toInt());
    });
    layout->addWidget(scan);

    m_cmdRecent = new QPushButton(QStringLiteral("Most &Recent Used..."));
    m_cmdRecent->setToolTip(QStringLiteral("show previous used settings"));
    m_recentMenu = new QMenu(this);
    connect(m_cmdRecent, &QPushButton::clicked, this,
            [this] { m_recentMenu->popup(m_cmdRecent->mapToGlobal(QPoint(0, 0))); });
    layout->addWidget(m_cmdRecent);

    m_chkOnTop = new QToolButton;
    pinicon::makePinButton(m_chkOnTop, QStringLiteral("stay on top"));
    // Changing a window flag hides a visible window, hence the show() after it. Switching the pin
    // off does not clear the flag here; it emits unloadRequested and leaves the rest to the
    // receiver.
    connect(m_chkOnTop, &QAbstractButton::clicked, this, [this](bool on) {
        if (on) {
            setWindowFlag(Qt::WindowStaysOnTopHint, true);
            show();
        } else {
            emit unloadRequested();
        }
    });
    layout->addWidget(m_chkOnTop);
    return left;
}

QWidget *frmPolling::buildRight()
{
    auto *right = new QWidget;
    auto *layout = new QVBoxLayout(right);
    layout->addWidget(header(QStringLiteral("polling")));
    auto *slotBox = new QGroupBox(QStringLiteral("polled devices"));
    auto *grid = new QGridLayout(slotBox);
    // Slots count from 1, as do the index values of m_chkReader and m_cbReader. Slots 1 to 8 fill
    // columns 0 and 1, and the next eight mirror them in columns 3 and 2: slot 9 gives (9 - 1) % 8
    // = 0, the top row again. The grid has room for 16 slots, as slot 17 would land on slot 9's
    // cells.
    for (int n = 1; n <= SlotCount; ++n) {
        auto *check = new QCheckBox(QString::number(n));
        check->setToolTip(QStringLiteral("check to poll this address"));
        auto *list = new QComboBox;
        list->setToolTip(QStringLiteral("reader address (GID/DID)"));
        fillAddresses(list);
        // The combo box has to accept drops to be sent drag events at all; eventFilter() then
        // handles the enter and the drop for it.
        list->setAcceptDrops(true);
        list->installEventFilter(this);
        m_chkReader[n] = check;
        m_cbReader[n] = list;
        const int row = (n - 1) % 8;
        if (n <= 8) {
            grid->addWidget(list, row, 0);
            grid->addWidget(check, row, 1);
        } else {
            check->setLayoutDirection(Qt::RightToLeft);
            grid->addWidget(check, row, 2);
            grid->addWidget(list, row, 3);
        }
        // clicked and activated report what the operator does, not changes made by code, so
        // refreshSlot() can set both widgets without writing back into the model.
        connect(check, &QCheckBox::clicked, this, [this, n](bool on) {
            m_devices.polling.setSlotChecked(n, on);
            updateSelectButtons();
        });
        connect(list, &QComboBox::activated, this, [this, n, list](int i) {
            m_devices.polling.selectSlotAddress(n, list->itemData(i).toInt());
        });
    }
    layout->addWidget(slotBox);

    auto *buttons = new QHBoxLayout;
    m_cmdSelectAll = new QPushButton(QStringLiteral("Select &All"));
    m_cmdSelectAll->setToolTip(QStringLiteral("poll all readers from above list"));
    m_cmdUnselectAll = new QPushButton(QStringLiteral("&Unselect All"));
    m_cmdUnselectAll->setToolTip(QStringLiteral("uncheck all readers in above list"));
    m_cmdSelectFromList = new QPushButton(QStringLiteral("Select from Detection List"));
    m_cmdSelectFromList->setToolTip(QStringLiteral("poll all detected readers"));
    // The buttons start disabled and get their real state in loadWindow(): the first two from
    // updateSelectButtons(), the third from refreshRows().
    for (QPushButton *b : {m_cmdSelectAll, m_cmdUnselectAll, m_cmdSelectFromList}) {
        b->setEnabled(false);
        buttons->addWidget(b);
    }
    connect(m_cmdSelectAll, &QPushButton::clicked, this, [this] {
        m_devices.polling.setAllSlots(true);
        updateSelectButtons();
    });
    connect(m_cmdUnselectAll, &QPushButton::clicked, this, [this] {
        m_devices.polling.setAllSlots(false);
        updateSelectButtons();
    });
    connect(m_cmdSelectFromList, &QPushButton::clicked, this, [this] {
        m_devices.polling.takeDetectionList(m_devices.detection.rowAddresses());
        updateSelectButtons();
    });
    layout->addLayout(buttons);

    auto *pollRow = new QHBoxLayout;
    m_chkStartStop = new QPushButton(QStringLiteral("&Polling"));
    m_chkStartStop->setCheckable(true);
    m_chkStartStop->setToolTip(QStringLiteral("start / stop polling of connected devices"));
    m_chkStartStop->setStyleSheet(QStringLiteral("background-color: lightgreen"));
    connect(m_chkStartStop, &QPushButton::clicked, this,
            [this](bool on) { m_devices.polling.setPolling(on); });
    pollRow->addWidget(m_chkStartStop);
    auto *interval = new QGroupBox(QStringLiteral("&polling interval"));
    m_cbPollCycle = new QComboBox;
    ModLB::makeEditable(m_cbPollCycle);
    m_cbPollCycle->addItems(kPollCycles);
    m_cbPollCycle->setToolTip(QStringLiteral("time between polling two readers"));
    // Connected after addItems(), because the first item added becomes the current text and would
    // otherwise be applied as the poll cycle before the saved one is loaded.
    connect(m_cbPollCycle, &QComboBox::currentTextChanged, this,
            [this](const QString &text) { m_devices.polling.applyPollCycle(text); });
    (new QVBoxLayout(interval))->addWidget(m_cbPollCycle);
    pollRow->addWidget(interval);
    layout->addLayout(pollRow);
    // The left half is taller: the room goes below the polling controls.
    layout->addStretch(1);
    return right;
}

QWidget *frmPolling::buildStatusStrip()
{
    auto *strip = new QWidget;
    auto *layout = new QHBoxLayout(strip);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *busSettings = new QPushButton(QStringLiteral("Kelvo &settings..."));
    busSettings->setToolTip(QStringLiteral("click to change bus settings"));
    connect(busSettings, &QPushButton::clicked, this, &frmPolling::openBusSettings);
    // The older caption of the strip's first third lies under the button;
    // a double-click on it opens the bus settings too.
    m_lblStatus0 = new QLabel(QStringLiteral("bus settings "));
    m_lblStatus0->setAlignment(Qt::AlignCenter);
    m_lblStatus0->installEventFilter(this);
    auto *firstThird = new QGridLayout;
    firstThird->setContentsMargins(0, 0, 0, 0);
    // Both widgets share one grid cell, so they overlap; the raise() further down decides which
    // one is on top.
    firstThird->addWidget(m_lblStatus0, 0, 0);
    firstThird->addWidget(busSettings, 0, 0);
    m_lblStatus1 = new QLabel;
    m_lblStatus2 = new QLabel;
    m_mnuSpeed = new QMenu(this);
    for (const QString &caption : BusWindowLogic::speedCaptions(m_services.highBaudrates)) {
        QAction *a = m_mnuSpeed->addAction(caption);
        a->setCheckable(true);
        // The caption is both the menu text and the value handed on, and showBusStatus() finds the
        // action to tick by comparing that same text.
        connect(a, &QAction::triggered, this, [this, caption] {
            m_logic.chooseSpeed(caption);
            showBusStatus();
        });
    }
    m_mnuAddress = new QMenu(this);
    for (const QString &caption : BusWindowLogic::addressCaptions()) {
        QAction *a = m_mnuAddress->addAction(caption);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, caption] {
            // The caption is read as a hexadecimal number, so "1F" becomes 31. Triggering a
            // checkable action flips its own tick, which showBusStatus() then sets again from the
            // logic's answer.
            m_logic.setCurrentDevice(caption.toInt(nullptr, 16));
            showBusStatus();
        });
    }
    for (QLabel *label : {m_lblStatus1, m_lblStatus2}) {
        label->setFrameShape(QFrame::Panel);
        label->setAlignment(Qt::AlignCenter);
        label->setToolTip(QStringLiteral("right mouse button to change"));
        label->installEventFilter(this);
    }
    // Each takes a third of the strip.
    layout->addLayout(firstThird, 1);
    // Has to follow addLayout(), which gives the button and the caption the strip as their common
    // parent; raise() orders widgets among the children of one parent.
    busSettings->raise();
    layout->addWidget(m_lblStatus1, 1);
    layout->addWidget(m_lblStatus2, 1);
    return strip;
}

// Brings the saved state into the model first and then from the model into the widgets. The
// address lists must be filled before a default can be selected in them. Without an ini service
// nothing is read, and the widgets show what the model already holds.
void frmPolling::loadWindow()
{
    setWindowTitle(programTitle() + QStringLiteral(" : Kelvo"));
    // The "Kelvo" picture, as on the main window's toolbar button.
    setWindowIcon(standardicons::icon(style(), QStyle::SP_ComputerIcon));
    if (m_services.windows)
        m_services.windows->restorePositionOrCentre(this, QLatin1String(windowkeys::frmPolling));
    m_showPollingWindow = true;
    if (m_services.ini)
        m_services.ini->WriteNumber(kOptions, kShowPollingWindow, -1);

    fillAddresses(m_cbAddress0);
    fillAddresses(m_cbAddress1);
    selectByData(m_cbAddress0, DeviceDetection::DefaultFirstAddress);
    selectByData(m_cbAddress1, DeviceDetection::DefaultLastAddress);
    BusPolling &polling = m_devices.polling;
    if (m_services.ini) {
        m_devices.recent.loadRecentScanSettings(*m_services.ini);
        polling.loadPollSlots(*m_services.ini);
        polling.loadPollCycle(*m_services.ini);
    }
    buildRecentScanMenu();
    // Runs after loadPollSlots(), so the slots show the loaded values.
    for (int n = 1; n <= SlotCount; ++n)
        refreshSlot(n);
    {
        // The text comes from the model, so the blocker keeps it from going back through
        // applyPollCycle() as if the operator had typed it.
        QSignalBlocker block(m_cbPollCycle);
        m_cbPollCycle->setCurrentText(polling.pollCycleText());
    }
    // Set before baudCodes() is read, so that the list is requested with the flag already in
    // place.
    m_devices.detection.setHighBaudrates(m_services.highBaudrates);
    for (int code : m_devices.detection.baudCodes())
        m_cbBaudrate->addItem(DeviceDetection::baudListText(code), code);
    // The 1 is a baud code, matched against the item data, not a row number.
    selectByData(m_cbBaudrate, 1);
    for (int ms : DeviceDetection::dwellChoices())
        m_cbScanTimeout->addItem(QString::number(ms) + QStringLiteral("ms"), ms);
    selectByData(m_cbScanTimeout, DeviceDetection::DefaultDwellMs);
    // The detected devices are kept in the detection object, not in this window, so a newly
    // created window can list rows that are already there.
    refreshRows();
    updateSelectButtons();
}

// The common part of closing, unloading and destruction. Polling stops and a running scan is asked
// to cancel before the settings are saved. closeEvent() and unload() call it ahead of hide(), so
// the position is taken while the window still has its place on the screen. It can run more than
// once, as when a closed window is destroyed later.
void frmPolling::queryUnload()
{
    BusPolling &polling = m_devices.polling;
    polling.stopPolling();
    if (CancelState *cancel = m_devices.services().cancel)
        cancel->cancelRequested = true;
    if (m_services.ini) {
        polling.savePollSlots(*m_services.ini);
        polling.savePollCycle(*m_services.ini);
    }
    if (m_services.windows)
        m_services.windows->saveWindowPosition(this, QLatin1String(windowkeys::frmPolling));
    m_showPollingWindow = false;
}

void frmPolling::unload()
{
    if (m_unloading)
        return;
    // Set before anything else, so that a second unload() returns at once, a close event is simply
    // accepted and the destructor does not save again.
    m_unloading = true;
    queryUnload();
    hide();
    // Deletion waits for the event loop, so a caller still inside one of this window's signals,
    // such as unloadRequested from the pin button, can return before the widgets are gone.
    deleteLater();
}

// Accepts the close just while unload() is under way, when everything is saved already.
void frmPolling::closeEvent(QCloseEvent *event)
{
    if (m_unloading) {
        event->accept();
        return;
    }
    // The operator closed it: hidden, not unloaded, so its list stays.
    queryUnload();
    if (m_services.ini)
        m_services.ini->WriteNumber(kOptions, kShowPollingWindow, 0);
    // Ignoring the event stops Qt's own close handling, so the window is hidden here by hand and
    // the object lives on.
    event->ignore();
    hide();
}

void frmPolling::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // queryUnload() cleared the flag when the window was closed. Showing the hidden window again
    // does not run loadWindow(), so the flag is set here.
    m_showPollingWindow = true;
    portChanged();
}

bool frmPolling::event(QEvent *event)
{
    // Picks up bus settings or a port state that changed while another window was active.
    if (event->type() == QEvent::WindowActivate)
        portChanged();
    return QWidget::event(event);
}

void frmPolling::showAndActivate()
{
    Windows::bringToFront(this);
    // A window that is already visible and active gets neither a show nor an activate event, so
    // the refresh is called directly.
    portChanged();
}

void frmPolling::showWithoutActivating(bool minimised)
{
    Windows::showWithoutActivating(this, minimised);
    portChanged();
}

// Default buttons work in a QDialog but not in a plain QWidget, so Enter is handled here. It
// clicks the focused push button, or Detect when the focus is elsewhere or on the checkable
// Polling button; Enter therefore does not toggle polling. The keypad's Enter counts too, while
// Ctrl+Enter and the like go to the base class. If the chosen button is disabled nothing is
// clicked, yet the key is still consumed.
void frmPolling::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    auto *focused = qobject_cast<QPushButton *>(focusWidget());
    QPushButton *button = focused && !focused->isCheckable() ? focused : m_command2;
    if (button->isEnabled() && button->isVisible())
        button->click();
    event->accept();
}

void frmPolling::portChanged()
{
    showBusStatus();
    // Without a connectionOpen callback the port counts as open, and Detect stays enabled.
    m_command2->setEnabled(!m_services.connectionOpen || m_services.connectionOpen());
}

void frmPolling::openBusSettings()
{
    if (m_services.openBusSettings)
        m_services.openBusSettings();
    showBusStatus();
}

void frmPolling::showBusStatus()
{
    const BusWindowLogic::Status s = m_logic.showBusStatus();
    m_lblStatus1->setText(s.baudLabel);
    m_lblStatus2->setText(s.deviceLabel);
    // The speed ticks are left as they are unless the logic asks for a change; the address ticks
    // are set on each call. A text that matches no action leaves the menu without a tick.
    if (s.speedChecksChange)
        for (QAction *a : m_mnuSpeed->actions())
            a->setChecked(a->text() == s.checkedSpeed);
    for (QAction *a : m_mnuAddress->actions())
        a->setChecked(a->text() == s.checkedAddress);
}

// Must run again whenever the recent list changes, as detectClicked() does, because the actions
// look up their settings by position when they are triggered. Positions count from 1: the first
// caption, i = 0, stands for entry(1), and it becomes the default action. With no captions the
// button disappears.
void frmPolling::buildRecentScanMenu()
{
    m_recentMenu->clear();
    const QStringList captions = m_devices.recent.menuCaptions();
    for (int i = 0; i < captions.size(); ++i) {
        QAction *a = m_recentMenu->addAction(captions.at(i));
        const int entry = i + 1;
        connect(a, &QAction::triggered, this,
                [this, entry] { applyScanSettings(m_devices.recent.entry(entry)); });
        if (i == 0)
            m_recentMenu->setDefaultAction(a);
    }
    m_cmdRecent->setVisible(!captions.isEmpty());
}

// A list without a selection yields 0. The values are given in the member order of ScanSettings,
// so swapping two of them would compile and silently mix up the settings.
ScanSettings frmPolling::readScanSettings() const
{
    auto value = [](const QComboBox *c) {
        return c->currentIndex() >= 0 ? qint16(c->currentData().toInt()) : qint16(0);
    };
    return {value(m_cbAddress0), value(m_cbAddress1), value(m_cbBaudrate), value(m_cbScanTimeout)};
}

// A stored value that its list does not offer leaves that list unchanged while the others are
// still set. The interval reaches the detection through the list's currentIndexChanged handler.
void frmPolling::applyScanSettings(const ScanSettings &s)
{
    selectByData(m_cbAddress0, s.firstAddress);
    selectByData(m_cbAddress1, s.lastAddress);
    selectByData(m_cbBaudrate, s.baudCode);
    selectByData(m_cbScanTimeout, s.dwell);
}

void frmPolling::detectClicked()
{
    if (m_services.ini)
        m_devices.recent.rememberScanSettings(readScanSettings(), *m_services.ini);
    buildRecentScanMenu();
    // The settings are remembered and the menu is rebuilt before the scan starts. detect()
    // receives the row of the baud list, whereas the remembered settings hold the baud code.
    m_devices.detection.detect(m_cbAddress0->currentData().toInt(),
                               m_cbAddress1->currentData().toInt(), m_cbBaudrate->currentIndex());
}

// Gives -1 when no row is current. The cast is there because indexOfTopLevelItem() takes a
// non-const pointer.
int frmPolling::selectedRow() const
{
    const QTreeWidgetItem *item = m_lv->currentItem();
    return item ? m_lv->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item)) : -1;
}

void frmPolling::configureClicked()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // The logic receives the dialog as a callback and so decides when it is shown. The result of
    // exec() is not used; what the operator chose stays in m_devices.configReader. The dialog is
    // gone as soon as the callback returns.
    m_logic.configureDevice(row, [this] {
        frmConfigReader dialog(m_devices.configReader, this);
        dialog.exec();
    });
    showBusStatus();
}

void frmPolling::setAsCurrentClicked()
{
    m_logic.setAsCurrentDevice(selectedRow());
    showBusStatus();
}

void frmPolling::refreshRows()
{
    // Clearing also drops the current item, so a row chosen before a refresh is not kept.
    m_lv->clear();
    for (const DetectedDevice &r : m_devices.detection.rows()) {
        auto *item =
            new QTreeWidgetItem(QStringList{r.adr, r.bps, r.reader, r.deviceType, r.serialNumberHex,
                                            QString::number(r.baudRateIndex)});
        m_lv->addTopLevelItem(item);
    }
    const bool any = m_devices.detection.detectionButtonsEnabled();
    m_cmdSetAsCurrent->setEnabled(any);
    m_cmdSelectFromList->setEnabled(any);
    m_cmdConfigure->setEnabled(any);
}

// Copies one slot from the model into its two widgets. Numbers outside 1 to SlotCount are ignored,
// since they index the widget arrays. An address missing from the list leaves the old one
// displayed.
void frmPolling::refreshSlot(int n)
{
    if (n < 1 || n > SlotCount)
        return;
    const BusPolling &polling = m_devices.polling;
    QSignalBlocker blockCheck(m_chkReader[n]);
    QSignalBlocker blockList(m_cbReader[n]);
    m_chkReader[n]->setChecked(polling.slotChecked(n));
    selectByData(m_cbReader[n], polling.slotAddress(n));
    updateSelectButtons();
}

void frmPolling::markSlot(int n, bool on)
{
    if (n < 1 || n > SlotCount)
        return;
    QComboBox *list = m_cbReader[n];
    QFont font = list->font();
    font.setBold(on);
    list->setFont(font);
    // An empty style sheet gives the list its normal look back.
    list->setStyleSheet(on ? QStringLiteral("QComboBox { background-color: #FF0000; }")
                           : QString());
}

// Covers the two buttons that depend on the slots; the one that takes the detection list follows
// the detected rows and is switched in refreshRows().
void frmPolling::updateSelectButtons()
{
    m_cmdSelectAll->setEnabled(m_devices.polling.selectAllEnabled());
    m_cmdUnselectAll->setEnabled(m_devices.polling.unselectAllEnabled());
}

// The drag takes ownership of the mime data, and the window is the drag's parent. The address
// travels as plain text, the form the slot lists look for in eventFilter().
QDrag *frmPolling::dragFor(const QString &address)
{
    auto *drag = new QDrag(this);
    auto *mime = new QMimeData;
    mime->setText(address);
    drag->setMimeData(mime);
    // Over a slot's address list, which takes the drop, the pointer is the
    // window's drag icon; elsewhere the system's own.
    drag->setDragCursor(windowIcon().pixmap(DragIconSize), Qt::CopyAction);
    return drag;
}

// The row must be a valid index into the detection rows. The address is in the mime data before
// exec() starts, so rows that change during the drag do not alter what is dropped.
void frmPolling::startDrag(int row)
{
    dragFor(m_devices.detection.rows().at(row).adr)->exec(Qt::CopyAction);
}

bool frmPolling::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lv->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton) {
            // A press beside the rows does nothing.
            if (QTreeWidgetItem *item = m_lv->itemAt(mouse->position().toPoint())) {
                m_lv->setCurrentItem(item);
                startDrag(m_lv->indexOfTopLevelItem(item));
            }
            // The right press is consumed even beside the rows, so the tree does not handle it as
            // a click of its own.
            return true;
        }
    }
    if (watched == m_lblStatus0 && event->type() == QEvent::MouseButtonDblClick) {
        openBusSettings();
        return true;
    }
    // The menus open on release of the right button: the speed menu for the first label, the
    // address menu for the second.
    if ((watched == m_lblStatus1 || watched == m_lblStatus2) &&
        event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        (watched == m_lblStatus1 ? m_mnuSpeed : m_mnuAddress)->popup(QCursor::pos());
        return true;
    }
    for (int n = 1; n <= SlotCount; ++n) {
        if (watched != m_cbReader[n])
            continue;
        if (event->type() == QEvent::DragEnter) {
            auto *drag = static_cast<QDragEnterEvent *>(event);
            // The enter event has to be accepted for a drop to follow; a drag without text is not
            // accepted here.
            if (drag->mimeData()->hasText())
                drag->acceptProposedAction();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            // The text goes to dropOnSlot() just as it was dragged, and it may come from another
            // program as well as from startDrag(). The list itself is not changed here.
            m_devices.polling.dropOnSlot(n, drop->mimeData()->text());
            drop->acceptProposedAction();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
