/*
 * Shows the reader configuration and takes the operator's edits back. refresh() copies the model's
 * controls, the visibility and the check result into the widgets; controlsChanged() copies the
 * widgets back into the model, with lists travelling as row indexes and -1 for no choice. The
 * buttons and file entries pass their work to ReaderConfiguration, which reaches the window
 * through the view it registers in the constructor. The title bar only hides the window, while
 * unload() closes it for real and makes the next show a new load. Pinning decides whether the main
 * window is its parent, and a keeper object covers the time when it is not.
 */
#include "frmReaderSettings.h"

#include "PinIcon.h"
#include "ReaderConfiguration.h"
#include "WindowKeys.h"
#include "Windows.h"
#include "frmProgData.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <initializer_list>
#include <utility>

namespace {
const QString PlacementKey = QLatin1String(windowkeys::frmReaderSettings);
const QString FileFilter = QStringLiteral("Configuration (*.cfg);;All (*.*)");

// Restyled only when its colour changes: a style sheet set again repolishes
// the control and everything in it, and every version reply refreshes the
// window.
void setRed(QWidget *w, bool red)
{
    // The empty sheet gives the control its normal colour back. This function replaces the whole
    // sheet, so a control passed here can't carry other styling of its own.
    const QString sheet = red ? QStringLiteral("color: red") : QString();
    if (w->styleSheet() != sheet)
        w->setStyleSheet(sheet);
}

// An index past the end clears the box instead of keeping the old choice: in a list of 9 entries,
// 8 picks the last one and 9 becomes -1. A -1 from the model passes through and clears it too.
void select(QComboBox *box, int index)
{
    box->setCurrentIndex(index < box->count() ? index : -1);
}

// Rebuilds the list only when its length differs, so the entries are taken to depend on the count
// alone. A rebuilt list starts on its first entry, as Qt selects the first item added to an empty
// box; the caller must select again afterwards.
void refill(QComboBox *box, int count)
{
    if (box->count() == count)
        return;
    box->clear();
    box->addItems(ReaderSettingsModel::countEntries(count));
}

// Ties the window's life to its owner also while the window stands on its
// own on screen (not pinned, so not the owner's child): the owner's close
// unloads it, the owner's end deletes it.
class WindowKeeper : public QObject
{
public:
    // Being a child of the owner, the keeper is destroyed with it, and that is what triggers the
    // delete below. The owner must not be null.
    WindowKeeper(QWidget *owner, frmReaderSettings *window)
        : QObject(owner)
        , m_window(window)
    {
        owner->installEventFilter(this);
    }
    // A pinned window is also the owner's child and may be deleted before the keeper. The QPointer
    // is null by then, so the window is not deleted twice.
    ~WindowKeeper() override { delete m_window.data(); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter runs before the owner handles its own close, so the window stores its
        // placement while the owner still exists. The event is then passed on, not swallowed.
        if (event->type() == QEvent::Close && watched == parent() && m_window)
            m_window->unload();
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<frmReaderSettings> m_window;
};
} // namespace

// A second call returns the window already registered and ignores its `owner` and `windows`. With
// no view, or a view of another class, the cast gives null and a new window is made, which
// registers itself and stays hidden until it is shown.
frmReaderSettings *frmReaderSettings::attach(ReaderConfiguration &config, QWidget *owner,
                                             Windows *windows)
{
    if (auto *existing = dynamic_cast<frmReaderSettings *>(config.view()))
        return existing;
    return new frmReaderSettings(config, owner, windows);
}

// Starts without a parent, even when an owner is given; followPin() further down sets the parent
// once the pin state is known. `config` and `windows` are still used in the destructor, so both
// must outlive the window.
frmReaderSettings::frmReaderSettings(ReaderConfiguration &config, QWidget *owner, Windows *windows)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_config(config)
    , m_windows(windows)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("frmReaderSettings"));
    // The main window's close ends the program whether this window is open
    // or not.
    setAttribute(Qt::WA_QuitOnClose, false);
    // The owner deletes the keeper, so no pointer to it is kept here. Without an owner there is no
    // keeper, and whoever created the window must delete it.
    if (owner)
        new WindowKeeper(owner, this);
    auto *grid = new QGridLayout(this);
    // A fixed border: the window takes the size of what it shows, so it
    // shortens by the long-range frame for every reader but the long-range
    // one.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    auto *frameMode = new QGroupBox(QStringLiteral("read/write mode"));
    auto *modeLayout = new QGridLayout(frameMode);
    cbMode = combo(ReaderSettingsModel::modeEntries());
    cmdProgData = new QPushButton(QStringLiteral("prog data..."));
    cmdProgData->setEnabled(false);
    modeLayout->addWidget(cbMode, 0, 0);
    modeLayout->addWidget(cmdProgData, 1, 0);
    Label5 = new QLabel(QStringLiteral("address"));
    Label6 = new QLabel(QStringLiteral("blocks"));
    modeLayout->addWidget(Label5, 0, 1);
    modeLayout->addWidget(Label6, 0, 2);
    // Both pairs are put into the same two grid cells. refresh() shows at most one of them, so
    // they never overlap on screen.
    for (int i = 0; i < 2; ++i) {
        cbAddress[size_t(i)] = combo(ReaderSettingsModel::addressEntries(i));
        cbBytes[size_t(i)] = combo(ReaderSettingsModel::countEntries(9));
        modeLayout->addWidget(cbAddress[size_t(i)], 1, 1);
        modeLayout->addWidget(cbBytes[size_t(i)], 1, 2);
    }
    Label7 = new QLabel(QStringLiteral("Blocksize"));
    modeLayout->addWidget(Label7, 0, 3);
    // The two buttons exclude each other because they share frameMode as their parent. Moving one
    // into another frame would let both be checked.
    optBlockSize[0] = new QRadioButton(QStringLiteral("4 Bytes"));
    optBlockSize[1] = new QRadioButton(QStringLiteral("8 Bytes"));
    modeLayout->addWidget(optBlockSize[0], 1, 3);
    modeLayout->addWidget(optBlockSize[1], 2, 3);
    grid->addWidget(frameMode, 0, 0);

    frameTags = new QGroupBox(QStringLiteral("tags"));
    auto *tagLayout = new QGridLayout(frameTags);
    for (int i = 0; i < 8; ++i) {
        chkTag[size_t(i)] = new QCheckBox;
        // Four boxes to a row: box 5 goes to row 1, column 1. Rows 0 and 1 are then full and the
        // AFI list takes row 2. The captions come later, from refresh().
        tagLayout->addWidget(chkTag[size_t(i)], i / 4, i % 4);
    }
    cbAFI = combo(ReaderSettingsModel::afiEntries());
    Label4 = new QLabel(QStringLiteral("AFI"));
    tagLayout->addWidget(Label4, 2, 0);
    tagLayout->addWidget(cbAFI, 2, 1);
    grid->addWidget(frameTags, 1, 0);

    frameTrigger = new QGroupBox(QStringLiteral("trigger mode"));
    auto *trigLayout = new QHBoxLayout(frameTrigger);
    cbTrigger = combo(ReaderSettingsModel::triggerEntries());
    txtTriggerZeit = new QLineEdit;
    txtTriggerZeit->setMaxLength(4);
    // Five digits and 16 pixels leave some slack around the four characters the box accepts. The
    // second time box uses the same width.
    const int timeWidth =
        txtTriggerZeit->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16;
    txtTriggerZeit->setMaximumWidth(timeWidth);
    trigLayout->addWidget(cbTrigger);
    trigLayout->addWidget(new QLabel(QStringLiteral("time")));
    trigLayout->addWidget(txtTriggerZeit);
    trigLayout->addStretch(1);
    grid->addWidget(frameTrigger, 2, 0);

    auto *frameOutput = new QGroupBox(QStringLiteral("output control"));
    auto *outLayout = new QHBoxLayout(frameOutput);
    cbGoodRead = combo(ReaderSettingsModel::goodReadEntries());
    txtGoodReadZeit = new QLineEdit;
    txtGoodReadZeit->setMaxLength(4);
    txtGoodReadZeit->setMaximumWidth(timeWidth);
    outLayout->addWidget(cbGoodRead);
    outLayout->addWidget(new QLabel(QStringLiteral("time")));
    outLayout->addWidget(txtGoodReadZeit);
    outLayout->addStretch(1);
    grid->addWidget(frameOutput, 3, 0);

    frameLongRange = new QGroupBox(QStringLiteral("long range settings"));
    auto *lr = new QGridLayout(frameLongRange);
    QStringList levels;
    for (int i = 0; i <= 255; ++i)
        levels << QString::number(i);
    // The level list built above has 256 entries whose index equals the number shown, so row 0
    // reads "0" and row 255 reads "255".
    cbPower = combo(ReaderSettingsModel::powerEntries());
    cbEasLevel = combo(levels);
    cbTagsInField = combo(ReaderSettingsModel::tagsInFieldEntries());
    cbIcodeMode = combo({QStringLiteral("normal"), QStringLiteral("fast")});
    cbIsoMode = combo({QStringLiteral("normal"), QStringLiteral("fast")});
    cbIsoModulation = combo({QStringLiteral("100%"), QStringLiteral("10%")});
    cbIsoCarrier = combo({QStringLiteral("FSK"), QStringLiteral("ASK")});
    cbIsoDataRate = combo({QStringLiteral("low"), QStringLiteral("high")});
    // RF power on top; the ICODE1 and the ISO settings each in their own
    // frame, so the two "Mode" lists are told apart.
    lr->addWidget(new QLabel(QStringLiteral("RF-Power")), 0, 0);
    lr->addWidget(cbPower, 0, 1);
    using Rows = std::initializer_list<std::pair<const char *, QComboBox *>>;
    // Builds a captioned frame with one label and list per row. The boxes must exist already,
    // since only their pointers are passed; the layout makes them children of the frame.
    const auto innerFrame = [](const QString &caption, Rows rows) {
        auto *frame = new QGroupBox(caption);
        auto *layout = new QGridLayout(frame);
        int row = 0;
        for (const auto &[label, box] : rows) {
            layout->addWidget(new QLabel(QLatin1String(label)), row, 0);
            layout->addWidget(box, row, 1);
            ++row;
        }
        // The empty row after the last one takes the spare height, so the entries stay together at
        // the top. With the three ICODE1 rows, 0 to 2, that is row 3.
        layout->setRowStretch(row, 1);
        return frame;
    };
    lr->addWidget(
        innerFrame(QStringLiteral("ICODE1 options"), Rows{{"EAS-Level", cbEasLevel},
                                                          {"Tags in field", cbTagsInField},
                                                          {"Mode", cbIcodeMode}}),
        1, 0, 1, 2);
    lr->addWidget(innerFrame(QStringLiteral("ISO options"), Rows{{"Mode", cbIsoMode},
                                                                 {"Modulation", cbIsoModulation},
                                                                 {"Subcarrier", cbIsoCarrier},
                                                                 {"Data rate", cbIsoDataRate}}),
                  0, 2, 2, 1);
    grid->addWidget(frameLongRange, 4, 0, 1, 2);

    auto *frameOptions = new QGroupBox(QStringLiteral("options"));
    auto *opt = new QVBoxLayout(frameOptions);
    chkOnTop = new QToolButton;
    pinicon::makePinButton(chkOnTop, QStringLiteral("stay on top"));
    chkOnTop->setObjectName(QStringLiteral("chkOnTop"));
    opt->addWidget(chkOnTop, 0, Qt::AlignRight);
    chkAntiCollison = new QCheckBox(QStringLiteral("anticollsion"));
    chkSingleShot = new QCheckBox(QStringLiteral("singleshot"));
    chkVorspannen = new QCheckBox(QStringLiteral("preload"));
    chkSNR = new QCheckBox(QStringLiteral("SNR"));
    chkBCC = new QCheckBox(QStringLiteral("BCC"));
    chkFSF = new QCheckBox(QStringLiteral("FSF"));
    chkReportMode = new QCheckBox(QStringLiteral("report mode"));
    chkReverseDataBytes = new QCheckBox(QStringLiteral("reverse data bytes"));
    chkMod100Percent = new QCheckBox(QStringLiteral("modulation 100%"));
    for (QCheckBox *b : {chkAntiCollison, chkSingleShot, chkVorspannen, chkSNR, chkBCC, chkFSF,
                         chkReportMode, chkReverseDataBytes, chkMod100Percent})
        opt->addWidget(b);
    grid->addWidget(frameOptions, 0, 1, 2, 1);

    auto *buttons = new QVBoxLayout;
    cmdRequest = new QPushButton(QStringLiteral("GET Configuration"));
    cmdRequest->setDefault(true);
    cmdSet = new QPushButton(QStringLiteral("SET Configuration"));
    cmdReset = new QPushButton(QStringLiteral("RESET to Factory Settings"));
    buttons->addWidget(cmdRequest);
    buttons->addWidget(cmdSet);
    buttons->addWidget(cmdReset);
    grid->addLayout(buttons, 2, 1, 2, 1);
    StatusBar1 = new QStatusBar;
    StatusBar1->setSizeGripEnabled(false);
    // The message line keeps its room while hidden: the window's height
    // stays when a message comes or goes.
    QSizePolicy keepRoom = StatusBar1->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    StatusBar1->setSizePolicy(keepRoom);
    StatusBar1->hide();
    grid->addWidget(StatusBar1, 5, 0, 1, 2);

    // Edits that run the checks; the rest only reach the model.
    for (QComboBox *b : {cbAddress[0], cbAddress[1], cbAFI, cbBytes[0], cbBytes[1], cbEasLevel,
                         cbGoodRead, cbIcodeMode, cbIsoCarrier, cbIsoDataRate, cbIsoMode,
                         cbIsoModulation, cbPower, cbTagsInField, cbTrigger, cbMode})
        connect(b, &QComboBox::activated, this, [this] { controlsChanged(true); });
    // activated(), clicked() and textEdited() answer to the operator's actions and not to
    // setCurrentIndex(), setChecked() or setText(), so filling the window in refresh() does not
    // come back as an edit.
    for (QCheckBox *b : {chkAntiCollison, chkBCC, chkSingleShot, chkSNR, chkVorspannen})
        connect(b, &QCheckBox::clicked, this, [this] { controlsChanged(true); });
    for (QCheckBox *b : chkTag)
        connect(b, &QCheckBox::clicked, this, [this] { controlsChanged(true); });
    for (QCheckBox *b : {chkReportMode, chkReverseDataBytes, chkFSF, chkMod100Percent})
        connect(b, &QCheckBox::clicked, this, [this] { controlsChanged(false); });
    for (QLineEdit *e : {txtTriggerZeit, txtGoodReadZeit})
        connect(e, &QLineEdit::textEdited, this, [this] { controlsChanged(true); });
    for (QRadioButton *r : optBlockSize)
        connect(r, &QRadioButton::clicked, this, [this] {
            // The model refills the count lists and keeps a count only while
            // the new list has it; the boxes show that before they are read
            // back, so SET sends the counts on screen.
            m_config.model().setBlockSize8(optBlockSize[1]->isChecked());
            refresh();
            controlsChanged(true);
        });

    connect(cmdRequest, &QPushButton::clicked, this, [this] { m_config.requestConfiguration(); });
    connect(cmdSet, &QPushButton::clicked, this, [this] {
        // Reads the controls into the model once more, so the model matches the screen when SET
        // goes out. The checks are left out here.
        controlsChanged(false);
        m_config.setConfiguration();
    });
    connect(cmdReset, &QPushButton::clicked, this, [this] {
        // Only an explicit Yes resets the reader. No is the default button, so a quick Enter
        // changes nothing, and Esc counts as Cancel.
        const auto answer = QMessageBox::question(
            this, windowTitle(), QStringLiteral("Reset to factory settings ?"),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No);
        if (answer == QMessageBox::Yes)
            m_config.resetToFactorySettings();
    });
    connect(cmdProgData, &QPushButton::clicked, this, [this] {
        // The dialog gets the configuration register itself, not the controls in the model. exec()
        // returns only when the dialog is closed, and the window is then brought forward again.
        frmProgData dialog(m_config.configurationRegister(), this);
        dialog.exec();
        raise();
    });

    // "File" and "Options" are popups only, never in a menu bar; the file
    // entries' keys work while the window is active.
    mnuFile = new QMenu(QStringLiteral("File"), this);
    mnuLoadConfiguration = mnuFile->addAction(QStringLiteral("load configuration from file..."));
    mnuLoadConfiguration->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(mnuLoadConfiguration, &QAction::triggered, this,
            &frmReaderSettings::loadConfigurationFile);
    mnuSaveConfiguration = mnuFile->addAction(QStringLiteral("save configuration to file..."));
    mnuSaveConfiguration->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(mnuSaveConfiguration, &QAction::triggered, this,
            &frmReaderSettings::saveConfigurationFile);
    // A menu that is only popped up takes no part in the window's shortcuts. Adding the actions to
    // the window as well is what makes Ctrl+O and Ctrl+S work.
    addAction(mnuLoadConfiguration);
    addAction(mnuSaveConfiguration);
    mnuOptions = new QMenu(QStringLiteral("Options"), this);
    mnuAllowMiscTagsButton = mnuOptions->addAction(QStringLiteral("Allow \"other tags\" Button"));
    mnuAllowMiscTagsButton->setCheckable(true);
    // The click flips the action's own check mark, but the setting itself is held by m_config.
    // contextMenuEvent() therefore sets the mark from there before each popup.
    connect(mnuAllowMiscTagsButton, &QAction::triggered, this,
            [this] { m_config.toggleMiscTagsButton(); });

    // The stored pin state must be in the box before the next two calls, which read it from there.
    // Without `windows` the box starts cleared and the window stands on its own.
    if (m_windows)
        chkOnTop->setChecked(m_windows->pinned(PlacementKey));
    m_config.setPinned(chkOnTop->isChecked());
    followPin(chkOnTop->isChecked());
    connect(chkOnTop, &QToolButton::clicked, this, &frmReaderSettings::onTopClicked);

    // The window sees F3 and F4 before its controls do (a combo box would
    // open its list on F4).
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);

    // Registered only now, when every control exists, because the configuration may call the view
    // from here on. A control created after the loop above would miss the F3 and F4 filter.
    m_config.setView(this);
    refresh();
}

