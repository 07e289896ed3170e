/*
 * Builds the settings window of a UHF reader and carries values between its widgets and the
 * control values held by m_model. refresh() writes the model to the widgets and collect() reads
 * the widgets back, so handlers whose command works from the screen collect first. User edits
 * enter through wireEvents(), where a shared wrapper collects and then runs the effect of the
 * control. What is shown or enabled is decided in layers: firmware gates, the chosen mode, the
 * chosen tag and the access level. The close box only hides the window, while unload() sets a flag
 * that lets closeEvent() really close it and report through onUnloaded.
 */
#include "frmZubSettings.h"

#include "CIniFile.h"
#include "CZub.h"
#include "CommandSender.h"
#include "KeyState.h"
#include "PinIcon.h"
#include "ReaderState.h"
#include "WindowKeys.h"
#include "Windows.h"
#include "frmLogin.h"
#include "modZub.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Restoring and saving both use this key, so a changed value would lose the positions already
// stored.
const QString PlacementKey = QLatin1String(windowkeys::frmZubSettings);
// Five characters for the two times in milliseconds, so the largest number that fits is 99999.
constexpr int TimeBoxLength = 5;
// Qt::Window keeps this a top-level window even though it has a parent; without it the widget
// would be drawn inside the parent. No maximize hint is given, which suits the fixed-size layout.
constexpr Qt::WindowFlags WindowFlags = Qt::Window | Qt::WindowTitleHint |
                                        Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                        Qt::WindowCloseButtonHint;

// Returns a box without a parent; the layout it is added to hands it to the frame that owns that
// layout.
QComboBox *combo(const QStringList &entries)
{
    auto *box = new QComboBox;
    box->addItems(entries);
    // Adding entries to an empty box selects the first one, so the choice is cleared to show that
    // no value is known yet.
    box->setCurrentIndex(-1);
    return box;
}

