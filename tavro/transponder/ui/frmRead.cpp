/*
 * Lets the operator choose block, count, tag type and serial number, and sends the read that
 * results. The constructor restores the last choice from the Read record and the window settings;
 * afterwards the widgets' signals and the reader's broadcasts keep the lists and the send button
 * up to date through updateSendState. send() has transponder::readRequest turn the choice into a
 * request, which goes to busReadTag or, for Mifare, to readMifare. The record is written back
 * after each send, and the pin decides whether the dialog then closes.
 */
#include "frmRead.h"

#include "BusMifareHost.h"
#include "BusyInfoWindow.h"
#include "CIniFile.h"
#include "CSender.h"
#include "CommandSender.h"
#include "HfTagRequests.h"
#include "ModMifare.h"
#include "PinIcon.h"
#include "ReaderCommands.h"
#include "ReaderState.h"
#include "TextBoxFilter.h"
#include "TransponderUi.h"
#include "Windows.h"
#include "modDevProps.h"
#include "mox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The layout makes the child belong to the box, and the box gets its own parent when the caller
// adds it to the grid. An ampersand in the title makes a shortcut that moves the focus into the
// box.
QGroupBox *frameWith(const QString &title, QWidget *child)
{
    auto *box = new QGroupBox(title);
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(child);
    return box;
}

} // namespace

