/*
 * Turns the operator's choices into one write to an HF or LF transponder. The constructor fills
 * the lists from the device type and the record of the last write, then connects the handlers.
 * From then on the tag type decides the block and count lists, broadcasts renew the serial numbers
 * and tag types, and updateSendState() and checkDataLength() keep the Send button and the length
 * warning current. send() gathers the choices, has writeRequest() build the command, passes it to
 * the Mifare conversation or to the bus, and then stores the settings.
 */
#include "frmWrite.h"

#include "BusMifareHost.h"
#include "CIniFile.h"
#include "CSender.h"
#include "CommandSender.h"
#include "HfTagRequests.h"
#include "ModLB.h"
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
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString OnTopValue = QStringLiteral("OnTop");
const QString AutoRefreshValue = QStringLiteral("autoRefreshSerialNumbers");
const QString VolatileKeyValue = QStringLiteral("keyFromVolatileMemory");

// For these two device types the constructor puts the data box first in the tab order and locks
// the block and count choices.
bool isLfFamily(qint32 type)
{
    return type == modDevProps::TypeLf10ByteBlocks || type == modDevProps::TypeBoj90;
}

} // namespace

frmWrite::frmWrite(const TransponderServices &services, QWidget *parent)
    : QDialog(parent)
    , cbBlockRead(new QComboBox)
    , cbNumBlocks(new QComboBox)
    , cbTagType(new QComboBox)
    , cbSerialNumber(new QComboBox)
    , cbData(new QComboBox)
    , chkASCII(new QCheckBox(QStringLiteral("&ASCII ")))
    , fraBlock(nullptr)
    , fraCount(nullptr)
    , fraMifareKeys(new QGroupBox(QStringLiteral("Select which Mifare key the reader should use")))
    , optionButtonKey1(new QRadioButton(QStringLiteral("use key from volatile memory")))
    , fraWriteTemplates(new QGroupBox(QStringLiteral("predefined datasets")))
    , lbWriteTemplates(new QListWidget)
    , chkOnTop(new QToolButton)
    , chkAutoRefresh(new QCheckBox(QStringLiteral("auto refresh")))
    , cmdRefresh(new QPushButton(QStringLiteral("Refresh List")))
    , cmdOk(new QPushButton(QStringLiteral("Send Command")))
    , cmdCancel(new QPushButton(QStringLiteral("Cancel")))
    , m_services(services)
{
    transponderui::setUpDialog(this, QStringLiteral("frmWrite"), QStringLiteral("WRITE command"));
    ModLB::makeEditable(cbData);
    cbData->setInsertPolicy(QComboBox::NoInsert);
    cbData->setMinimumContentsLength(32);
    cbData->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    auto *info =
        new QLabel(QStringLiteral("This window allows you to write data to a transponder"));
    info->setAlignment(Qt::AlignCenter);
    info->setStyleSheet(QStringLiteral("color: blue"));
    // The two radio buttons share one group box and so exclude each other. This one needs no
    // member: optionButtonKey1 unticked means the persistent key.
    auto *key0 = new QRadioButton(QStringLiteral("use key from persistent memory"));
    key0->setChecked(true);
    auto *keys = new QVBoxLayout(fraMifareKeys);
    keys->addWidget(key0);
    keys->addWidget(optionButtonKey1);
    cmdRefresh->setToolTip(QStringLiteral("refresh serial no list"));
    chkAutoRefresh->setToolTip(QStringLiteral("check to refresh serial no list automatically"));
    pinicon::makePinButton(chkOnTop, QStringLiteral("stay on top"));
    lbWriteTemplates->setToolTip(QStringLiteral("doubleclick to use entry"));
    auto *templates = new QVBoxLayout(fraWriteTemplates);
    templates->addWidget(lbWriteTemplates);
    lbWriteTemplates->setMaximumHeight(90);
    cmdOk->setDefault(true);

    auto *serialFrame = new QGroupBox(QStringLiteral("&serial No"));
    serialFrame->setToolTip(QStringLiteral("click here to refresh list"));
    auto *serialLayout = new QGridLayout(serialFrame);
    serialLayout->addWidget(cbSerialNumber, 0, 0, 1, 2);
    serialLayout->addWidget(cmdRefresh, 1, 0);
    serialLayout->addWidget(chkAutoRefresh, 1, 1);
    auto *dataFrame = new QGroupBox(QStringLiteral("&Data"));
    auto *dataLayout = new QHBoxLayout(dataFrame);
    dataLayout->addWidget(cbData, 1);
    dataLayout->addWidget(chkASCII);
    fraBlock = transponderui::frameWith(QStringLiteral("&block No"), cbBlockRead);
    fraCount = transponderui::frameWith(QStringLiteral("&number of blocks"), cbNumBlocks);

    auto *grid = new QGridLayout(this);
    grid->addWidget(transponderui::frameWith(QStringLiteral("Name"), info), 0, 0, 1, 2);
    grid->addWidget(fraBlock, 1, 0);
    grid->addWidget(fraCount, 1, 1);
    grid->addWidget(transponderui::frameWith(QStringLiteral("&tag type"), cbTagType), 2, 0);
    grid->addWidget(serialFrame, 2, 1);
    grid->addWidget(dataFrame, 3, 0, 1, 2);
    grid->addWidget(fraMifareKeys, 4, 0, 1, 2);
    grid->addWidget(fraWriteTemplates, 5, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chkOnTop);
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 6, 0, 1, 2);
    // The layout holds the window at its size hint, so the window shrinks when the key frame or
    // the template frame is hidden.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // Load.
    if (m_services.broadcaster)
        connect(m_services.broadcaster, &CSender::broadcast, this, &frmWrite::onBroadcast);
    if (m_services.placement)
        chkOnTop->setChecked(
            m_services.placement->getSettingNumber(RegistrySection, OnTopValue, 0) != 0);
    // This record is the dialog's working copy: it supplies the starting choices here, goes into
    // writeRequest() in send(), and is stored again after that.
    m_record = m_services.tagOpSettings(TagDialog::Write);
    const qint32 type = deviceType();
    if (isLfFamily(type))
        putDataFirstInTabOrder();

    // Kept so that refreshTagTypes() can tell later whether the kind of reader has changed.
    m_desktopProgrammer = modDevProps::isDesktopProgrammer(type);
    // The tag types come first because fillBlockList() and fillCbNumBlocks() both ask
    // chosenTagType() which list to show.
    transponderui::fillCombo(
        cbTagType, mox::tagTypeList(transponderui::readerFamily(type, *m_services.ini), true), 0);
    fillBlockList();
    fillCbNumBlocks();
    // The stored count is a position in the list, not a number of blocks: 2 selects the third
    // entry. A position outside the list is ignored.
    if (m_record.BlockCount >= 0 && m_record.BlockCount < cbNumBlocks->count())
        cbNumBlocks->setCurrentIndex(m_record.BlockCount);
    // Choosing the tag type rebuilds the count and block lists for it.
    connect(cbTagType, &QComboBox::currentIndexChanged, this, &frmWrite::onTagTypeClick);
    if (m_record.TagType >= 0 && m_record.TagType < cbTagType->count())
        cbTagType->setCurrentIndex(m_record.TagType);

    // Runs after the stored tag type has been set, so when serial numbers are listed, the tag type
    // of the first one can replace the stored choice.
    refreshSerialNumbers();
    if (m_services.progData)
        cbData->addItems(m_services.progData());
    // Filling an empty combo box makes its first entry current. The history should only be on
    // offer, so the selection is removed, which also empties the text; the last data text
    // therefore has to be set afterwards.
    cbData->setCurrentIndex(-1);
    cbData->setEditText(m_record.dataText);
    {
        const QSignalBlocker quiet(chkASCII);
        chkASCII->setChecked(showAscii());
    }
    if (isLfFamily(type)) {
        fraBlock->setEnabled(false);
        fraCount->setEnabled(false);
        cbBlockRead->setEnabled(false);
        cbNumBlocks->setEnabled(false);
    }
    fillTemplates();
    if (m_services.placement) {
        // Without a stored value auto refresh starts ticked and the volatile key unticked. The
        // toggled handler is connected further down, so loading the box does not write the setting
        // back.
        chkAutoRefresh->setChecked(
            m_services.placement->getSettingNumber(RegistrySection, AutoRefreshValue, 1) != 0);
        optionButtonKey1->setChecked(
            m_services.placement->getSettingNumber(RegistrySection, VolatileKeyValue, 0) != 0);
    } else {
        chkAutoRefresh->setChecked(true);
    }

    // Typed data are hexadecimal digits unless block data are shown as text.
    TextBoxFilter::install(
        cbData->lineEdit(),
        [this](qint16 &key) {
            // The option is asked for inside the filter, not when it is installed, so switching
            // between text and hexadecimal needs no new filter.
            if (!showAscii())
                mox::hexKeyFilter(key);
        },
        false);
    transponderui::setUpSerialNumberBox(cbSerialNumber);
    connect(cbData, &QComboBox::editTextChanged, this, &frmWrite::checkDataLength);
    connect(cbData, &QComboBox::activated, this, &frmWrite::checkDataLength);
    connect(cbNumBlocks, &QComboBox::currentIndexChanged, this, &frmWrite::checkDataLength);
    connect(cbSerialNumber, &QComboBox::editTextChanged, this, &frmWrite::updateSendState);
    // Choosing a listed serial number chooses the tag type it was read with.
    connect(cbSerialNumber, &QComboBox::activated, this, [this] {
        updateSendState();
        transponderui::selectTagTypeOfSerial(cbTagType, cbSerialNumber);
    });
    connect(chkASCII, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_asciiFromBroadcast && m_services.setAsciiOption)
            m_services.setAsciiOption(on);
        // Needed for both directions of the switch, since only text is measured: turning the
        // option off has to remove a warning that is showing.
        checkDataLength();
    });
    connect(chkAutoRefresh, &QCheckBox::toggled, this, [this](bool on) {
        if (m_services.placement)
            m_services.placement->saveSettingNumber(RegistrySection, AutoRefreshValue, on ? 1 : 0);
    });
    connect(cmdRefresh, &QPushButton::clicked, this, &frmWrite::refreshSerialNumbers);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdOk, &QPushButton::clicked, this, &frmWrite::send);
    connect(lbWriteTemplates, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { applyTemplate(lbWriteTemplates->row(item)); });
    // Much of the loading ran before the handlers above were connected, so the button and the
    // warning are worked out once more from the final contents.
    updateSendState();
    checkDataLength();
}

