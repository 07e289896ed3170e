/*
 * The common part of the UHF read and write dialogs, with m_kind choosing texts, settings record
 * and storage sections. User input goes from a control's signal to m_model, and applyShown then
 * writes the model's resulting state back to the controls with their signals blocked, so that the
 * update does not come back as new input. The model exists only after load(), which must run
 * before the controls are used. Broadcasts refresh the serial numbers or adapt the model to
 * another reader. sendAndWait carries out one request, and saveSettings stores the model's
 * settings in the INI file and in the program's shared record.
 */
#include "UhfTagDialog.h"

#include "BusyInfoWindow.h"
#include "CIniFile.h"
#include "CSender.h"
#include "CommandSender.h"
#include "ModFehlerAnzeigen.h"
#include "ModLB.h"
#include "ReaderState.h"
#include "SendWait.h"
#include "TextBoxFilter.h"
#include "TransponderUi.h"
#include "Windows.h"
#include "modDevProps.h"
#include "ucByteEingabe.h"
#include "utl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSizePolicy>

using transponder::UhfDialogKind;
using transponder::UhfTagRequest;

namespace {

// Sections for the placement service (pin, position, auto refresh). The tag settings go to the INI
// file under the separate modUHF section names.
const QString ReadSection = QStringLiteral("UHFTRANSPONDERREADWINDOW");
const QString WriteSection = QStringLiteral("UHFTRANSPONDERWRITEWINDOW");
const QString AutoRefreshKey = QStringLiteral("autoRefreshSerialNumbers");

QLabel *buddyLabel(const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

QLabel *sectionTitle(const QString &text)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("background: palette(mid); font-weight: bold"));
    return label;
}

// Fills a combo box with the numbers first..last, unless it holds them.
void fillNumbers(QComboBox *combo, int first, int last)
{
    // The test compares the entry count and the two end values. For 0..7 it expects 8 entries
    // starting with 0 and ending with 7; for 1..0 it expects none, so an empty box passes.
    // Skipping the refill leaves the current choice alone.
    if (combo->count() == qMax(0, last - first + 1) &&
        (combo->count() == 0 || (combo->itemData(0).toInt() == first &&
                                 combo->itemData(combo->count() - 1).toInt() == last)))
        return;
    // clear() and the first addItem() both change the edit text, so what the operator typed is put
    // aside and restored after the refill.
    const QString text = combo->isEditable() ? combo->currentText() : QString();
    combo->clear();
    for (int n = first; n <= last; ++n)
        combo->addItem(QString::number(n), n);
    if (combo->isEditable())
        combo->setEditText(text);
}

} // namespace