// A window that was only hidden has not stored its placement yet, so it is done here; after
// unload() savePlacement() finds nothing new to store. The view is cleared only if it is still
// this window, so another one registered since is left alone.
frmReaderSettings::~frmReaderSettings()
{
    // Program end: the owner goes and takes the window with it.
    if (!m_unloading)
        savePlacement();
    if (m_config.view() == this)
        m_config.setView(nullptr);
}

QComboBox *frmReaderSettings::combo(const QStringList &entries)
{
    // The box has no parent until a layout takes it, so each one made here must be added to a
    // layout.
    auto *box = new QComboBox;
    box->addItems(entries);
    // Qt selects the first item added to an empty list. Without this line a setting that is not
    // yet known would look like a real choice.
    box->setCurrentIndex(-1);
    return box;
}

void frmReaderSettings::refresh()
{
    // While this is set controlsChanged() returns at once, so a half-filled window can't be copied
    // over the model. Each path out of this function must clear it again, or later edits would be
    // lost.
    m_refreshing = true;
    const ReaderSettingsControls &c = m_config.model().controls();
    select(cbAFI, c.afi);
    select(cbGoodRead, c.goodRead);
    select(cbTrigger, c.trigger);
    select(cbMode, c.mode);
    for (size_t i = 0; i < 2; ++i) {
        select(cbAddress[i], c.address[i]);
        // The list must have its new length before the choice is made. If it shrinks from 9
        // entries to 5 and the model still holds index 7, select() leaves the box empty.
        refill(cbBytes[i], c.blockListCount[i]);
        select(cbBytes[i], c.blocks[i]);
    }
    select(cbPower, c.power);
    select(cbEasLevel, c.easLevel);
    select(cbTagsInField, c.tagsInField);
    select(cbIcodeMode, c.icodeMode);
    select(cbIsoMode, c.isoMode);
    select(cbIsoModulation, c.isoModulation);
    select(cbIsoCarrier, c.isoCarrier);
    select(cbIsoDataRate, c.isoDataRate);
    // Setting the text again would move the cursor to the end and drop the selection, which would
    // disturb an operator who is typing while a reply refreshes the window.
    if (txtTriggerZeit->text() != c.triggerTime)
        txtTriggerZeit->setText(c.triggerTime);
    if (txtGoodReadZeit->text() != c.goodReadTime)
        txtGoodReadZeit->setText(c.goodReadTime);
    for (size_t i = 0; i < 8; ++i)
        chkTag[i]->setChecked(c.tag[i]);
    chkReverseDataBytes->setChecked(c.reverseDataBytes);
    chkAntiCollison->setChecked(c.antiCollision);
    chkSingleShot->setChecked(c.singleShot);
    chkVorspannen->setChecked(c.preload);
    chkSNR->setChecked(c.snr);
    chkBCC->setChecked(c.bcc);
    chkReportMode->setChecked(c.reportMode);
    chkFSF->setChecked(c.fsf);
    chkMod100Percent->setChecked(c.mod100Percent);
    // Qt doesn't let the checked button of an exclusive pair be unchecked directly. For 4 bytes
    // the first line changes nothing if 8 was checked, and the second checks 4 and so clears 8.
    // For 8 bytes the first line does it all.
    optBlockSize[1]->setChecked(c.blockSize8);
    optBlockSize[0]->setChecked(!c.blockSize8);

    const ReaderSettingsVisibility &v = m_config.visibility();
    frameTags->setVisible(v.tagsFrame);
    frameLongRange->setVisible(v.longRangeFrame);
    chkSNR->setEnabled(v.snrEnabled);
    chkFSF->setVisible(v.fsfShown);
    chkAntiCollison->setEnabled(v.antiCollisionEnabled);
    cbAFI->setVisible(v.afiShown);
    Label4->setVisible(v.afiShown);
    for (QRadioButton *r : optBlockSize)
        r->setVisible(v.blockSizeShown);
    Label7->setVisible(v.blockSizeShown);
    chkReverseDataBytes->setVisible(v.reverseDataBytesShown);
    chkReverseDataBytes->setEnabled(v.reverseDataBytesShown);
    chkMod100Percent->setVisible(v.mod100PercentShown);
    chkBCC->setVisible(v.bccShown);
    for (size_t i = 0; i < 8; ++i) {
        chkTag[i]->setText(v.tagCaption[i]);
        chkTag[i]->setToolTip(v.tagToolTip[i]);
        chkTag[i]->setVisible(v.tagShown[i]);
        chkTag[i]->setEnabled(v.tagEnabled[i]);
    }
    // The second pair shows when writeBlocksShown is set and the first when it is not. With
    // blockControlsShown false all four lists are hidden, whatever the other flag says.
    cbAddress[1]->setVisible(v.blockControlsShown && v.writeBlocksShown);
    cbBytes[1]->setVisible(v.blockControlsShown && v.writeBlocksShown);
    cbAddress[0]->setVisible(v.blockControlsShown && !v.writeBlocksShown);
    cbBytes[0]->setVisible(v.blockControlsShown && !v.writeBlocksShown);
    for (QComboBox *b : {cbAddress[0], cbAddress[1], cbBytes[0], cbBytes[1]})
        b->setEnabled(v.blockControlsEnabled);
    for (QLabel *l : {Label5, Label6}) {
        l->setVisible(v.blockControlsShown);
        l->setEnabled(v.blockControlsEnabled);
    }
    cmdProgData->setEnabled(v.progDataEnabled);

    const ReaderSettingsCheck &k = m_config.checkResult();
    // A style sheet without a selector also applies to the children, so the trigger list, the time
    // box and its label turn red together with the frame.
    setRed(frameTrigger, k.triggerFrameRed);
    setRed(chkAntiCollison, k.antiCollisionRed);
    setRed(chkSingleShot, k.singleShotRed);
    setRed(chkVorspannen, k.preloadRed);
    for (size_t i = 0; i < 8; ++i)
        setRed(chkTag[i], k.tagRed[i]);
    StatusBar1->showMessage(k.message);
    StatusBar1->setVisible(!k.message.isEmpty());
    setWindowTitle(m_config.caption());
    m_refreshing = false;
}