frmWrite::~frmWrite() = default;

void frmWrite::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    transponderui::restorePlacement(m_services, this, RegistrySection);
    // The dialog may be shown some time after it was built, and the port may have opened or closed
    // in between.
    updateSendState();
}

// ActivationChange is sent when the window loses activation too, so isActiveWindow() limits the
// update to the moment the operator comes back to it.
void frmWrite::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // The connection may have closed or opened meanwhile.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        updateSendState();
}

// accept() and reject() both end here, so the position and the pin are saved after a send as well
// as after Cancel.
void frmWrite::done(int result)
{
    transponderui::savePlacement(m_services, this, RegistrySection, chkOnTop->isChecked());
    QDialog::done(result);
}

void frmWrite::putDataFirstInTabOrder()
{
    // Every tab stop after the data box, in the order they had: the data box
    // then comes first. Widgets standing in for another (an editable combo's
    // text) keep their place with it.
    QList<QWidget *> stops;
    // The focus chain is a ring, and the walk ends when it is back at the dialog. The stops are
    // collected first because setTabOrder() relinks the very chain that is being walked.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (w != cbData && !cbData->isAncestorOf(w) && !w->focusProxy() &&
            (w->focusPolicy() & Qt::TabFocus))
            stops << w;
    QWidget *previous = cbData;
    // Each widget is hung behind the one before it: stops A and B give the order data box, A, B.
    for (QWidget *w : stops) {
        setTabOrder(previous, w);
        previous = w;
    }
}