// An index outside the list clears the choice instead of being passed on: with three entries, 0 to
// 2 select, while 3 and -1 both give no selection.
void select(QComboBox *box, int index)
{
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

// Checks button `index` of a group, or none.
template <size_t N>
void selectButton(const std::array<QRadioButton *, N> &buttons, int index)
{
    // A checked button before the target is cleared by the loop itself; one after the target is
    // cleared by auto-exclusion as soon as the target is checked. With index -1 no button matches,
    // so the checked one is cleared and the group ends up empty.
    for (size_t i = 0; i < N; ++i) {
        QRadioButton *b = buttons[i];
        if (int(i) == index) {
            b->setChecked(true);
        } else if (b->isChecked()) {
            // Qt refuses to uncheck the checked button of an auto-exclusive group, so exclusivity
            // is lifted for the moment and then restored.
            b->setAutoExclusive(false);
            b->setChecked(false);
            b->setAutoExclusive(true);
        }
    }
}

// The counterpart of selectButton(): it returns the position in the array, or -1 when no button is
// checked, so an empty group survives the way through collect() and refresh().
template <size_t N>
int checkedButton(const std::array<QRadioButton *, N> &buttons)
{
    for (size_t i = 0; i < N; ++i)
        if (buttons[i]->isChecked())
            return int(i);
    return -1;
}

// The direct child widgets of a frame.
void enableChildren(QWidget *frame, bool enabled)
{
    // Widgets nested deeper keep their own setting, but Qt still treats them as disabled while a
    // frame above them is disabled.
    for (QWidget *child : frame->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->setEnabled(enabled);
}

} // namespace

// The uhf, commands, sender and file services are dereferenced here and must be set, as must
// dialogs. The ini, windows and developerSwitch pointers may be null; a null switch counts as off.
// The access object reads m_services, not the moved-from parameter, so m_services has to be
// declared before m_access.
frmZubSettings::frmZubSettings(ZubSettingsWindowServices services, QWidget *parent)
    : QWidget(parent, WindowFlags)
    , m_services(std::move(services))
    , m_access(m_services.developerSwitch && *m_services.developerSwitch)
{
    setObjectName(QStringLiteral("frmZubSettings"));
    // Closing must leave the object alive, because closeEvent() still uses its members after the
    // base class has handled the event.
    setAttribute(Qt::WA_DeleteOnClose, false);
    Q_ASSERT(m_services.dialogs);
    if (!m_services.ctrlHeld)
        m_services.ctrlHeld = [] { return KeyState::isControlDown(); };
    // This default has to be in place before inputText is copied into the command services below.
    // Cancel gives nullopt, while OK on an empty line gives an empty string, so callers can tell
    // the two apart.
    if (!m_services.inputText)
        m_services.inputText = [this](const QString &prompt,
                                      const QString &title) -> std::optional<QString> {
            bool ok = false;
            const QString text =
                QInputDialog::getText(this, title, prompt, QLineEdit::Normal, QString(), &ok);
            if (!ok)
                return std::nullopt;
            return text;
        };

    ZubSettingsCommands::Services s;
    s.presenter = m_services.presenter;
    s.inputText = m_services.inputText;
    s.readerTest = m_services.readerTest;
    // Override cursors form a stack in Qt, so each call with true needs one matching call with
    // false, or the wait cursor stays.
    s.busyCursor = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    // Lets a command redraw the window after it has changed the model. The callback touches the
    // widgets, so it must not run before buildControls() has created them.
    s.refresh = [this] { refresh(); };
    // Without an ini file powerSetting stays unset. The lambda keeps the bare pointer, so the ini
    // object has to outlive the commands.
    if (CIniFile *ini = m_services.ini)
        s.powerSetting = [ini](const QString &key, const QString &fallback) {
            return ini->GetString(QLatin1String(ZubSettingsModel::PowerSection), key, fallback);
        };
    s.clock = m_services.clock;
    s.cancel = m_services.cancel;
    s.owner = this;
    m_commands =
        std::make_unique<ZubSettingsCommands>(*m_services.uhf, m_model, *m_services.commands,
                                              *m_services.sender, *m_services.file, std::move(s));

    // The load steps.
    buildControls();
    // The connections need existing widgets and a filled m_textBoxes list, so this can only follow
    // buildControls().
    wireEvents();
    if (m_services.windows)
        m_services.windows->restorePositionOrCentre(this, PlacementKey);
    // None of the methods below enables this box again, so the user cannot change it; refresh()
    // can still show it checked.
    chkReverseDataBytes->setChecked(false);
    chkReverseDataBytes->setEnabled(false);
    applyGates();
    // The window starts with the Everybody rules whatever m_access holds. The level of m_access
    // takes effect when the advanced area is opened, on an anticollision click, or when refresh()
    // changes the anticollision box.
    applyAccessLevel(ZubAccess::Everybody);
    // The advanced area starts closed.
    advancedArea->setVisible(false);
    cmdAdvanced->setText(m_access.buttonCaption());
    applyCaption();
}

frmZubSettings::~frmZubSettings() = default;

// A box made here takes part in refresh(), collect(), the text limiting and the key filter without
// further code. A maxLength of 0 or less leaves Qt's own limit in place.
QLineEdit *frmZubSettings::textBox(ZubTextBox box, int maxLength)
{
    auto *edit = new QLineEdit;
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    // Wide enough for six zeros in the current font plus 16 pixels for the frame and margins.
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
    m_textBoxes.emplace_back(edit, box);
    edit->installEventFilter(this);
    return edit;
}

void frmZubSettings::buildControls()
{
    auto *outer = new QVBoxLayout(this);
    // Ties the window to the size its contents need: the user cannot resize it, and it shrinks or
    // grows when controls are hidden or shown.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    menuBar = new QMenuBar(this);
    QMenu *file = menuBar->addMenu(QStringLiteral("&File"));
    mnuLoadConfiguration = file->addAction(QStringLiteral("&Load configuration..."));
    mnuLoadConfiguration->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    file->addSeparator();
    mnuSaveConfiguration = file->addAction(QStringLiteral("&Save configuration..."));
    mnuSaveConfiguration->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    file->addSeparator();
    mnuClose = file->addAction(QStringLiteral("Close this window"));
    outer->setMenuBar(menuBar);

    auto *columns = new QHBoxLayout;
    outer->addLayout(columns);
    auto *left = new QGridLayout;
    columns->addLayout(left);

    // Operating mode.
    auto *fraMode = new QGroupBox(QStringLiteral("mode"));
    // One control below the other, each pair of boxes below its label: the
    // controls a mode hides take no room, and none lies over another. The
    // shared places follow from that: "adjust power" shows where the
    // address labels and boxes are, which TEST mode hides, and "start test"
    // where "prog data..." is, which TEST mode hides too.
    auto *mode = new QVBoxLayout(fraMode);
    // Left empty here because refresh() fills it from the mode entries of the model. Until then
    // its index is -1 and applyMode() does nothing.
    cbMode = new QComboBox;
    mode->addWidget(cbMode);
    auto *boxes = new QHBoxLayout;
    mode->addLayout(boxes);
    QVBoxLayout *boxColumns[2] = {new QVBoxLayout, new QVBoxLayout};
    boxes->addLayout(boxColumns[0], 1);
    boxes->addLayout(boxColumns[1], 1);
    Label6[0] = new QLabel(QStringLiteral("address"));
    Label6[1] = new QLabel(QStringLiteral("blocks"));
    boxColumns[0]->addWidget(Label6[0]);
    boxColumns[1]->addWidget(Label6[1]);
    // Here the index means read (0) or write (1), whereas for Label6 and boxColumns it means
    // address (0) or blocks (1).
    for (size_t i = 0; i < 2; ++i) {
        // Read boxes above the write boxes: portal mode shows both.
        cbAddress[i] = combo(ZubSettingsModel::addressEntries());
        cbBytes[i] = combo(ZubSettingsModel::blockEntries());
        boxColumns[0]->addWidget(cbAddress[i]);
        boxColumns[1]->addWidget(cbBytes[i]);
    }
    fraTestPower = new QGroupBox(QStringLiteral("adjust power"));
    auto *testPower = new QHBoxLayout(fraTestPower);
    optTestPower[0] = new QRadioButton(QStringLiteral("intern"));
    optTestPower[1] = new QRadioButton(QStringLiteral("extern"));
    testPower->addWidget(optTestPower[0]);
    testPower->addWidget(optTestPower[1]);
    mode->addWidget(fraTestPower);
    cmdProgData = new QPushButton(QStringLiteral("prog data..."));
    cmdStartTest = new QPushButton(QStringLiteral("start test"));
    mode->addWidget(cmdProgData);
    mode->addWidget(cmdStartTest);
    chkAntiCollison = new QCheckBox(QStringLiteral("anticollision"));
    chkSUID = new QCheckBox(QStringLiteral("anticollsion with SUID"));
    chkFastMode = new QCheckBox(QStringLiteral("fast mode"));
    chkReverseDataBytes = new QCheckBox(QStringLiteral("reverse data bytes"));
    mode->addWidget(chkAntiCollison);
    mode->addWidget(chkSUID);
    mode->addWidget(chkFastMode);
    mode->addWidget(chkReverseDataBytes);
    mode->addStretch(1);
    left->addWidget(fraMode, 0, 0, 2, 1);

    fraPortalMode = new QGroupBox(QStringLiteral("portal mode"));
    auto *portal = new QGridLayout(fraPortalMode);
    chkPortalMode = new QCheckBox(QStringLiteral("on"));
    lblReadAttempts = new QLabel(QStringLiteral("read attempts"));
    // Not made by textBox(), so it has no key filter and no entry in m_textBoxes; refresh() and
    // collect() handle it by name.
    txtLeseVersuchePortalMode = new QLineEdit;
    txtLeseVersuchePortalMode->setMaximumWidth(
        txtLeseVersuchePortalMode->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
    portal->addWidget(chkPortalMode, 0, 0, 1, 2);
    portal->addWidget(lblReadAttempts, 1, 0);
    portal->addWidget(txtLeseVersuchePortalMode, 1, 1);
    left->addWidget(fraPortalMode, 2, 0);

    fraTags = new QGroupBox(QStringLiteral("tags"));
    auto *tags = new QGridLayout(fraTags);
    const QStringList tagCaptions = ZubSettingsModel::tagCaptions();
    for (size_t i = 0; i < optTag.size(); ++i) {
        // value() gives an empty caption if the list is shorter than the button array, where
        // indexing would run past its end.
        optTag[i] = new QRadioButton(tagCaptions.value(int(i)));
        tags->addWidget(optTag[i], int(i), 0, 1, 2);
    }
    chkSkipEpcGen1CrcCheck = new QCheckBox(QStringLiteral("skip  Gen1 crc check"));
    cmdTagOptions = new QPushButton(QStringLiteral("&options..."));
    // The row number equals the button count, which is the first free row below the tag buttons.
    tags->addWidget(chkSkipEpcGen1CrcCheck, int(optTag.size()), 0);
    tags->addWidget(cmdTagOptions, int(optTag.size()), 1);
    left->addWidget(fraTags, 0, 1, 2, 1);

    auto *fraTrigger = new QGroupBox(QStringLiteral("trigger"));
    auto *trigger = new QHBoxLayout(fraTrigger);
    cbTrigger = combo(ZubSettingsModel::triggerEntries());
    txtTriggerZeit = textBox(ZubTextBox::TriggerTime, TimeBoxLength);
    trigger->addWidget(cbTrigger);
    trigger->addWidget(txtTriggerZeit);
    trigger->addWidget(new QLabel(QStringLiteral("ms")));
    left->addWidget(fraTrigger, 3, 0);

    auto *fraOutput = new QGroupBox(QStringLiteral("output"));
    auto *output = new QHBoxLayout(fraOutput);
    cbGoodRead = combo(ZubSettingsModel::goodReadEntries());
    txtGoodReadZeit = textBox(ZubTextBox::GoodReadTime, TimeBoxLength);
    output->addWidget(cbGoodRead);
    output->addWidget(txtGoodReadZeit);
    output->addWidget(new QLabel(QStringLiteral("ms")));
    left->addWidget(fraOutput, 3, 1);

    auto *fraOptions = new QGroupBox(QStringLiteral("options"));
    auto *options = new QGridLayout(fraOptions);
    chkHfPowerOn = new QCheckBox(QStringLiteral("RF at power on"));
    chkReportMode = new QCheckBox(QStringLiteral("report mode"));
    chkSelftest = new QCheckBox(QStringLiteral("selftest"));
    chkTimeStamp = new QCheckBox(QStringLiteral("timestamp"));
    // Hidden but still refreshed and collected, so the value in the model is carried through
    // unchanged.
    chkTimeStamp->setVisible(false);
    chkSingleShot = new QCheckBox(QStringLiteral("singleshot"));
    options->addWidget(chkHfPowerOn, 0, 0);
    options->addWidget(chkReportMode, 1, 0);
    options->addWidget(chkSelftest, 2, 0);
    options->addWidget(chkSingleShot, 3, 0);
    options->addWidget(chkTimeStamp, 4, 0);
    left->addWidget(fraOptions, 2, 1);

    auto *fraMisc = new QGroupBox(QStringLiteral("reader"));
    auto *misc = new QGridLayout(fraMisc);
    // Filled by refresh(), like the mode box, because its labels come from the model.
    cbPower = new QComboBox;
    cbBeeper = combo(ZubSettingsModel::beeperEntries());
    txtShutOffTemp = textBox(ZubTextBox::ShutOffTemp);
    txtTagTimeout = textBox(ZubTextBox::TagTimeout);
    txtReadCycles = textBox(ZubTextBox::ReadCycles);
    int row = 0;
    for (auto [caption, w] : std::initializer_list<std::pair<const char *, QWidget *>>{
             {"power", cbPower},
             {"buzzer", cbBeeper},
             {"shut off temp. [\u00B0C]", txtShutOffTemp},
             {"tag timeout [100ms]", txtTagTimeout},
             {"read cycles", txtReadCycles}}) {
        // The temperature caption contains a degree sign, so it is decoded as UTF-8; read as
        // Latin-1, its two bytes would appear as two characters.
        misc->addWidget(new QLabel(QString::fromUtf8(caption)), row, 0);
        misc->addWidget(w, row++, 1);
    }
    left->addWidget(fraMisc, 4, 0);

    fraChannelsLBT = new QGroupBox(QStringLiteral("Channels"));
    auto *channels = new QHBoxLayout(fraChannelsLBT);
    chkChannelsLbtAll = new QCheckBox(QStringLiteral("all"));
    cmdChannelsLbt = new QPushButton(QStringLiteral("Select..."));
    channels->addWidget(chkChannelsLbtAll);
    channels->addWidget(cmdChannelsLbt);
    left->addWidget(fraChannelsLBT, 4, 1, Qt::AlignTop);

    auto *buttons = new QGridLayout;
    cmdRequest = new QPushButton(QStringLiteral("&GET Configuration"));
    cmdRequest->setDefault(true);
    cmdRequest->setAutoDefault(true);
    cmdSet = new QPushButton(QStringLiteral("&SET Configuration"));
    cmdReset = new QPushButton(QStringLiteral("&RESET to Factory Settings..."));
    cmdAdvanced = new QPushButton(QStringLiteral("&Advanced >>"));
    cmdPowerTab = new QPushButton(QStringLiteral("Edit Power Settings..."));
    chkOnTop = new QToolButton;
    pinicon::makePinButton(chkOnTop,
                           QStringLiteral("keep this window in front of the main window"));
    buttons->addWidget(cmdRequest, 0, 0);
    buttons->addWidget(cmdSet, 0, 1);
    buttons->addWidget(cmdReset, 0, 2);
    buttons->addWidget(cmdAdvanced, 1, 0);
    buttons->addWidget(cmdPowerTab, 1, 1);
    buttons->addWidget(chkOnTop, 1, 2, Qt::AlignRight);
    left->addLayout(buttons, 5, 0, 1, 2);

    // The advanced area: synthesizer and LEDs.
    advancedArea = new QWidget;
    // One container holds the synthesizer and LED groups, so a single setVisible() opens or closes
    // the whole area.
    auto *advanced = new QVBoxLayout(advancedArea);
    advanced->setContentsMargins(0, 0, 0, 0);
    fraSynthSettings = new QGroupBox(QStringLiteral("synth settings"));
    auto *synth = new QGridLayout(fraSynthSettings);
    txtRefCounter = textBox(ZubTextBox::RefCounter);
    txtProgCounter = textBox(ZubTextBox::ProgCounter);
    txtSwCounter = textBox(ZubTextBox::SwCounter);
    txtMaxChannel = textBox(ZubTextBox::MaxChannel);
    txtChannelStep = textBox(ZubTextBox::ChannelStep);
    txtChannelSelect = textBox(ZubTextBox::ChannelSelect);
    txtIso18000Interval = textBox(ZubTextBox::Iso18000Interval);
    txtHoppingInterval = textBox(ZubTextBox::HoppingInterval);
    row = 0;
    for (auto [caption, w] : std::initializer_list<std::pair<const char *, QLineEdit *>>{
             {"ref counter", txtRefCounter},
             {"prog counter", txtProgCounter},
             {"sw counter", txtSwCounter},
             {"max channel", txtMaxChannel},
             {"channel step", txtChannelStep},
             {"channel select", txtChannelSelect},
             {"int ISO18006b commands", txtIso18000Interval},
             {"int LBT / hopping", txtHoppingInterval}}) {
        auto *label = new QLabel(QLatin1String(caption));
        // This label is kept because applyAccessLevel() enables the channel select row separately
        // from the other rows.
        if (w == txtChannelSelect)
            lblChannelSelect = label;
        synth->addWidget(label, row, 0);
        synth->addWidget(w, row++, 1);
    }
    fraSynthOptions = new QGroupBox(QStringLiteral("options"));
    auto *synthOptions = new QGridLayout(fraSynthOptions);
    chkCS = new QCheckBox(QStringLiteral("CS"));
    chkLDS = new QCheckBox(QStringLiteral("LDS"));
    chkSW = new QCheckBox(QStringLiteral("SW"));
    chkFC = new QCheckBox(QStringLiteral("FC"));
    synthOptions->addWidget(chkCS, 0, 0);
    synthOptions->addWidget(chkLDS, 0, 1);
    synthOptions->addWidget(chkSW, 1, 0);
    synthOptions->addWidget(chkFC, 1, 1);
    lblOffTime = new QLabel(QStringLiteral("off time"));
    txtOffTimeForEtsi05W = textBox(ZubTextBox::OffTime);
    synthOptions->addWidget(lblOffTime, 2, 0);
    synthOptions->addWidget(txtOffTimeForEtsi05W, 2, 1);
    fraHopping = new QGroupBox(QStringLiteral("regulation"));
    auto *hopping = new QVBoxLayout(fraHopping);
    // The position is the value stored as the regulation, so 2 stands for "ETSI 0.5W". Reordering
    // the names would change what a stored value means, and each button in optRead needs a name
    // here.
    const char *regulations[] = {"FH", "ETSI2W", "ETSI 0.5W", "no regulation"};
    for (size_t i = 0; i < optRead.size(); ++i) {
        optRead[i] = new QRadioButton(QLatin1String(regulations[i]));
        hopping->addWidget(optRead[i]);
    }
    synthOptions->addWidget(fraHopping, 3, 0, 1, 2);
    synth->addWidget(fraSynthOptions, row, 0, 1, 2);
    advanced->addWidget(fraSynthSettings);

    fraLedControl = new QGroupBox(QStringLiteral("LED control"));
    auto *leds = new QGridLayout(fraLedControl);
    const char *ledNames[] = {"red", "yellow", "green"};
    for (size_t i = 0; i < cbLedControl.size(); ++i) {
        cbLedControl[i] = combo(ZubSettingsModel::ledEntries());
        leds->addWidget(new QLabel(QLatin1String(ledNames[i])), int(i), 0);
        leds->addWidget(cbLedControl[i], int(i), 1);
    }
    advanced->addWidget(fraLedControl);
    advanced->addStretch();
    columns->addWidget(advancedArea);
}

void frmZubSettings::wireEvents()
{
    // Wraps an effect into a slot that first collects, so the effect finds the new widget state in
    // the model. The slot takes no arguments, and Qt drops those of the signal. While refresh() is
    // writing the widgets it returns at once, since collecting then would overwrite model values
    // not yet shown.
    const auto changed = [this](auto &&effect) {
        return [this, effect] {
            if (m_refreshing)
                return;
            collect();
            effect();
        };
    };
    // Both wrappers collect; mark also flags the configuration as modified, while quiet leaves
    // that flag alone.
    const auto mark = changed([this] { m_model.markModified(); });
    const auto quiet = changed([] {});

    // The signals activated, clicked and textEdited come from user actions, not from
    // setCurrentIndex(), setChecked() or setText(). refresh() can therefore set these widgets
    // without starting the handlers.
    connect(cbMode, &QComboBox::activated, this, changed([this] { applyMode(); }));
    for (size_t i = 0; i < optTag.size(); ++i)
        connect(optTag[i], &QRadioButton::clicked, this, changed([this, i] {
                    applyTag(int(i));
                    m_model.markModified();
                }));
    connect(chkPortalMode, &QCheckBox::clicked, this, changed([this] {
                const bool on = chkPortalMode->isChecked();
                lblReadAttempts->setEnabled(on);
                txtLeseVersuchePortalMode->setEnabled(on);
            }));
    connect(chkChannelsLbtAll, &QCheckBox::clicked, this, changed([this] {
                // The channel selection itself is kept in the zub object, where channelsClicked()
                // reads it back, so the object is passed along.
                m_model.setChannelsAll(m_services.uhf->zub(), chkChannelsLbtAll->isChecked());
            }));
    connect(chkAntiCollison, &QCheckBox::clicked, this,
            changed([this] { antiCollisionClicked(); }));
    for (QCheckBox *box : {chkCS, chkFC, chkHfPowerOn, chkLDS, chkReportMode, chkReverseDataBytes,
                           chkSelftest, chkSingleShot, chkSUID, chkSW, chkTimeStamp})
        connect(box, &QCheckBox::clicked, this, mark);
    for (QComboBox *box : {cbBeeper, cbPower, cbLedControl[0], cbLedControl[1], cbLedControl[2]})
        connect(box, &QComboBox::activated, this, mark);
    // No mark from these.
    for (QComboBox *box :
         {cbTrigger, cbGoodRead, cbAddress[0], cbAddress[1], cbBytes[0], cbBytes[1]})
        connect(box, &QComboBox::activated, this, quiet);
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(chkFastMode),
                               static_cast<QAbstractButton *>(chkSkipEpcGen1CrcCheck),
                               static_cast<QAbstractButton *>(optTestPower[0]),
                               static_cast<QAbstractButton *>(optTestPower[1])})
        connect(b, &QAbstractButton::clicked, this, quiet);
    for (QRadioButton *b : optRead)
        connect(b, &QRadioButton::clicked, this, quiet);
    connect(txtLeseVersuchePortalMode, &QLineEdit::textEdited, this, quiet);
    for (const auto &[edit, box] : m_textBoxes) {
        // Plain copies for the lambda, since a structured binding cannot be captured before C++20.
        QLineEdit *e = edit;
        const ZubTextBox b = box;
        connect(e, &QLineEdit::textEdited, this, [this, e, b](const QString &text) {
            if (m_refreshing)
                return;
            // collect() stores the raw text of this box as well, so editText() has to come after
            // it for its result to be the one that stays in the model.
            collect();
            m_model.editText(b, text);
            // The box is rewritten only if the model holds something else than was typed, because
            // setText() moves the cursor to the end. It does not emit textEdited, so the handler
            // is not entered again.
            const QString limited = m_model.text(b);
            if (limited != text)
                e->setText(limited);
        });
    }

    connect(cmdRequest, &QPushButton::clicked, this, [this] {
        // hide() does not pass through closeEvent(), so the position is not saved at this point.
        hide();
        m_commands->get();
    });
    connect(cmdSet, &QPushButton::clicked, this, [this] {
        // set() works from the model, so the latest state of the widgets has to be there first.
        collect();
        m_commands->set();
    });
    connect(cmdReset, &QPushButton::clicked, this, [this] { m_commands->reset(); });
    connect(cmdStartTest, &QPushButton::clicked, this, [this] { testStartClicked(); });
    connect(cmdAdvanced, &QPushButton::clicked, this, [this] { advancedClicked(); });
    connect(cmdPowerTab, &QPushButton::clicked, this,
            [this] { m_services.dialogs->run(ZubOptionDialogs::Dialog::PowerPresets, this); });
    connect(cmdProgData, &QPushButton::clicked, this, [this] {
        m_services.dialogs->run(ZubOptionDialogs::Dialog::WriteData, this);
        raise();
    });
    connect(cmdChannelsLbt, &QPushButton::clicked, this, [this] { channelsClicked(); });
    connect(cmdTagOptions, &QPushButton::clicked, this, [this] { tagOptionsClicked(); });
    connect(chkOnTop, &QToolButton::clicked, this, [this](bool on) { onTopClicked(on); });
    connect(mnuLoadConfiguration, &QAction::triggered, this, [this] { loadClicked(); });
    connect(mnuSaveConfiguration, &QAction::triggered, this, [this] { saveClicked(); });
    // Unlike the close box, the menu entry really closes the window.
    connect(mnuClose, &QAction::triggered, this, [this] { unload(); });
}