frmRead::frmRead(const TransponderServices &services, QWidget *parent)
    : QDialog(parent)
    , cbBlockRead(new QComboBox)
    , cbNumBlocks(new QComboBox)
    , cbTagType(new QComboBox)
    , cbSerialNumber(new QComboBox)
    , fraMifareKeys(new QGroupBox(QStringLiteral("Select which Mifare key the reader should use")))
    , optionButtonKey1(new QRadioButton(QStringLiteral("use key from volatile memory")))
    , chkOnTop(new QToolButton)
    , chkAutoRefresh(new QCheckBox(QStringLiteral("auto refresh")))
    , cmdRefresh(new QPushButton(QStringLiteral("Refresh List")))
    , cmdOk(new QPushButton(QStringLiteral("Send Command")))
    , m_services(services)
{
    transponderui::setUpDialog(this, QStringLiteral("frmRead"), QStringLiteral("READ command"));
    transponderui::setUpSerialNumberBox(cbSerialNumber);
    cmdRefresh->setToolTip(QStringLiteral("refresh serial no list"));
    chkAutoRefresh->setToolTip(QStringLiteral("check to refresh serial no list automatically"));
    pinicon::makePinButton(chkOnTop, QStringLiteral("stay on top"));
    auto *info =
        new QLabel(QStringLiteral("This window allows you to read block data from a transponder"));
    info->setAlignment(Qt::AlignCenter);
    info->setStyleSheet(QStringLiteral("color: blue"));
    // Both buttons share one parent and so exclude each other. Reading optionButtonKey1 is enough
    // to know the choice, which is why this one stays a local variable.
    auto *key0 = new QRadioButton(QStringLiteral("use key from persistent memory"));
    key0->setChecked(true);
    auto *keys = new QVBoxLayout(fraMifareKeys);
    keys->addWidget(key0);
    keys->addWidget(optionButtonKey1);
    auto *cancel = new QPushButton(QStringLiteral("cancel"));
    cmdOk->setDefault(true);

    auto *grid = new QGridLayout(this);
    grid->addWidget(frameWith(QStringLiteral("Name"), info), 0, 0, 1, 2);
    grid->addWidget(frameWith(QStringLiteral("&block No"), cbBlockRead), 1, 0);
    grid->addWidget(frameWith(QStringLiteral("number &of blocks"), cbNumBlocks), 1, 1);
    grid->addWidget(frameWith(QStringLiteral("&tag type"), cbTagType), 2, 0);
    auto *serialFrame = new QGroupBox(QStringLiteral("&serial No"));
    auto *serialLayout = new QGridLayout(serialFrame);
    serialLayout->addWidget(cbSerialNumber, 0, 0, 1, 2);
    serialLayout->addWidget(cmdRefresh, 1, 0);
    serialLayout->addWidget(chkAutoRefresh, 1, 1);
    grid->addWidget(serialFrame, 2, 1);
    grid->addWidget(fraMifareKeys, 3, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chkOnTop);
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 4, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // Without a broadcaster the dialog still works, but the serial list then changes only through
    // Refresh List.
    if (m_services.broadcaster)
        connect(m_services.broadcaster, &CSender::broadcast, this, &frmRead::onBroadcast);
    const qint32 type = m_services.sender->state().identity.deviceType;
    const transponder::TagOpSettings record = m_services.tagOpSettings(TagDialog::Read);
    transponderui::fillCombo(cbBlockRead, mox::blockNumberList(type), 1);
    if (record.BlockNumber >= 0 && record.BlockNumber < cbBlockRead->count())
        cbBlockRead->setCurrentIndex(record.BlockNumber);
    // Remembered so that refreshTagTypes can tell whether a different kind of reader has been
    // connected since.
    m_desktopProgrammer = modDevProps::isDesktopProgrammer(type);
    transponderui::fillCombo(
        cbTagType, mox::tagTypeList(transponderui::readerFamily(type, *m_services.ini), false), 0);
    transponderui::fillCombo(
        cbNumBlocks, mox::blockCountList(type, transponderui::maxNumBlocks(*m_services.ini)), 1);
    // BlockCount is a number of blocks while the list counts from 0, so a stored 4 selects
    // position 3. A stored 0 fails the check and leaves the selection as it was.
    if (record.BlockCount >= 1 && record.BlockCount <= cbNumBlocks->count())
        cbNumBlocks->setCurrentIndex(record.BlockCount - 1);
    // The order matters: refreshSerialNumbers may replace this tag type with that of the first
    // listed serial number, so the stored type chiefly serves when the list is empty.
    transponderui::selectByItemData(cbTagType, record.TagType);
    refreshSerialNumbers();
    if (record.serialIndex >= 0 && record.serialIndex < cbSerialNumber->count())
        cbSerialNumber->setCurrentIndex(record.serialIndex);
    // The LF readers read their one block of the tag in the field.
    const bool lf = type == modDevProps::TypeLf10ByteBlocks || type == modDevProps::TypeBoj90;
    cbBlockRead->setEnabled(!lf);
    cbNumBlocks->setEnabled(!lf);
    serialFrame->setVisible(!lf);
    // Without stored placement the results match the defaults given here: pin off, automatic
    // refresh on, key from persistent memory.
    if (m_services.placement) {
        chkOnTop->setChecked(m_services.placement->getSettingNumber(
                                 RegistrySection, QStringLiteral("OnTop"), 0) != 0);
        chkAutoRefresh->setChecked(
            m_services.placement->getSettingNumber(
                RegistrySection, QStringLiteral("autoRefreshSerialNumbers"), 1) != 0);
        optionButtonKey1->setChecked(
            m_services.placement->getSettingNumber(
                RegistrySection, QStringLiteral("keyFromVolatileMemory"), 0) != 0);
    } else {
        chkAutoRefresh->setChecked(true);
    }
    // Connected after the box was restored, so that loading does not write the setting back. This
    // setting is saved at each toggle, whereas the key source is saved by send() and the pin by
    // done().
    connect(chkAutoRefresh, &QCheckBox::toggled, this, [this](bool on) {
        if (m_services.placement)
            m_services.placement->saveSettingNumber(
                RegistrySection, QStringLiteral("autoRefreshSerialNumbers"), on ? 1 : 0);
    });
    connect(cmdRefresh, &QPushButton::clicked, this, &frmRead::refreshSerialNumbers);

    // These connections come after the lists are filled; the call at the end of the constructor
    // sets the button for the loaded state.
    connect(cbTagType, &QComboBox::currentIndexChanged, this, &frmRead::updateSendState);
    connect(cbSerialNumber, &QComboBox::editTextChanged, this, &frmRead::updateSendState);
    // Choosing a listed serial number chooses the tag type it was read with.
    connect(cbSerialNumber, &QComboBox::activated, this, [this] {
        // Qt emits activated for the operator's choice and not for setCurrentIndex, so
        // refreshSerialNumbers has to make this call itself.
        transponderui::selectTagTypeOfSerial(cbTagType, cbSerialNumber);
        // Needed even though the tag type box has its own connection: if the type was already
        // right, its index does not change and no signal comes.
        updateSendState();
    });
    connect(cmdOk, &QPushButton::clicked, this, &frmRead::send);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    updateSendState();
}

void frmRead::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    transponderui::restorePlacement(m_services, this, RegistrySection);
    updateSendState();
}

// ActivationChange arrives both when the window gains and when it loses the activation;
// isActiveWindow picks out the gain.
void frmRead::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // The connection may have closed or opened meanwhile.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        updateSendState();
}

// Accept, reject and the window's close button end up here, so the placement is saved once for
// each of them. A send with the pin ticked does not close the dialog and does not pass through
// here.
void frmRead::done(int result)
{
    transponderui::savePlacement(m_services, this, RegistrySection, chkOnTop->isChecked());
    QDialog::done(result);
}

void frmRead::onBroadcast(qint16 code)
{
    switch (code) {
    case CSender::SerialNumberAdded:
    case CSender::SerialNumberListChanged:
        if (chkAutoRefresh->isChecked())
            refreshSerialNumbers();
        break;
    // The reader has reported its version and may be of another type than before. A UHF reader
    // closes this dialog; for others the tag types are checked again.
    case CSender::VersionShown:
        if (modDevProps::isUhfReader(m_services.sender->state().identity.deviceType))
            reject();
        else
            refreshTagTypes();
        break;
    default:
        break;
    }
}