// Read from the sender at each call and not kept, so a reader that identifies itself while the
// dialog is open is noticed.
qint32 frmWrite::deviceType() const
{
    return m_services.sender->state().identity.deviceType;
}

// Without the callback the data count as hexadecimal.
bool frmWrite::showAscii() const
{
    return m_services.showAscii && m_services.showAscii();
}

// Empty when no tag type is selected. An empty optional is unequal to every code, so the Mifare
// tests in the other methods are then simply false.
std::optional<qint16> frmWrite::chosenTagType() const
{
    if (cbTagType->currentIndex() < 0)
        return std::nullopt;
    return static_cast<qint16>(cbTagType->currentData().toInt());
}

// Both lists depend on the tag type, so they are rebuilt here. updateSendState() is needed as
// well, because Mifare adds the serial number condition and shows the key frame.
void frmWrite::onTagTypeClick()
{
    if (!cbTagType->currentText().isEmpty())
        checkDataLength();
    fillCbNumBlocks();
    fillBlockList();
    updateSendState();
}

void frmWrite::onBroadcast(qint16 code)
{
    switch (code) {
    case CSender::SerialNumberAdded:
    case CSender::SerialNumberListChanged:
        if (chkAutoRefresh->isChecked())
            refreshSerialNumbers();
        break;
    case CSender::VersionShown:
        // This dialog does not serve UHF readers: if the device type now is one, it closes just as
        // Cancel closes it.
        if (modDevProps::isUhfReader(deviceType()))
            reject();
        else
            refreshTagTypes();
        break;
    case CSender::AsciiOptionChanged:
        // setChecked() emits toggled before it returns, so the flag has to hold for this one call
        // only. The handler still checks the data length, but does not set the option again.
        m_asciiFromBroadcast = true;
        chkASCII->setChecked(showAscii());
        m_asciiFromBroadcast = false;
        break;
    default:
        break;
    }
}