void frmZubSettings::applyGates()
{
    // The constructor runs this, so the gates reflect the firmware value the zub object holds at
    // that time.
    const ZubSettingsGates g = ZubSettingsModel::gates(m_services.uhf->zub().firmware());
    lblOffTime->setVisible(g.offTimeShown);
    txtOffTimeForEtsi05W->setVisible(g.offTimeShown);
    fraPortalMode->setVisible(g.portalFrameShown);
    cmdTagOptions->setVisible(g.tagOptionsShown);
    chkSkipEpcGen1CrcCheck->setVisible(g.skipGen1CrcShown);
    // The index is fixed: button 6 is also the one for which tagOptionsClicked() opens the options
    // with UID. Inserting a caption before it would break both places.
    optTag[6]->setVisible(g.tagWithUidShown);
    fraChannelsLBT->setVisible(g.channelsFrameShown);
    // Only the enabling is decided here; whether the button is shown depends on the mode and is
    // set by applyMode().
    cmdStartTest->setEnabled(g.startTestEnabled);
    chkSUID->setVisible(g.suidShown);
    // Until "on" is checked.
    lblReadAttempts->setEnabled(false);
    txtLeseVersuchePortalMode->setEnabled(false);
}

void frmZubSettings::applyMode()
{
    // With no mode chosen the present visibility stays as it is, which covers the time before the
    // mode box is filled.
    if (cbMode->currentIndex() < 0)
        return;
    // The answer comes from the model and not from the box, so the model must already hold the
    // chosen mode. The event wrapper ensures this by collecting first, and refresh() by starting
    // from the model.
    const ZubModeVisibility v = m_model.modeVisibility();
    cmdProgData->setEnabled(v.progDataEnabled);
    for (size_t i = 0; i < 2; ++i) {
        Label6[i]->setVisible(v.addressLabelsShown);
        Label6[i]->setEnabled(v.boxesEnabled);
        cbAddress[i]->setEnabled(v.boxesEnabled);
        cbBytes[i]->setEnabled(v.boxesEnabled);
    }
    cbAddress[0]->setVisible(v.readBoxesShown);
    cbBytes[0]->setVisible(v.readBoxesShown);
    cbAddress[1]->setVisible(v.writeBoxesShown);
    cbBytes[1]->setVisible(v.writeBoxesShown);
    fraTestPower->setVisible(v.testPowerShown);
    cmdStartTest->setVisible(v.startTestShown);
    // The opposite of the line before, so one of the two buttons is visible in every mode and they
    // never appear together.
    cmdProgData->setVisible(!v.startTestShown);
}