// Refills the list only when the reader changes between desktop programmer and other types. A
// repeated version report from the same kind of reader thus leaves the operator's tag type alone.
void frmRead::refreshTagTypes()
{
    const qint32 type = m_services.sender->state().identity.deviceType;
    if (modDevProps::isDesktopProgrammer(type) == m_desktopProgrammer)
        return;
    m_desktopProgrammer = !m_desktopProgrammer;
    transponderui::fillCombo(
        cbTagType, mox::tagTypeList(transponderui::readerFamily(type, *m_services.ini), false), 0);
}

// Mifare needs a serial number, other tag types may be sent without one: with an open port, Mifare
// and an empty box disable the button, and any typed text enables it. If no portOpen function is
// supplied, the port counts as open. The key frame is shown for Mifare alone.
void frmRead::updateSendState()
{
    const bool mifare =
        cbTagType->currentIndex() >= 0 && cbTagType->currentData().toInt() == mox::TagTypeMifare;
    const bool open = !m_services.portOpen || m_services.portOpen();
    cmdOk->setEnabled(open && (!mifare || !cbSerialNumber->currentText().isEmpty()));
    fraMifareKeys->setVisible(mifare);
}

void frmRead::refreshSerialNumbers()
{
    // Blocks the serial box's signals during the rebuild, so that updateSendState does not run on
    // half-filled contents. The call at the end makes up for the missed signals.
    const QSignalBlocker quiet(cbSerialNumber);
    cbSerialNumber->clear();
    transponderui::copySerialNumbers(cbSerialNumber, m_services);
    if (cbSerialNumber->count() > 0) {
        // The first entry becomes current after each refresh and replaces an earlier selection or
        // typed text.
        cbSerialNumber->setCurrentIndex(0);
        transponderui::selectTagTypeOfSerial(cbTagType, cbSerialNumber);
    }
    updateSendState();
}

// Works on a fresh copy of the Read record, which readRequest receives along with the choice. When
// readRequest returns nothing, no command goes out, yet the record is still saved and an unpinned
// dialog still closes.
void frmRead::send()
{
    transponder::ReadSelection choice;
    // These are list positions, not block numbers or counts; readRequest is given the device type
    // to interpret them.
    choice.blockPosition = cbBlockRead->currentIndex();
    choice.countPosition = cbNumBlocks->currentIndex();
    if (cbTagType->currentIndex() >= 0)
        choice.tagTypeCode = static_cast<qint16>(cbTagType->currentData().toInt());
    choice.serialText = cbSerialNumber->currentText();
    choice.serialIndex = transponderui::serialPosition(cbSerialNumber);
    transponder::TagOpSettings record = m_services.tagOpSettings(TagDialog::Read);
    const qint32 type = m_services.sender->state().identity.deviceType;
    if (auto request = transponder::readRequest(*m_services.commands, type, choice, record)) {
        if (request->tagType == mox::TagTypeMifare)
            readMifare(request->blockCount, request->firstBlock, choice.serialText);
        else
            m_services.commands->busReadTag(*request);
    }
    mox::saveTagOpSettings(*m_services.ini, mox::ReadSettingsSection, record);
    m_services.storeTagOpSettings(TagDialog::Read, record);
    if (m_services.placement)
        m_services.placement->saveSettingNumber(RegistrySection,
                                                QStringLiteral("keyFromVolatileMemory"),
                                                optionButtonKey1->isChecked() ? 1 : 0);
    if (!chkOnTop->isChecked())
        accept();
}

// Runs the Mifare read with the dialog disabled, so that a second send cannot be started from it,
// and with sounds suppressed if that service exists. Both are undone at the end, so a return added
// in between would leave the dialog locked and the sounds off.
void frmRead::readMifare(int count, int block, const QString &serial)
{
    setEnabled(false);
    if (m_services.suppressSounds)
        m_services.suppressSounds(true);
    transponderui::showPresentTransponderInfo(m_services, serial,
                                              QStringLiteral("sending command READ BLOCK"));
    // The host is declared before ModMifare, which uses it, and is therefore destroyed after it.
    BusMifareHost host(transponderui::mifareHostServices(m_services));
    ModMifare mifare(host);
    MifareRequest request;
    // The block number travels as one byte, which holds 0 to 255.
    request.blockNumber = static_cast<quint8>(block);
    request.keySource = optionButtonKey1->isChecked() ? 1 : 0;
    request.serial = m_services.commands->hexToTagBlock(serial, mox::TagTypeMifare);
    mifare.mifareRead(request, count);
    if (m_services.suppressSounds)
        m_services.suppressSounds(false);
    setEnabled(true);
    setFocus();
}
