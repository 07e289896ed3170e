/*
 * Builds a modal-style form for one write command and turns its fields into a single command text
 * for the reader. The constructor fills the boxes from stored settings and from lists that depend
 * on the reader's device type, then connects the signals, so the filling itself triggers no
 * handler. While the operator edits, checkDataLength colours the boxes when text data exceed the
 * chosen blocks. send() collects the fields into one selection, hands the resulting text to the
 * sender and stores the settings. The device type and the ASCII option are read afresh from the
 * services at each use, so changes made elsewhere take effect here.
 */
#include "frmWriteOrvik.h"

#include "AsciiTagRequests.h"
#include "CIniFile.h"
#include "CSender.h"
#include "CommandSender.h"
#include "HfTagRequests.h"
#include "ModLB.h"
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
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Indexes into Frame1, so the values must stay below its size of 5 and keep the order given in the
// header.
enum Frame { BlockFrame = 0, TagTypeFrame = 1, CountFrame = 2, DataFrame = 3, SerialFrame = 4 };

const QString OnTopValue = QStringLiteral("OnTop");
// The sizes offered in cbBlockSize. A stored size outside this list gives findData -1: no entry is
// selected, and send() then leaves blockSizeChoice unset.
constexpr qint16 BlockSizes[] = {1, 2, 4, 8, 12};

} // namespace