void frmReaderSettings::controlsChanged(bool runChecks)
{
    if (m_refreshing)
        return;
    // Every control is copied, not just the edited one, so the widgets must already show the
    // model's state. A value changed in the model without a refresh() would be overwritten by the
    // next edit.
    ReaderSettingsControls &c = m_config.model().controls();
    c.afi = cbAFI->currentIndex();
    c.goodRead = cbGoodRead->currentIndex();
    c.trigger = cbTrigger->currentIndex();
    c.mode = cbMode->currentIndex();
    // Both pairs are read, also the one that is hidden. The hidden pair hands back what refresh()
    // last put into it.
    for (size_t i = 0; i < 2; ++i) {
        c.address[i] = cbAddress[i]->currentIndex();
        c.blocks[i] = cbBytes[i]->currentIndex();
    }
    c.power = cbPower->currentIndex();
    c.easLevel = cbEasLevel->currentIndex();
    c.tagsInField = cbTagsInField->currentIndex();
    c.icodeMode = cbIcodeMode->currentIndex();
    c.isoMode = cbIsoMode->currentIndex();
    c.isoModulation = cbIsoModulation->currentIndex();
    c.isoCarrier = cbIsoCarrier->currentIndex();
    c.isoDataRate = cbIsoDataRate->currentIndex();
    // The time goes over as typed, up to four characters and possibly empty; nothing here turns it
    // into a number.
    c.triggerTime = txtTriggerZeit->text();
    c.goodReadTime = txtGoodReadZeit->text();
    for (size_t i = 0; i < 8; ++i)
        c.tag[i] = chkTag[i]->isChecked();
    c.reverseDataBytes = chkReverseDataBytes->isChecked();
    c.antiCollision = chkAntiCollison->isChecked();
    c.singleShot = chkSingleShot->isChecked();
    c.preload = chkVorspannen->isChecked();
    c.snr = chkSNR->isChecked();
    c.bcc = chkBCC->isChecked();
    c.reportMode = chkReportMode->isChecked();
    c.fsf = chkFSF->isChecked();
    c.mod100Percent = chkMod100Percent->isChecked();
    // The checks come last, so that they see all the values just copied and not a mix of old and
    // new ones.
    if (runChecks)
        m_config.checkSettings(true);
}