void frmZubSettings::applyTag(int button)
{
    // The button is the position in optTag. A value of -1 is not passed in: refresh() tests for
    // it, and the click handler supplies a real position.
    const ZubTagEnabling e =
        ZubSettingsModel::tagEnabling(button, m_services.uhf->zub().firmware(),
                                      m_services.sender->state().identity.hardwareVersion);
    chkSUID->setEnabled(e.suidEnabled);
    cmdTagOptions->setEnabled(e.tagOptionsEnabled);
    chkSkipEpcGen1CrcCheck->setEnabled(e.skipGen1CrcEnabled);
    chkFastMode->setEnabled(e.fastModeEnabled);
}

void frmZubSettings::applyAccessLevel(int level)
{
    const ZubAccessEnabling e = ZubAccess::enablingOf(level);
    // The order runs from the outer frames to the inner ones, because each enableChildren() call
    // also sets nested frames that the later lines must be able to override.
    fraLedControl->setEnabled(e.ledFrame);
    enableChildren(fraLedControl, e.ledFrame);
    fraSynthSettings->setEnabled(e.synthFrame);
    // This also sets the channel select row and the options frame, which are direct children. With
    // the frame enabled, synthChildren false and channelSelect true, the next two lines leave that
    // row usable among disabled ones.
    enableChildren(fraSynthSettings, e.synthChildren);
    lblChannelSelect->setEnabled(e.channelSelect);
    txtChannelSelect->setEnabled(e.channelSelect);
    fraSynthOptions->setEnabled(e.synthOptionsFrame);
    enableChildren(fraSynthOptions, e.synthOptionsFrame);
    fraHopping->setEnabled(e.regulationFrame);
    enableChildren(fraHopping, e.regulationFrame);
    cmdPowerTab->setVisible(e.powerTabShown);
}