// The dialog keeps its own copy of the services. sender, ini, tagOpSettings and storeTagOpSettings
// are used without a test and must be set; placement, broadcaster, presenter and the optional
// callbacks are tested before use.
frmWriteOrvik::frmWriteOrvik(const TransponderServices &services, QWidget *parent)
    : QDialog(parent)
    , cbBlockRead(new QComboBox)
    , cbTagType(new QComboBox)
    , cbNumBlocks(new QComboBox)
    , fraBlocksize(new QGroupBox(QStringLiteral("Blocksi&ze")))
    , cbBlockSize(new QComboBox)
    , cbSerialNumber(new QComboBox)
    , cbData(new QComboBox)
    , chkASCII(new QCheckBox(QStringLiteral("&ASCII ")))
    , fraAutofill(new QGroupBox(QStringLiteral("AutoFill to fit blocksize")))
    , fraWriteTemplates(new QGroupBox(QStringLiteral("predefined datasets")))
    , lbWriteTemplates(new QListWidget)
    , cmdOk(new QPushButton(QStringLiteral("Send Command")))
    , cmdCancel(new QPushButton(QStringLiteral("Cancel")))
    , chkOnTop(new QCheckBox(QStringLiteral("stay on top")))
    , m_services(services)
{
    transponderui::setUpDialog(this, QStringLiteral("frmWriteOrvik"),
                               QStringLiteral("WRITE command"));
    transponderui::setUpSerialNumberBox(cbSerialNumber);
    ModLB::makeEditable(cbData);
    // Pressing Enter does not add the typed text to the list; send() passes it to addProgData
    // instead.
    cbData->setInsertPolicy(QComboBox::NoInsert);
    cbData->setMinimumContentsLength(32);
    cbData->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    chkOnTop->setToolTip(QStringLiteral("stay on top"));
    lbWriteTemplates->setToolTip(QStringLiteral("doubleclick to use entry"));
    lbWriteTemplates->setMaximumHeight(90);
    cmdOk->setDefault(true);

    Frame1[BlockFrame] = transponderui::frameWith(QStringLiteral("&block No"), cbBlockRead);
    Frame1[TagTypeFrame] = transponderui::frameWith(QStringLiteral("&tag type"), cbTagType);
    Frame1[CountFrame] = new QGroupBox(QStringLiteral("&number of blocks"));
    auto *count = new QHBoxLayout(Frame1[CountFrame]);
    count->addWidget(cbNumBlocks);
    (new QVBoxLayout(fraBlocksize))->addWidget(cbBlockSize);
    count->addWidget(fraBlocksize);
    Frame1[SerialFrame] = transponderui::frameWith(QStringLiteral("&serial No"), cbSerialNumber);
    Frame1[SerialFrame]->setToolTip(QStringLiteral("click here to refresh list"));
    Frame1[SerialFrame]->installEventFilter(this);
    const QString fills[] = {QStringLiteral("off"), QStringLiteral("leading 0s"),
                             QStringLiteral("trailing 0s")};
    auto *autofill = new QHBoxLayout(fraAutofill);
    for (size_t i = 0; i < optAutofill.size(); ++i) {
        optAutofill[i] = new QRadioButton(fills[i]);
        autofill->addWidget(optAutofill[i]);
    }
    Frame1[DataFrame] = new QGroupBox(QStringLiteral("&Data"));
    auto *data = new QGridLayout(Frame1[DataFrame]);
    data->addWidget(cbData, 0, 0);
    data->addWidget(chkASCII, 0, 1);
    data->addWidget(fraAutofill, 1, 0, 1, 2);
    (new QVBoxLayout(fraWriteTemplates))->addWidget(lbWriteTemplates);

    auto *grid = new QGridLayout(this);
    grid->addWidget(Frame1[BlockFrame], 0, 0);
    grid->addWidget(Frame1[CountFrame], 0, 1);
    grid->addWidget(Frame1[TagTypeFrame], 1, 0);
    grid->addWidget(Frame1[SerialFrame], 1, 1);
    grid->addWidget(Frame1[DataFrame], 2, 0, 1, 2);
    grid->addWidget(fraWriteTemplates, 3, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chkOnTop);
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 4, 0, 1, 2);
    // The window follows the layout's size hint, so it grows and shrinks as frames are shown or
    // hidden, and the operator cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // Load.
    if (m_services.placement)
        chkOnTop->setChecked(
            m_services.placement->getSettingNumber(RegistrySection, OnTopValue, 0) != 0);
    m_record = m_services.tagOpSettings(TagDialog::Write);
    // Hidden until anzeigeFilter decides by device type.
    fraBlocksize->hide();
    m_blockSize = transponder::asciiBlockSizeSetting(m_record.BlockSize);
    for (qint16 size : BlockSizes)
        cbBlockSize->addItem(QString::number(size), int(size));
    cbBlockSize->setCurrentIndex(cbBlockSize->findData(int(m_blockSize)));
    const qint32 type = deviceType();
    // For LF readers the tab key goes from the data to the block box. Both widgets must already
    // sit in this window, so this comes after the layouts.
    if (transponder::isLfFamily(type))
        setTabOrder(cbData, cbBlockRead);
    transponderui::fillCombo(
        cbTagType, mox::tagTypeList(transponderui::readerFamily(type, *m_services.ini), true), 0);
    transponderui::fillCombo(cbBlockRead, mox::blockNumberList(type), m_record.BlockNumber);
    transponderui::fillCombo(
        cbNumBlocks, mox::blockCountList(type, transponderui::maxNumBlocks(*m_services.ini)), 0);
    // The stored BlockCount is a position in the list, not a number of blocks. The list depends on
    // the reader and may be shorter than last time: with 4 entries a stored 3 is restored, while a
    // stored 4 is skipped.
    if (m_record.BlockCount >= 0 && m_record.BlockCount < cbNumBlocks->count())
        cbNumBlocks->setCurrentIndex(m_record.BlockCount);
    if (m_record.TagType >= 0 && m_record.TagType < cbTagType->count())
        cbTagType->setCurrentIndex(m_record.TagType);
    transponderui::copySerialNumbers(cbSerialNumber, m_services);
    // A stored -1, meaning the text was not in the list when sent, is skipped as well.
    if (m_record.serialIndex >= 0 && m_record.serialIndex < cbSerialNumber->count())
        cbSerialNumber->setCurrentIndex(m_record.serialIndex);
    if (m_services.progData)
        cbData->addItems(m_services.progData());
    // Adding entries to an empty combo box selects the first one. Clearing the selection also
    // clears the edit text, so the stored text must be set afterwards.
    cbData->setCurrentIndex(-1);
    cbData->setEditText(m_record.dataText);
    chkASCII->setChecked(showAscii());
    if (transponder::isLfFamily(type)) {
        Frame1[BlockFrame]->setEnabled(false);
        Frame1[CountFrame]->setEnabled(false);
        cbBlockRead->setEnabled(false);
        cbNumBlocks->setEnabled(false);
    }
    m_templates = modTagTemplates::loadTemplates(*m_services.ini);
    for (const WriteTemplate &t : m_templates)
        lbWriteTemplates->addItem(t.name);
    fraWriteTemplates->setVisible(lbWriteTemplates->count() > 0);
    // The stored codes are positions in optAutofill: 0 off, 1 leading, 2 trailing. Anything else,
    // such as 3 or -1, falls back to 0.
    const int fill = m_record.AutoFillDataBlocks == 1 || m_record.AutoFillDataBlocks == 2
                         ? m_record.AutoFillDataBlocks
                         : 0;
    optAutofill[size_t(fill)]->setChecked(true);
    // From here on anzeigeFilter may act; earlier calls return at once.
    m_loaded = true;

    // Typed data are hexadecimal digits unless they are text.
    TextBoxFilter::install(
        cbData->lineEdit(),
        [this](qint16 &key) {
            // The option is asked at each key, so switching between text and hexadecimal needs no
            // new filter.
            if (!showAscii())
                mox::hexKeyFilter(key);
        },
        false);
    connect(cbData, &QComboBox::editTextChanged, this, &frmWriteOrvik::checkDataLength);
    // activated comes from the operator's choice, not from setCurrentIndex, so code that sets
    // these boxes must call checkDataLength itself.
    connect(cbNumBlocks, &QComboBox::activated, this, &frmWriteOrvik::checkDataLength);
    connect(cbTagType, &QComboBox::activated, this, [this] {
        if (!cbTagType->currentText().isEmpty())
            checkDataLength();
    });
    connect(cbBlockSize, &QComboBox::activated, this, [this] {
        if (cbBlockSize->currentIndex() >= 0)
            m_blockSize = qint16(cbBlockSize->currentData().toInt());
        checkDataLength();
    });
    // clicked is not emitted by setChecked, so onBroadcast can update the box without setting the
    // option again. The option is set before the check because checkDataLength asks the service,
    // not the box.
    connect(chkASCII, &QCheckBox::clicked, this, [this](bool on) {
        if (m_services.setAsciiOption)
            m_services.setAsciiOption(on);
        checkDataLength();
    });
    if (m_services.broadcaster)
        connect(m_services.broadcaster, &CSender::broadcast, this, &frmWriteOrvik::onBroadcast);
    connect(lbWriteTemplates, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { applyTemplate(lbWriteTemplates->row(item)); });
    connect(cmdOk, &QPushButton::clicked, this, &frmWriteOrvik::send);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    checkDataLength();
}