void frmReaderSettings::showAndRaise()
{
    Windows::bringToFront(this);
}

void frmReaderSettings::showEvent(QShowEvent *event)
{
    // The stored position is applied only on the first show after a load. Later shows, such as
    // after a title bar close or a change of parent, leave the window where the operator put it.
    if (m_placementPending && m_windows) {
        m_placementPending = false;
        m_windows->restorePinnedPosition(this, PlacementKey);
    }
    m_shownSinceLoad = true;
    QWidget::showEvent(event);
}

void frmReaderSettings::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Qt sends this event when the window gains and when it loses activation. Only the gain goes
    // further: the window is restored if minimized, and the configuration is told.
    if (event->type() != QEvent::ActivationChange || !isActiveWindow())
        return;
    if (isMinimized())
        showNormal();
    m_config.activated();
}

void frmReaderSettings::contextMenuEvent(QContextMenuEvent *event)
{
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // The click position is relative to the window and is mapped into the frame: with the frame at
    // (10, 200), a click at (15, 205) becomes (5, 5) and counts as inside. The visibility test
    // comes first because a hidden frame keeps a geometry.
    const bool overTags = frameTags->isVisible() &&
                          frameTags->rect().contains(frameTags->mapFrom(this, event->pos()));
    // Shift and Ctrl over the tags open the options; a click without modifiers opens the file
    // entries everywhere, also over the tags. Other combinations open nothing.
    if (overTags && mods == (Qt::ShiftModifier | Qt::ControlModifier)) {
        mnuAllowMiscTagsButton->setChecked(m_config.miscTagsButton());
        mnuOptions->popup(event->globalPos());
    } else if (mods == Qt::NoModifier) {
        mnuFile->popup(event->globalPos());
    }
    event->accept();
}