void frmZubSettings::applyCaption()
{
    // Reads the modified flag at the moment of the call, so it has to be called again after the
    // flag changes.
    setWindowTitle(QLatin1String(Caption) + (m_model.modified() ? QStringLiteral("*") : QString()));
}

void frmZubSettings::refresh()
{
    const ZubSettingsControls &c = m_model.controls();
    // Taken before the box is overwritten, so that the end of the method can tell whether the
    // value changed.
    const bool antiCollisionBefore = chkAntiCollison->isChecked();
    m_refreshing = true;
    cbMode->clear();
    for (const auto &[caption, data] : c.modeEntries)
        cbMode->addItem(caption, data);
    // Has to follow the refill: the first entry added to the empty box becomes current by itself,
    // and a model value of -1 would otherwise show as mode 0.
    select(cbMode, c.mode);
    chkAntiCollison->setChecked(c.antiCollision);
    chkSUID->setChecked(c.suid);
    chkPortalMode->setChecked(c.portalOn);
    chkFastMode->setChecked(c.fastMode);
    selectButton(optTestPower, c.testPower);
    selectButton(optTag, c.tag);
    select(cbBeeper, c.beeper);
    for (size_t i = 0; i < 3; ++i)
        select(cbLedControl[i], c.led[i]);
    // The list is rebuilt on each refresh because the labels can differ. An index that no longer
    // fits leaves the box without a selection: with three labels, a power of 4 selects nothing.
    cbPower->clear();
    cbPower->addItems(c.powerLabels);
    select(cbPower, c.power);
    chkHfPowerOn->setChecked(c.hfPowerOn);
    chkSkipEpcGen1CrcCheck->setChecked(c.skipGen1Crc);
    chkReportMode->setChecked(c.reportMode);
    chkSelftest->setChecked(c.selftest);
    chkTimeStamp->setChecked(c.timeStamp);
    chkSingleShot->setChecked(c.singleShot);
    selectButton(optRead, c.regulation);
    chkCS->setChecked(c.cs);
    chkLDS->setChecked(c.lds);
    chkFC->setChecked(c.fc);
    chkSW->setChecked(c.sw);
    select(cbTrigger, c.trigger);
    select(cbGoodRead, c.goodRead);
    chkChannelsLbtAll->setChecked(c.channelsAll);
    for (size_t i = 0; i < 2; ++i) {
        select(cbAddress[i], c.address[i]);
        select(cbBytes[i], c.blocks[i]);
    }
    chkReverseDataBytes->setChecked(c.reverseDataBytes);
    // setText() cuts the text to the box's maximum length. A trigger time of 123456 would show as
    // 12345, and the next collect() would store the shortened value.
    for (const auto &[edit, box] : m_textBoxes)
        edit->setText(m_model.text(box));
    txtLeseVersuchePortalMode->setText(c.portalReadAttempts);
    m_refreshing = false;

    // What the controls' own events do when a show sets them.
    applyMode();
    // Without a chosen tag the enabling from the last one stays in place.
    if (c.tag >= 0)
        applyTag(c.tag);
    lblReadAttempts->setEnabled(c.portalOn);
    txtLeseVersuchePortalMode->setEnabled(c.portalOn);
    // The access rules are applied again only when the anticollision value has really changed, as
    // a click on the box would do.
    if (c.antiCollision != antiCollisionBefore)
        applyAccessLevel(m_access.level());
    applyCaption();
}