// A dialog closed through done() is already hidden and has saved its placement, hence the
// visibility test.
frmWriteOrvik::~frmWriteOrvik()
{
    if (isVisible())
        transponderui::savePlacement(m_services, this, RegistrySection, chkOnTop->isChecked());
}

void frmWriteOrvik::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    transponderui::restorePlacement(m_services, this, RegistrySection);
    anzeigeFilter();
    // The LF readers write their one block: the data come first.
    if (transponder::isLfFamily(deviceType()))
        cbData->setFocus();
}

// The device type may have changed while another window was active, so the frames are chosen again
// on activation.
void frmWriteOrvik::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        anzeigeFilter();
}

bool frmWriteOrvik::eventFilter(QObject *watched, QEvent *event)
{
    // A click on the serial-number frame (not on its box) refreshes the list.
    if (watched == Frame1[SerialFrame] && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        fillSerialNumberCombo();
    // The click is still passed on to the frame after the refresh.
    return QDialog::eventFilter(watched, event);
}

// accept() and reject() both end here. The placement is saved before the base class hides the
// window.
void frmWriteOrvik::done(int result)
{
    transponderui::savePlacement(m_services, this, RegistrySection, chkOnTop->isChecked());
    QDialog::done(result);
}

void frmWriteOrvik::anzeigeFilter()
{
    if (!m_loaded)
        return;
    const bool uhf = modDevProps::isUhfFamily(deviceType());
    fraBlocksize->setVisible(uhf);
    fraAutofill->setVisible(uhf);
}

qint32 frmWriteOrvik::deviceType() const
{
    return m_services.sender->state().identity.deviceType;
}

bool frmWriteOrvik::showAscii() const
{
    return m_services.showAscii && m_services.showAscii();
}

// Returns nothing when no entry is selected, which keeps that case apart from a tag type whose
// code is 0.
std::optional<qint16> frmWriteOrvik::chosenTagType() const
{
    if (cbTagType->currentIndex() < 0)
        return std::nullopt;
    return qint16(cbTagType->currentData().toInt());
}

// Marks the count, data and block-size boxes together, or clears all three. Hexadecimal data are
// not measured, so switching to hexadecimal removes a warning. The mark does not block send().
void frmWriteOrvik::checkDataLength()
{
    bool red = false;
    if (showAscii()) {
        // Without the callback the register byte counts as 0, so the eight-byte bit is clear.
        const quint8 byte2 = m_services.configRegisterByte2 ? m_services.configRegisterByte2() : 0;
        const int capacity = transponder::asciiDataCapacity(
            deviceType(), cbNumBlocks->currentText(), chosenTagType(),
            byte2 & transponder::EightByteBlocksBit);
        // With a capacity of 16, for instance, 16 characters pass and 17 turn the boxes red.
        red = cbData->currentText().size() > capacity;
    }
    for (QComboBox *combo : {cbNumBlocks, cbData, cbBlockSize})
        transponderui::setWarning(combo, red);
}

// Selects the first entry after copying, whereas the constructor restores the stored position.
void frmWriteOrvik::fillSerialNumberCombo()
{
    transponderui::copySerialNumbers(cbSerialNumber, m_services);
    if (cbSerialNumber->count() > 0)
        cbSerialNumber->setCurrentIndex(0);
}

void frmWriteOrvik::onBroadcast(qint16 code)
{
    // A UHF reader has dialogs of its own.
    if (code == CSender::VersionShown && modDevProps::isUhfDevice(deviceType()))
        reject();
    // The display option changed elsewhere: the box follows it.
    if (code == CSender::AsciiOptionChanged) {
        chkASCII->setChecked(showAscii());
        checkDataLength();
    }
}

// The row indexes m_templates directly, which works because the list was filled in the same order
// and must not be sorted. The result holds either an error text or the positions to select.
void frmWriteOrvik::applyTemplate(int row)
{
    if (row < 0 || row >= m_templates.size())
        return;
    const WriteTemplate &entry = m_templates[row];
    // Set before the lookup, so the template's data stay in the box even when the lookup fails.
    cbData->setEditText(entry.data);
    const auto result = modTagTemplates::applyTemplate(
        entry, transponderui::comboTexts(cbBlockRead), transponderui::comboTexts(cbNumBlocks),
        transponderui::comboCodes(cbTagType), objectName());
    if (const auto *error = std::get_if<QString>(&result)) {
        // The block is set before the count is looked up.
        const int block = cbBlockRead->findText(QString::number(entry.startBlock));
        if (block >= 0)
            cbBlockRead->setCurrentIndex(block);
        if (m_services.presenter)
            m_services.presenter(*error, windowTitle(), MsgBox::OkOnly | MsgBox::Critical);
        // Count and tag type keep their previous selection.
        return;
    }
    const auto &choice = std::get<TemplateChoice>(result);
    cbBlockRead->setCurrentIndex(choice.blockPosition);
    cbNumBlocks->setCurrentIndex(choice.countPosition);
    // A negative position leaves the tag type as it is.
    if (choice.tagTypePosition >= 0)
        cbTagType->setCurrentIndex(choice.tagTypePosition);
    checkDataLength();
}

void frmWriteOrvik::send()
{
    transponder::AsciiWriteSelection choice;
    choice.autoFill = optAutofill[1]->isChecked() ? 1 : optAutofill[2]->isChecked() ? 2 : 0;
    choice.blockPosition = cbBlockRead->currentIndex();
    choice.countPosition = cbNumBlocks->currentIndex();
    choice.tagTypePosition = cbTagType->currentIndex();
    choice.tagTypeCode = chosenTagType();
    choice.dataText = cbData->currentText();
    choice.serialText = cbSerialNumber->currentText();
    // Gives -1 for a number typed by hand that is not in the list; serialText still carries it.
    choice.serialIndex = cbSerialNumber->findText(choice.serialText);
    if (cbBlockSize->currentIndex() >= 0)
        choice.blockSizeChoice = qint16(cbBlockSize->currentData().toInt());
    choice.showAscii = showAscii();
    choice.eightByteOption = m_services.eightByteBlocks && m_services.eightByteBlocks();
    choice.snrOption = m_services.snrOption && m_services.snrOption();
    // Puts the choice into m_record, which is stored below through the services and in the ini
    // file.
    transponder::storeAsciiWriteChoice(choice, m_record);
    const quint8 byte2 = m_services.configRegisterByte2 ? m_services.configRegisterByte2() : 0;
    // When no text results, nothing is sent, yet the settings are still stored.
    if (const auto text = transponder::asciiWriteText(choice, deviceType(), byte2,
                                                      m_services.sender->blockSizeForReader()))
        m_services.sender->sendAsciiCommand(*text);
    m_services.storeTagOpSettings(TagDialog::Write, m_record);
    mox::saveTagOpSettings(*m_services.ini, mox::WriteSettingsSection, m_record);
    if (!choice.dataText.isEmpty() && m_services.addProgData)
        m_services.addProgData(choice.dataText);
    if (m_services.setAsciiOption)
        m_services.setAsciiOption(choice.showAscii);
    // With "stay on top" checked the dialog remains open for the next write; otherwise accept()
    // closes it through done().
    if (!chkOnTop->isChecked())
        accept();
}