// The new state is stored and passed on before the window moves or closes. When the box is
// cleared, unload() closes the window, and as the box is already off it also takes away the
// parent.
void frmReaderSettings::onTopClicked(bool on)
{
    if (m_windows)
        m_windows->savePinned(PlacementKey, on);
    m_config.setPinned(on);
    if (on) {
        // Shown again owned by the main window, so it stays in front of it.
        followPin(true);
        showAndRaise();
        return;
    }
    unload();
}

void frmReaderSettings::followPin(bool pinned)
{
    // The QPointer is null when there was no owner or it has been deleted. Both states then mean
    // no parent, and the function returns below without touching the window.
    QWidget *owner = pinned ? m_owner.data() : nullptr;
    if (parentWidget() == owner)
        return;
    // A new parent hides the window; it comes back where it was.
    const bool shown = isVisible();
    const QPoint at = pos();
    Windows::setOwner(this, owner);
    move(at);
    if (shown)
        show();
}

void frmReaderSettings::savePlacement()
{
    // A window not shown since its last load has no position chosen by the operator. Storing it
    // would overwrite the good one from the session before.
    if (!m_windows || !m_shownSinceLoad)
        return;
    m_windows->savePinned(PlacementKey, chkOnTop->isChecked());
    m_windows->saveWindowPosition(this, PlacementKey);
}