// Sending needs an open port, and a missing portOpen callback counts as open. Mifare needs a
// serial number too: with the port open and the serial box empty, the button is disabled for
// Mifare and enabled for the other tag types.
void frmWrite::updateSendState()
{
    const bool mifare = chosenTagType() == mox::TagTypeMifare;
    const bool open = !m_services.portOpen || m_services.portOpen();
    cmdOk->setEnabled(open && (!mifare || !cbSerialNumber->currentText().isEmpty()));
    fraMifareKeys->setVisible(mifare);
}

// Only text is measured; hexadecimal data are never marked. The limit itself still passes: with a
// limit of 16, 16 characters are accepted and 17 mark both boxes. The mark is a hint and does not
// disable the Send button.
void frmWrite::checkDataLength()
{
    bool red = false;
    if (showAscii()) {
        const bool eight = m_services.configEightByte && m_services.configEightByte();
        const int limit = transponder::writeTextLimit(chosenTagType(), deviceType(),
                                                      cbNumBlocks->currentText(), eight);
        red = cbData->currentText().size() > limit;
    }
    transponderui::setWarning(cbNumBlocks, red);
    transponderui::setWarning(cbData, red);
}

void frmWrite::fillBlockList()
{
    if (chosenTagType() == mox::TagTypeMifare)
        transponderui::fillCombo(cbBlockRead, transponder::mifareBlockList(), 0);
    else
        transponderui::fillCombo(cbBlockRead, mox::blockNumberList(deviceType()),
                                 m_record.BlockNumber);
}

void frmWrite::fillCbNumBlocks()
{
    if (chosenTagType() == mox::TagTypeMifare) {
        fillCbNumBlocks1();
        return;
    }
    transponderui::fillCombo(
        cbNumBlocks,
        mox::blockCountList(deviceType(), transponderui::maxNumBlocks(*m_services.ini)), 0);
}

void frmWrite::fillCbNumBlocks1()
{
    transponderui::fillCombo(cbNumBlocks, {{QStringLiteral("1"), 1}}, 0);
}

// Clearing the box also drops a number typed by hand, so the text is saved first. It comes back
// only if no serial numbers are listed; otherwise the first listed number is selected and its tag
// type with it.
void frmWrite::refreshSerialNumbers()
{
    const QString typed = cbSerialNumber->currentText();
    cbSerialNumber->clear();
    transponderui::copySerialNumbers(cbSerialNumber, m_services);
    if (cbSerialNumber->count() > 0) {
        cbSerialNumber->setCurrentIndex(0);
        transponderui::selectTagTypeOfSerial(cbTagType, cbSerialNumber);
    } else
        cbSerialNumber->setEditText(typed);
    updateSendState();
}

void frmWrite::refreshTagTypes()
{
    const qint32 type = deviceType();
    // As long as the reader stays on the same side of this distinction, the list and the
    // operator's choice in it are left alone.
    if (modDevProps::isDesktopProgrammer(type) == m_desktopProgrammer)
        return;
    // The two values are known to differ here, so negating the stored one yields the new one.
    m_desktopProgrammer = !m_desktopProgrammer;
    transponderui::fillCombo(
        cbTagType, mox::tagTypeList(transponderui::readerFamily(type, *m_services.ini), false), 0);
    fillCbNumBlocks();
}

// Row n of the list box belongs to m_templates[n]. applyTemplate() relies on this, so both have to
// be filled together and in the same order.
void frmWrite::fillTemplates()
{
    lbWriteTemplates->clear();
    m_templates = modTagTemplates::loadTemplates(*m_services.ini);
    for (const WriteTemplate &t : m_templates)
        lbWriteTemplates->addItem(t.name);
    fraWriteTemplates->setVisible(lbWriteTemplates->count() > 0);
}