void frmZubSettings::collect()
{
    // Writes straight into the model's own values and leaves the modified flag to the handlers.
    // Before the first refresh() the mode and power boxes are empty, so a call at that stage would
    // store -1 for both.
    ZubSettingsControls &c = m_model.controls();
    // The list position is stored, not the data attached to the entry; -1 means no choice, which
    // select() accepts on the way back.
    c.mode = cbMode->currentIndex();
    c.antiCollision = chkAntiCollison->isChecked();
    c.suid = chkSUID->isChecked();
    c.portalOn = chkPortalMode->isChecked();
    c.fastMode = chkFastMode->isChecked();
    c.testPower = checkedButton(optTestPower);
    c.tag = checkedButton(optTag);
    c.beeper = cbBeeper->currentIndex();
    for (size_t i = 0; i < 3; ++i)
        c.led[i] = cbLedControl[i]->currentIndex();
    c.power = cbPower->currentIndex();
    c.hfPowerOn = chkHfPowerOn->isChecked();
    c.skipGen1Crc = chkSkipEpcGen1CrcCheck->isChecked();
    c.reportMode = chkReportMode->isChecked();
    c.selftest = chkSelftest->isChecked();
    c.timeStamp = chkTimeStamp->isChecked();
    c.singleShot = chkSingleShot->isChecked();
    c.regulation = checkedButton(optRead);
    c.cs = chkCS->isChecked();
    c.lds = chkLDS->isChecked();
    c.fc = chkFC->isChecked();
    c.sw = chkSW->isChecked();
    c.trigger = cbTrigger->currentIndex();
    c.goodRead = cbGoodRead->currentIndex();
    c.channelsAll = chkChannelsLbtAll->isChecked();
    for (size_t i = 0; i < 2; ++i) {
        c.address[i] = cbAddress[i]->currentIndex();
        c.blocks[i] = cbBytes[i]->currentIndex();
    }
    c.reverseDataBytes = chkReverseDataBytes->isChecked();
    // text() returns a reference here, so the assignment changes the model directly and skips the
    // limiting done by editText().
    for (const auto &[edit, box] : m_textBoxes)
        m_model.text(box) = edit->text();
    c.portalReadAttempts = txtLeseVersuchePortalMode->text();
    applyCaption();
}