void frmReaderSettings::unload()
{
    // The flag makes closeEvent() take its real-close branch, and close() has run that handler by
    // the time it returns. The object is not deleted, so the same window can be shown again later.
    m_unloading = true;
    close();
    m_unloading = false;
    // The next load is owned by the main window only when pinned.
    followPin(chkOnTop->isChecked());
}

void frmReaderSettings::warn(const QString &text)
{
    QMessageBox::warning(this, QString(), text);
}

bool frmReaderSettings::isWindowKey(const QKeyEvent *event) const
{
    // Only Shift, Ctrl and Alt count as modifiers here; others, such as the keypad flag, are
    // ignored.
    const bool plain =
        (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
    if (!plain || (event->key() != Qt::Key_F3 && event->key() != Qt::Key_F4))
        return false;
    // A key without a handler is not claimed, so F4 then still opens the list of a focused combo
    // box.
    return bool(event->key() == Qt::Key_F3 ? showReadWindow : showWriteWindow);
}

bool frmReaderSettings::takeWindowKey(QKeyEvent *event)
{
    if (!isWindowKey(event))
        return false;
    // isWindowKey() has made sure that this handler is set, so it can be called without another
    // test.
    const auto &action = event->key() == Qt::Key_F3 ? showReadWindow : showWriteWindow;
    // The dialog opens when the key is released.
    if (event->type() == QEvent::KeyRelease && !event->isAutoRepeat())
        action();
    // The press and the repeats are consumed too, although nothing is run for them. Holding F3
    // therefore opens one dialog, on the final release, and the control with the focus sees none
    // of it.
    return true;
}

// Installed on the child widgets only. Keys sent to the window itself arrive in keyPressEvent()
// and keyReleaseEvent(), which is why those call takeWindowKey() as well.
bool frmReaderSettings::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        if (takeWindowKey(static_cast<QKeyEvent *>(event)))
            return true;
    // F3 and F4 are this window's keys, not the shortcuts of the main
    // window's menu items that carry them.
    if (event->type() == QEvent::ShortcutOverride && isWindowKey(static_cast<QKeyEvent *>(event))) {
        // Once this event is accepted, Qt delivers the key as an ordinary key press instead of
        // firing the shortcut, and the branch above then picks it up.
        event->accept();
        return true;
    }
    // A time box that gets the focus selects its whole text (after the click
    // that may have brought the focus has placed the cursor).
    if (event->type() == QEvent::FocusIn &&
        (watched == txtTriggerZeit || watched == txtGoodReadZeit)) {
        auto *box = static_cast<QLineEdit *>(watched);
        // A delay of 0 runs the selection once the pending events are done. With the box as
        // context, the call is dropped if the box is deleted first.
        QTimer::singleShot(0, box, &QLineEdit::selectAll);
    }
    return QWidget::eventFilter(watched, event);
}