// Creates, places and connects the controls, but leaves the lists empty and makes no model: both
// need the settings and device type that load() fetches.
UhfTagDialog::UhfTagDialog(UhfDialogKind kind, const TransponderServices &services, QWidget *parent)
    : QDialog(parent)
    , lblInfo(new QLabel)
    , cbTagType(new QComboBox)
    , cbSerialNumber(new QComboBox)
    , lblInfoSerialNumber(new QLabel(
          QStringLiteral("If there is a single transponder in the antenna you may leave this "
                         "field empty.")))
    , cmdRefresh(new QPushButton(QStringLiteral("Refresh List")))
    , chkAutoRefresh(new QCheckBox(QStringLiteral("auto refresh")))
    , cbStartBlock(new QComboBox)
    , cbNumberOfBlocks(new QComboBox)
    , lbQuickSelect(new QListWidget)
    , lblChipType(nullptr)
    , cbChipType(new QComboBox)
    , CheckBoxUseTransponderPassword(new QCheckBox(QStringLiteral("&use access password")))
    , ucByteEingabeTransponderPassword(new ucByteEingabe)
    , cmdOk(new QPushButton)
    , cmdCancel(new QPushButton(QStringLiteral("Cancel")))
    , chkOnTop(new QCheckBox)
    , m_kind(kind)
    , m_services(services)
    , m_memory(new QGridLayout)
    , m_layout(new QGridLayout(this))
{
    const bool read = kind == UhfDialogKind::Read;
    lblInfo->setAlignment(Qt::AlignCenter);
    lblInfo->setAutoFillBackground(true);
    lblInfo->setStyleSheet(QStringLiteral("background: white; color: blue; padding: 8px"));
    transponderui::setUpSerialNumberBox(cbSerialNumber);
    cbSerialNumber->setMinimumContentsLength(24);
    cmdRefresh->setObjectName(read ? QStringLiteral("ButtonRefreshSerialNumbers")
                                   : QStringLiteral("cmdRefresh"));
    cmdRefresh->setToolTip(QStringLiteral("refresh serial no list"));
    chkAutoRefresh->setToolTip(QStringLiteral("check to refresh serial no list automatically"));
    // Its place stays while it is hidden, so the controls below never move.
    QSizePolicy keep = lblInfoSerialNumber->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    lblInfoSerialNumber->setSizePolicy(keep);
    // Shown by eventFilter while the serial-number box has the focus.
    lblInfoSerialNumber->setVisible(false);
    lblInfoSerialNumber->setStyleSheet(QStringLiteral("color: blue"));
    ModLB::makeEditable(cbStartBlock);
    cbStartBlock->setInsertPolicy(QComboBox::NoInsert);
    cbStartBlock->lineEdit()->setMaxLength(transponder::UhfStartBlockDigits);
    TextBoxFilter::install(cbStartBlock->lineEdit(), &utl::digitKeyFilter, false);
    lbQuickSelect->setMinimumHeight(110);
    ucByteEingabeTransponderPassword->setCount(transponder::AccessPasswordBytes);
    ucByteEingabeTransponderPassword->setColumns(transponder::AccessPasswordBytes);
    ucByteEingabeTransponderPassword->setEnabled(true);
    // From here on showPasswordControls decides whether it is seen.
    ucByteEingabeTransponderPassword->setVisible(false);
    cmdOk->setText(read ? QStringLiteral("Read!") : QStringLiteral("Write!"));
    cmdOk->setDefault(true);
    const QString pinTip =
        read ? QStringLiteral("keep window open") : QStringLiteral("stay on top");
    chkOnTop->setText(pinTip);
    chkOnTop->setToolTip(pinTip);

    m_layout->addWidget(lblInfo, 0, 0, 1, 4);
    m_layout->addWidget(buddyLabel(QStringLiteral("&Tag type"), cbTagType), 1, 0);
    m_layout->addWidget(cbTagType, 1, 1, 1, 3);
    m_layout->addWidget(
        buddyLabel(QStringLiteral("&Serial number of the transponder"), cbSerialNumber), 2, 0);
    m_layout->addWidget(cbSerialNumber, 2, 1);
    m_layout->addWidget(cmdRefresh, 2, 2);
    m_layout->addWidget(chkAutoRefresh, 2, 3);
    m_layout->addWidget(lblInfoSerialNumber, 3, 0, 1, 4);
    m_layout->addWidget(sectionTitle(QStringLiteral(" memory selection")), 4, 0, 1, 4);

    m_memory->addWidget(buddyLabel(read ? QStringLiteral("Start&block (number of first block "
                                                         "to read):")
                                        : QStringLiteral("Start&block (number of first block "
                                                         "to write):"),
                                   cbStartBlock),
                        0, 0);
    m_memory->addWidget(cbStartBlock, 0, 1);
    m_memory->addWidget(buddyLabel(read ? QStringLiteral("&Number of blocks to read:")
                                        : QStringLiteral("&Number of blocks to write:"),
                                   cbNumberOfBlocks),
                        1, 0);
    m_memory->addWidget(cbNumberOfBlocks, 1, 1);
    // Kept as a member, unlike the other labels, because applyShown hides it together with the
    // chip list.
    lblChipType = buddyLabel(QStringLiteral("&Chip type:"), cbChipType);
    m_memory->addWidget(lblChipType, 3, 0);
    m_memory->addWidget(cbChipType, 3, 1);
    m_memory->addWidget(CheckBoxUseTransponderPassword, 4, 0);
    m_memory->addWidget(ucByteEingabeTransponderPassword, 4, 1, Qt::AlignLeft);
    m_memory->addWidget(buddyLabel(QStringLiteral("&predefined memory blocks"), lbQuickSelect), 0,
                        2);
    // The list reaches down to the row that takes the spare height.
    m_memory->addWidget(lbQuickSelect, 1, 2, 5, 1);
    m_memory->setRowStretch(5, 1);
    m_layout->addLayout(m_memory, 5, 0, 1, 4);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chkOnTop);
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    // Rows 6 to 9 of m_layout stay free between the memory controls and the buttons.
    m_layout->addLayout(buttons, 10, 0, 1, 4);
    m_layout->setSizeConstraint(QLayout::SetFixedSize);

    // Both the combo box and its inner line edit are watched, so the hint follows the focus
    // whichever of them receives the event.
    cbSerialNumber->installEventFilter(this);
    cbSerialNumber->lineEdit()->installEventFilter(this);

    // The handlers from here on follow one pattern: tell the model, then let applyShown show
    // everything that changed as a result. A choice of tag type can thus alter the block ranges,
    // the predefined areas and the chip and password controls.
    connect(cbTagType, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_model->chooseTagType(index);
        applyShown();
    });
    connect(cbChipType, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_model->chooseChip(index);
        applyShown();
    });
    // Choosing a listed serial number chooses the tag type it was read with.
    connect(cbSerialNumber, &QComboBox::activated, this, [this](int index) {
        const QVariant code = cbSerialNumber->itemData(index);
        if (index >= 0 && code.isValid()) {
            m_model->chooseTagTypeCode(code.toInt());
            applyShown();
        }
    });
    // Fires for typing and also for picking a listed block, since both change the text. The text
    // can become an invalid start, so the OK button is checked again.
    connect(cbStartBlock, &QComboBox::editTextChanged, this, [this](const QString &text) {
        m_model->editStartText(text);
        applyShown();
        updateOkButton();
    });
    connect(cbNumberOfBlocks, &QComboBox::currentIndexChanged, this, [this](int index) {
        // With no entry chosen the index is -1, the item data is invalid and the model gets a
        // count of 0.
        m_model->chooseCount(cbNumberOfBlocks->itemData(index).toInt());
        applyShown();
    });
    connect(lbQuickSelect, &QListWidget::currentRowChanged, this, [this](int row) {
        m_model->chooseArea(row);
        applyShown();
    });
    connect(CheckBoxUseTransponderPassword, &QCheckBox::toggled, this,
            &UhfTagDialog::showPasswordControls);
    // Stored at once on each change, whereas the pin is stored in done(). When load() changes the
    // box, this runs too and writes the value just read, or its default, back.
    connect(chkAutoRefresh, &QCheckBox::toggled, this, [this](bool on) {
        if (m_services.placement)
            m_services.placement->saveSettingNumber(section(), AutoRefreshKey, on ? 1 : 0);
    });
    connect(cmdRefresh, &QPushButton::clicked, this, &UhfTagDialog::refreshSerialNumbers);
    connect(cmdOk, &QPushButton::clicked, this, [this] { run(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    if (m_services.broadcaster)
        connect(m_services.broadcaster, &CSender::broadcast, this, &UhfTagDialog::onBroadcast);
}

QString UhfTagDialog::section() const
{
    return m_kind == UhfDialogKind::Read ? ReadSection : WriteSection;
}

// Returns a reference into the shared tagOps, which must be set. load() copies from it and
// saveSettings() assigns through it, so the settings outlive the dialog.
transponder::UhfTagSettings &UhfTagDialog::record() const
{
    return m_kind == UhfDialogKind::Read ? m_services.tagOps->uhfReadSettings
                                         : m_services.tagOps->uhfWriteSettings;
}

// Also a reference into tagOps; load() takes the initial tick of the password box from it.
bool &UhfTagDialog::passwordFlag() const
{
    return m_kind == UhfDialogKind::Read ? m_services.tagOps->uhfReadWithPassword
                                         : m_services.tagOps->uhfWriteWithPassword;
}

qint32 UhfTagDialog::deviceType() const
{
    return m_services.sender->state().identity.deviceType;
}

// Fetches the settings, creates the model and fills the controls. The order matters: the lists
// come from the model, applyShown does nothing until m_loaded is set, and refreshSerialNumbers
// calls the model.
void UhfTagDialog::load()
{
    // The settings as the INI file holds them now.
    transponder::UhfTagSettings settings = record();
    const QString iniSection =
        m_kind == UhfDialogKind::Read ? modUHF::UhfReadSection : modUHF::UhfWriteSection;
    modUHF::loadUhfTagSettings(*m_services.ini, iniSection, settings);
    // The model works on the local copy of the settings; the shared record changes only in
    // saveSettings().
    m_model = std::make_unique<transponder::UhfTagDialogModel>(m_kind, deviceType(), settings);
    fillTagTypes();
    {
        const QSignalBlocker quiet(cbChipType);
        transponderui::fillCombo(cbChipType, m_model->chipTypes(), m_model->chipIndex());
    }
    m_loaded = true;
    applyShown();
    // Runs after the saved settings are shown, so the tag type of the first listed serial number,
    // if known, takes precedence over the saved one.
    refreshSerialNumbers();
    if (m_services.placement) {
        chkOnTop->setChecked(
            m_services.placement->getSettingNumber(section(), QStringLiteral("OnTop"), 0) != 0);
        // The default is 1, so auto refresh is on until the operator turns it off; the branch
        // without a placement service does the same.
        chkAutoRefresh->setChecked(
            m_services.placement->getSettingNumber(section(), AutoRefreshKey, 1) != 0);
    } else {
        chkAutoRefresh->setChecked(true);
    }
    CheckBoxUseTransponderPassword->setChecked(passwordFlag());
    showPasswordControls();
    // Passing true makes the read dialog ask for the connection as well.
    updateOkButton(true);
}

void UhfTagDialog::fillTagTypes()
{
    const QSignalBlocker quiet(cbTagType);
    transponderui::fillCombo(cbTagType, m_model->tagTypes(), m_model->tagTypeIndex());
}

// Brings the controls in line with the model's state. Each block stops one control's signals while
// it is changed; otherwise its handler would call the model and this method again.
void UhfTagDialog::applyShown()
{
    if (!m_loaded)
        return;
    const auto &s = m_model->shown();
    {
        const QSignalBlocker quiet(cbStartBlock);
        fillNumbers(cbStartBlock, s.startFirst, s.startLast);
        // Left alone when the text already matches, because setting it would move the cursor to
        // the end while the operator types. A start that is not in the list still appears, as
        // plain edit text.
        if (cbStartBlock->currentText() != s.startText) {
            const int index = cbStartBlock->findText(s.startText);
            if (index >= 0)
                cbStartBlock->setCurrentIndex(index);
            cbStartBlock->setEditText(s.startText);
        }
    }
    {
        const QSignalBlocker quiet(cbNumberOfBlocks);
        fillNumbers(cbNumberOfBlocks, 1, s.countMax);
        // The entries begin at 1, so a count of 3 is found at index 2. A count of 0, or one above
        // countMax, gives -1 and leaves nothing chosen.
        cbNumberOfBlocks->setCurrentIndex(s.count >= 1 ? cbNumberOfBlocks->findData(s.count) : -1);
    }
    {
        const QSignalBlocker quiet(lbQuickSelect);
        // Rebuilt only when the areas differ from those last applied, so choosing a row does not
        // delete and recreate the items in the middle of that row's own signal.
        if (s.areas != m_applied.areas || lbQuickSelect->count() != s.areas.size()) {
            lbQuickSelect->clear();
            for (const mox::ListEntry &e : s.areas) {
                auto *item = new QListWidgetItem(e.text, lbQuickSelect);
                item->setData(Qt::UserRole, e.itemData);
            }
        }
        // An areaIndex of -1 means that no predefined area is chosen; the selection is then
        // cleared too, so no row stays highlighted.
        lbQuickSelect->setCurrentRow(s.areaIndex);
        if (s.areaIndex < 0)
            lbQuickSelect->clearSelection();
    }
    {
        const QSignalBlocker quiet(cbTagType);
        // The model may have changed the tag type itself, for instance after a serial number was
        // chosen.
        if (cbTagType->currentIndex() != m_model->tagTypeIndex())
            cbTagType->setCurrentIndex(m_model->tagTypeIndex());
    }
    lblChipType->setVisible(s.gen2);
    cbChipType->setVisible(s.gen2);
    showPasswordControls();
    // Remembered for the comparison of the areas in the next call.
    m_applied = s;
}

void UhfTagDialog::showPasswordControls()
{
    // Tolerates a missing model, so it can run before load(); the password controls are then
    // hidden.
    const bool gen2 = m_model && m_model->shown().gen2;
    CheckBoxUseTransponderPassword->setVisible(gen2);
    ucByteEingabeTransponderPassword->setVisible(gen2 &&
                                                 CheckBoxUseTransponderPassword->isChecked());
    // The hint about leaving the serial number empty is not shown while a password is in use, so
    // ticking the box removes it at once.
    if (lblInfoSerialNumber->isVisible() && passwordTicked())
        lblInfoSerialNumber->setVisible(false);
}

bool UhfTagDialog::passwordTicked() const
{
    // isHidden() is used because isVisible() is also false while the dialog itself is not shown
    // yet. A tick left on the box after changing to a tag without password controls does not
    // count.
    return !CheckBoxUseTransponderPassword->isHidden() &&
           CheckBoxUseTransponderPassword->isChecked();
}

std::optional<QByteArray> UhfTagDialog::password() const
{
    // No value means that the box is unticked, which a caller can tell apart from an entered
    // password made up of zeros.
    if (!CheckBoxUseTransponderPassword->isChecked())
        return std::nullopt;
    return ucByteEingabeTransponderPassword->GetBytes();
}

void UhfTagDialog::updateOkButton(bool activating)
{
    // The write dialog always asks for a connection, the read dialog only
    // when it becomes active.
    const bool askPort = activating || m_kind == UhfDialogKind::Write;
    // Counts as open when the connection is not asked for or no portOpen function is supplied. In
    // the read dialog with `activating` false, the button therefore depends on the start block
    // alone.
    const bool open = !askPort || !m_services.portOpen || m_services.portOpen();
    cmdOk->setEnabled(m_model && m_model->startValid() && open);
}

void UhfTagDialog::refreshSerialNumbers()
{
    {
        // copySerialNumbers leaves nothing chosen; this dialog then takes the first entry, in
        // place of any earlier choice or typed text. The signals are blocked so that only the
        // finished list counts.
        const QSignalBlocker quiet(cbSerialNumber);
        transponderui::copySerialNumbers(cbSerialNumber, m_services);
        if (cbSerialNumber->count() > 0)
            cbSerialNumber->setCurrentIndex(0);
    }
    // The tag type is passed on by hand because the box's handler is tied to `activated`, which
    // only a choice by the user emits. An empty list or an unknown type leaves the model as it is.
    const QVariant code = cbSerialNumber->itemData(0);
    if (cbSerialNumber->count() > 0 && code.isValid()) {
        m_model->chooseTagTypeCode(code.toInt());
        applyShown();
    }
}

void UhfTagDialog::onBroadcast(qint16 code)
{
    switch (code) {
    case CSender::SerialNumberAdded:
    case CSender::SerialNumberListChanged:
        if (chkAutoRefresh->isChecked())
            refreshSerialNumbers();
        break;
    case CSender::VersionShown:
        // The HF dialogs take over from a reader of another kind.
        if (!modDevProps::isUhfDevice(deviceType())) {
            // Closes through done(), so the pin and position are stored here as well.
            reject();
            break;
        }
        // The model must know the new reader first, since fillTagTypes takes its list from it.
        // applyShown comes last because it only selects within that list.
        m_model->readerChanged(deviceType());
        fillTagTypes();
        applyShown();
        break;
    default:
        break;
    }
}

bool UhfTagDialog::sendAndWait(const UhfTagRequest &request)
{
    // Keeps the operator from changing the fields or starting a second request until the wait is
    // over.
    setEnabled(false);
    transponderui::showPresentTransponderInfo(m_services, cbSerialNumber->currentText(),
                                              request.caption);
    // A reference, not a copy, so the flags read after the send show what that send achieved.
    ReaderState &state = m_services.sender->state();
    bool done = false;
    QPointer<UhfTagDialog> self(this);
    // Each kind has its own send call and its own completion flag. The flag is read directly after
    // the call returns, and a false one is reported to the caller as a failed request.
    switch (request.kind) {
    case UhfTagRequest::Kind::ReadBlocks:
        m_services.wait->sendReadBlocks(request.command);
        done = state.flags.readDone;
        break;
    case UhfTagRequest::Kind::WriteBlocks:
        m_services.wait->sendWriteBlocks(request.command);
        done = state.flags.writeDone;
        break;
    case UhfTagRequest::Kind::TagFunctions:
        m_services.wait->sendTransponderCommand(request.command);
        done = state.flags.tagFunctionsDone;
        break;
    }
    if (m_services.windows)
        m_services.windows->hideBusyInfo();
    if (self)
        setEnabled(true);
    return done;
}

void UhfTagDialog::saveSettings()
{
    const QString iniSection =
        m_kind == UhfDialogKind::Read ? modUHF::UhfReadSection : modUHF::UhfWriteSection;
    // Both places are written from the model: the INI file, which load() reads again, and the
    // shared record, which the rest of the program uses without reading the file.
    modUHF::saveUhfTagSettings(*m_services.ini, iniSection, m_model->settings());
    record() = m_model->settings();
}

void UhfTagDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs on every show, so a dialog shown again returns to its stored position, or to the
    // centre.
    transponderui::restorePlacement(m_services, this, section());
}

void UhfTagDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // The connection may have closed or opened meanwhile.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        updateOkButton(true);
}

bool UhfTagDialog::eventFilter(QObject *watched, QEvent *event)
{
    // No test of `watched` is needed, as the filter is installed only on the serial-number box and
    // its line edit. The event is always passed on, so the focus works as usual.
    if (event->type() == QEvent::FocusIn && !passwordTicked())
        lblInfoSerialNumber->setVisible(true);
    else if (event->type() == QEvent::FocusOut)
        lblInfoSerialNumber->setVisible(false);
    return QDialog::eventFilter(watched, event);
}

void UhfTagDialog::done(int result)
{
    // Saved before the base class hides the dialog, and for both accept and reject, since both end
    // here.
    transponderui::savePlacement(m_services, this, section(), chkOnTop->isChecked());
    QDialog::done(result);
}