// A row outside the list is ignored. If the template cannot be applied, the message is shown and
// its block and count are not selected, while its data text, and its tag type if offered, are
// already in the dialog.
void frmWrite::applyTemplate(int row)
{
    if (row < 0 || row >= m_templates.size())
        return;
    const WriteTemplate &entry = m_templates[row];
    cbData->setEditText(entry.data);
    // The tag type first: choosing it rebuilds the block and count lists the
    // template's numbers are then looked up in.
    const int typePosition = cbTagType->findData(int(entry.tagType));
    if (typePosition >= 0)
        cbTagType->setCurrentIndex(typePosition);
    // The texts and codes are read from the boxes only now, after the tag type has rebuilt them,
    // so the positions returned fit the lists as they stand.
    const auto result = modTagTemplates::applyTemplate(
        entry, transponderui::comboTexts(cbBlockRead), transponderui::comboTexts(cbNumBlocks),
        transponderui::comboCodes(cbTagType));
    if (const auto *error = std::get_if<QString>(&result)) {
        if (m_services.presenter)
            m_services.presenter(*error, windowTitle(), MsgBox::OkOnly | MsgBox::Critical);
        return;
    }
    const auto &choice = std::get<TemplateChoice>(result);
    cbBlockRead->setCurrentIndex(choice.blockPosition);
    cbNumBlocks->setCurrentIndex(choice.countPosition);
    checkDataLength();
}

// Builds the request from the current choices, sends it, and afterwards stores the settings and
// the data text. The storing does not depend on a result of the write, as neither branch returns
// one that is looked at.
void frmWrite::send()
{
    transponder::WriteSelection choice;
    choice.blockText = cbBlockRead->currentText();
    choice.countPosition = cbNumBlocks->currentIndex();
    choice.tagTypePosition = cbTagType->currentIndex();
    choice.tagTypeCode = chosenTagType();
    choice.serialText = cbSerialNumber->currentText();
    choice.serialIndex = transponderui::serialPosition(cbSerialNumber);
    choice.dataText = cbData->currentText();
    choice.showAscii = showAscii();
    choice.eightByteOption = m_services.eightByteBlocks && m_services.eightByteBlocks();
    // m_record is handed in here and stored further down, so the two saves have to stay behind
    // this call.
    const TagCommand request =
        transponder::writeRequest(*m_services.commands, deviceType(), choice, m_record);
    // The branch follows the finished request, not the combo box. A Mifare write runs as a
    // conversation of its own; everything else is one bus command.
    if (request.tagType == mox::TagTypeMifare)
        writeMifare(request, choice.serialText);
    else
        m_services.commands->busWriteTag(request);

    m_services.storeTagOpSettings(TagDialog::Write, m_record);
    mox::saveTagOpSettings(*m_services.ini, mox::WriteSettingsSection, m_record);
    if (m_services.placement)
        m_services.placement->saveSettingNumber(RegistrySection, VolatileKeyValue,
                                                optionButtonKey1->isChecked() ? 1 : 0);
    // Empty data do not enter the history. The text goes to the shared list, from which the next
    // dialog is filled, and into this box, which matters while the pin keeps the dialog open.
    if (!choice.dataText.isEmpty()) {
        if (m_services.addProgData)
            m_services.addProgData(choice.dataText);
        ModLB::addComboHistory(cbData, choice.dataText);
        cbData->setCurrentIndex(0);
    }
    if (m_services.setAsciiOption)
        m_services.setAsciiOption(showAscii());
    if (!chkOnTop->isChecked())
        accept();
}

// The dialog is disabled for the whole conversation, so Send cannot be clicked a second time
// meanwhile. Sounds are switched off for the same span, and both have to be restored at the end.
void frmWrite::writeMifare(const TagCommand &request, const QString &serialText)
{
    setEnabled(false);
    if (m_services.suppressSounds)
        m_services.suppressSounds(true);
    transponderui::showPresentTransponderInfo(m_services, serialText,
                                              QStringLiteral("sending command WRITE BLOCK"));
    // The host is declared before the conversation that is built on it, so it is destroyed after
    // it.
    BusMifareHost host(transponderui::mifareHostServices(m_services));
    ModMifare mifare(host);
    MifareRequest mifareRequest;
    mifareRequest.blockNumber = static_cast<quint8>(request.firstBlock);
    // 1 stands for the key in volatile memory, 0 for the persistent one.
    mifareRequest.keySource = optionButtonKey1->isChecked() ? 1 : 0;
    mifareRequest.serial = request.serialNumber;
    mifareRequest.data = request.data;
    mifare.mifareWrite(mifareRequest);
    if (m_services.suppressSounds)
        m_services.suppressSounds(false);
    setEnabled(true);
    // Disabling the window took the keyboard focus from its widgets, so the dialog takes it again.
    setFocus();
}