void frmReaderSettings::keyPressEvent(QKeyEvent *event)
{
    if (takeWindowKey(event))
        return;
    // Enter presses the button that has the focus, else the default button
    // GET (a plain window has no dialog to do it).
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The Enter key of the number pad carries the keypad modifier, so that one is masked out.
    // Enter with Shift, Ctrl or Alt goes on to the base class.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // The cast gives null when nothing or another kind of control has the focus. Enter in a
        // time box thus clicks GET, and so does Enter on the pin box, which is a tool button.
        auto *focused = qobject_cast<QPushButton *>(focusWidget());
        (focused && focused->isEnabled() ? focused : cmdRequest)->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmReaderSettings::keyReleaseEvent(QKeyEvent *event)
{
    if (!takeWindowKey(event))
        QWidget::keyReleaseEvent(event);
}

void frmReaderSettings::closeEvent(QCloseEvent *event)
{
    // The operator's close keeps the window's state for the next reply; only
    // unload() (a reply too short to show) really closes it. At program end
    // the owner destroys it.
    if (!m_unloading) {
        // Ignoring the event stops Qt from closing the window, and hide() only takes it off the
        // screen. Both placement flags stay as they are, so the next show keeps the position and
        // the destructor can still store it.
        event->ignore();
        hide();
        return;
    }
    // A real close: the next show is a new load that takes the placement
    // stored here.
    savePlacement();
    m_shownSinceLoad = false;
    m_placementPending = true;
    QWidget::closeEvent(event);
}

void frmReaderSettings::loadConfigurationFile()
{
    const QString name = QFileDialog::getOpenFileName(
        this, QStringLiteral("load configuration from"), QString(), FileFilter);
    // An empty name means the operator cancelled the file dialog, and nothing is changed.
    if (name.isEmpty())
        return;
    QString text;
    // Each result other than Loaded is shown to the operator with the text that loadFile() was
    // given to fill.
    const auto result = m_config.loadFile(name, &text);
    if (result != ConfigFile::LoadResult::Loaded)
        warn(text);
}

void frmReaderSettings::saveConfigurationFile()
{
    const QString chosen = QFileDialog::getSaveFileName(
        this, QStringLiteral("save configuration as"), QString(), FileFilter);
    if (chosen.isEmpty())
        return;
    // The controls are not read again first, as SET does, because each edit has already copied
    // them into the model. An empty string back means there is nothing to report; otherwise it is
    // the text of the warning.
    const QString error = m_config.saveFile(ReaderConfiguration::saveFileName(chosen));
    if (!error.isEmpty())
        warn(error);
}