void frmZubSettings::showKonfigurationsRegister()
{
    m_commands->showRegister();
}

void frmZubSettings::showAndRaise()
{
    Windows::bringToFront(this);
}

void frmZubSettings::antiCollisionClicked()
{
    m_model.markModified();
    applyAccessLevel(m_access.level());
    // The collect() in the event wrapper drew the caption before the flag was set, so it is drawn
    // once more.
    applyCaption();
}

void frmZubSettings::advancedClicked()
{
    // The login and the access rules matter only for opening; closing the area goes straight to
    // toggle().
    if (!m_access.expanded()) {
        if (m_access.loginWanted(m_services.ctrlHeld())) {
            frmLogin login(this, m_access.presetUserName());
            login.exec();
            // The digest is read after the dialog has ended, and judging the entry is left to
            // loginFinished(). A cancelled login also gets there, with ok() false, and the code
            // then goes on to toggle().
            const QString digest =
                m_services.ini
                    ? m_services.ini->GetString(QLatin1String(ZubAccess::Section),
                                                QLatin1String(ZubAccess::DigestKey), QString())
                    : QString();
            m_access.loginFinished(login.ok(), login.UserName(), login.PassWord(), digest);
        }
        // Applied before the area becomes visible, so it opens with the enabling of the current
        // level.
        applyAccessLevel(m_access.level());
    }
    m_access.toggle();
    advancedArea->setVisible(m_access.expanded());
    cmdAdvanced->setText(m_access.buttonCaption());
    // Fits the window to its contents at once after the area has been shown or hidden.
    adjustSize();
}

void frmZubSettings::tagOptionsClicked()
{
    using D = ZubOptionDialogs::Dialog;
    const int button = checkedButton(optTag);
    const D dialogs[] = {D::IsoBOptions, D::Gen2Options};
    // Buttons 0 and 1 index the array directly and the result of their dialogs is not used. For 5
    // and 6 a true result marks the configuration as modified. Buttons 2 to 4, and no button at
    // all, open nothing.
    if (button == 0 || button == 1) {
        m_services.dialogs->run(dialogs[button], this);
    } else if (button == 5 || button == 6) {
        if (m_services.dialogs->run(button == 5 ? D::TagiduOptions : D::TagiduWithUidOptions,
                                    this)) {
            m_model.markModified();
            applyCaption();
        }
    }
}

void frmZubSettings::channelsClicked()
{
    if (m_services.dialogs->run(ZubOptionDialogs::Dialog::LbtChannels, this)) {
        // True only if every bit of the mask is set; bits outside it are ignored. If the mask were
        // 0x0F, 0x1F would count as all and 0x07 would not. The inner parentheses are needed
        // because == binds tighter than &.
        const bool all = (m_services.uhf->zub().ChannelSelection() &
                          ZubSettingsModel::AllChannels) == ZubSettingsModel::AllChannels;
        m_model.controls().channelsAll = all;
        // setChecked() does not emit clicked, so setChannelsAll() is not run and the selection
        // just made in the dialog is kept.
        chkChannelsLbtAll->setChecked(all);
    }
}

void frmZubSettings::testStartClicked()
{
    // This button is not connected through the collecting wrapper, so the handler collects by
    // itself before the test reads the model.
    collect();
    m_commands->testStart();
}

void frmZubSettings::loadClicked()
{
    // The model is brought up to date with the screen before load() runs, so the command starts
    // from what the user sees.
    collect();
    m_commands->load();
    // Redrawn from whatever modified flag load() leaves behind.
    applyCaption();
}

void frmZubSettings::saveClicked()
{
    // What is saved comes from the model, so the widgets are read first.
    collect();
    m_commands->save();
}

void frmZubSettings::onTopClicked(bool on)
{
    // Releasing the pin unloads the window completely instead of only hiding it.
    if (!on) {
        unload();
        return;
    }
    // The window is owned by the main window and stays in front of it.
    showAndRaise();
}

void frmZubSettings::savePlacement()
{
    if (m_services.windows)
        m_services.windows->saveWindowPosition(this, PlacementKey);
}

void frmZubSettings::unload()
{
    // Must be set before close(), because closeEvent() runs inside that call and uses the flag to
    // tell an unload from a click on the close box.
    m_unloading = true;
    close();
}

void frmZubSettings::closeEvent(QCloseEvent *event)
{
    // Done before the two paths part, so the position is stored both on hiding and on unloading.
    savePlacement();
    if (!m_unloading) {
        // The close box only hides: the next reply finds the window as it
        // was.
        event->ignore();
        hide();
        return;
    }
    // Reached only on an unload. The optional callback comes after the base class has handled the
    // event.
    QWidget::closeEvent(event);
    if (onUnloaded)
        onUnloaded();
}

bool frmZubSettings::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (!edit)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        // Focus can arrive before the mouse press that caused it is handled, and that press would
        // then clear the selection. The zero timer selects the text afterwards, and with edit as
        // its context it is dropped if the box is destroyed.
        QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
    } else if (event->type() == QEvent::KeyPress && edit != txtOffTimeForEtsi05W) {
        // Only digits, Backspace, Enter and Esc are typed into the numbers.
        auto *key = static_cast<QKeyEvent *>(event);
        // Keys such as the arrows carry no text and pass. The off time box is left out of this
        // check and takes any character, which then goes through editText().
        const QString text = key->text();
        const bool control = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Return ||
                             key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape;
        const bool typed = !text.isEmpty() && text.at(0).isPrint();
        // Only one ASCII digit is let through: "7" passes, while "a", "-", "." and a space are
        // refused. The limit of 0x80 is needed because isDigit() also accepts digits of other
        // scripts.
        if (typed && !control &&
            !(text.size() == 1 && text.at(0).isDigit() && text.at(0).unicode() < 0x80)) {
            QApplication::beep();
            // Returning true ends the event here, so the box never sees the refused key.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
