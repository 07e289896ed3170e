/*
 * Offers three ASCII read commands and sends the chosen one as text through sendAsciiCommand. The
 * chosen command governs the dialog: applyReadCommand stores it in m_record and enables just the
 * inputs that transponder::asciiReadEnabling allows for it and the configuration register. send()
 * takes the command from m_record and the other values from the boxes, updates the record, sends
 * the text if one can be formed, and saves the record. Loading has to follow a fixed order,
 * because lists must be filled before positions are restored and the LF settings must come after
 * the command is applied.
 */
#include "frmReadOrvik.h"

#include "AsciiTagRequests.h"
#include "CIniFile.h"
#include "CSender.h"
#include "CommandSender.h"
#include "HfTagRequests.h"
#include "ReaderState.h"
#include "TransponderUi.h"
#include "Windows.h"
#include "modDevProps.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Positions in Frame1; the constructor fills each of them before anything uses the array.
enum Frame { BlockFrame = 0, TagTypeFrame = 1, CountFrame = 2, CommandFrame = 3, SerialFrame = 4 };

} // namespace

frmReadOrvik::frmReadOrvik(const TransponderServices &services, QWidget *parent)
    : QDialog(parent)
    , cbBlockRead(new QComboBox)
    , cbNumBlocks(new QComboBox)
    , cbTagType(new QComboBox)
    , cbSerialNumber(new QComboBox)
    , cmdOk(new QPushButton(QStringLiteral("Send Command")))
    , cmdCancel(new QPushButton(QStringLiteral("cancel")))
    , chkOnTop(new QCheckBox(QStringLiteral("stay on top")))
    , m_services(services)
{
    transponderui::setUpDialog(this, QStringLiteral("frmReadOrvik"),
                               QStringLiteral("READ command"));
    transponderui::setUpSerialNumberBox(cbSerialNumber);
    chkOnTop->setToolTip(QStringLiteral("stay on top"));
    cmdOk->setDefault(true);

    Frame1[BlockFrame] = transponderui::frameWith(QStringLiteral("&block No"), cbBlockRead);
    Frame1[TagTypeFrame] = transponderui::frameWith(QStringLiteral("&tag type"), cbTagType);
    Frame1[CountFrame] = transponderui::frameWith(QStringLiteral("number &of blocks"), cbNumBlocks);
    Frame1[SerialFrame] = transponderui::frameWith(QStringLiteral("&serial No"), cbSerialNumber);
    Frame1[SerialFrame]->setToolTip(QStringLiteral("click here to refresh list"));
    // A group box has no click signal of its own, so eventFilter watches its mouse events.
    Frame1[SerialFrame]->installEventFilter(this);
    Frame1[CommandFrame] = new QGroupBox(QStringLiteral("read command"));
    auto *commands = new QVBoxLayout(Frame1[CommandFrame]);
    const QString captions[] = {QStringLiteral("simple (&L-command)"),
                                QStringLiteral("standard (&N-command)"),
                                QStringLiteral("multiple (&M-command)")};
    // The captions stand in the order of the button positions that applyReadCommand tests: 0
    // simple, 1 standard, 2 multiple. A further button would need a caption and a case there as
    // well.
    for (int i = 0; i < int(optReadCommand.size()); ++i) {
        optReadCommand[size_t(i)] = new QRadioButton(captions[i]);
        commands->addWidget(optReadCommand[size_t(i)]);
        connect(optReadCommand[size_t(i)], &QRadioButton::clicked, this,
                &frmReadOrvik::applyReadCommand);
    }

    auto *grid = new QGridLayout(this);
    grid->addWidget(Frame1[CommandFrame], 0, 0, 2, 1);
    grid->addWidget(Frame1[BlockFrame], 0, 1);
    grid->addWidget(Frame1[CountFrame], 1, 1);
    grid->addWidget(Frame1[TagTypeFrame], 2, 0);
    grid->addWidget(Frame1[SerialFrame], 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chkOnTop);
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // Load.
    const qint32 type = deviceType();
    m_record = m_services.tagOpSettings(TagDialog::Read);
    transponderui::fillCombo(cbBlockRead, mox::blockNumberList(type), 1);
    // The extra entry moves the blocks down by one, so it must be in place before the stored
    // position is applied below.
    cbBlockRead->insertItem(0, QStringLiteral("serial No"), 0);
    if (m_record.BlockNumber >= 0 && m_record.BlockNumber < cbBlockRead->count())
        cbBlockRead->setCurrentIndex(m_record.BlockNumber);
    transponderui::fillCombo(
        cbTagType, mox::tagTypeList(transponderui::readerFamily(type, *m_services.ini), false), 0);
    transponderui::fillCombo(
        cbNumBlocks, mox::blockCountList(type, transponderui::maxNumBlocks(*m_services.ini)), 1);
    // Turns a number of blocks into a position counted from 0: a stored 1 selects the first entry,
    // and 0 is ignored.
    if (m_record.BlockCount >= 1 && m_record.BlockCount <= cbNumBlocks->count())
        cbNumBlocks->setCurrentIndex(m_record.BlockCount - 1);
    // Ticks the stored command's button and sets the enabled inputs to match.
    chooseReadCommand(m_record.readCommand);
    transponderui::selectByItemData(cbTagType, m_record.TagType);
    refreshSerialNumbers();
    if (m_record.serialIndex >= 0 && m_record.serialIndex < cbSerialNumber->count())
        cbSerialNumber->setCurrentIndex(m_record.serialIndex);
    // Has to follow chooseReadCommand, since applyReadCommand sets the same enabled flags and
    // would overwrite these. An LF reader gets no choice of block, count or serial number.
    m_lfReader = transponder::isLfFamily(type);
    if (m_lfReader) {
        Frame1[BlockFrame]->setEnabled(false);
        Frame1[CountFrame]->setEnabled(false);
        cbBlockRead->setEnabled(false);
        cbNumBlocks->setEnabled(false);
    }
    Frame1[SerialFrame]->setVisible(!m_lfReader);
    if (m_services.placement)
        chkOnTop->setChecked(m_services.placement->getSettingNumber(
                                 RegistrySection, QStringLiteral("OnTop"), 0) != 0);

    if (m_services.broadcaster)
        connect(m_services.broadcaster, &CSender::broadcast, this, &frmReadOrvik::onBroadcast);
    connect(cmdOk, &QPushButton::clicked, this, &frmReadOrvik::send);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Saves the placement when the dialog is destroyed while still on screen. After done() it is
// hidden and its placement already saved, so nothing is written twice.
frmReadOrvik::~frmReadOrvik()
{
    if (isVisible())
        transponderui::savePlacement(m_services, this, RegistrySection, chkOnTop->isChecked());
}

// The converted command serves directly as the button's position and so must lie between 0 and 2.
// setChecked does not emit clicked, hence the explicit call to applyReadCommand.
void frmReadOrvik::chooseReadCommand(int readCommand)
{
    const auto command = transponder::asciiReadCommand(qint16(readCommand));
    optReadCommand[size_t(command)]->setChecked(true);
    applyReadCommand();
}

void frmReadOrvik::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    transponderui::restorePlacement(m_services, this, RegistrySection);
}

// Acts on the release of the left button and then passes the event on, so the frame still handles
// it as usual.
bool frmReadOrvik::eventFilter(QObject *watched, QEvent *event)
{
    // A click on the serial-number frame (not on its box) refreshes the list.
    if (watched == Frame1[SerialFrame] && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        refreshSerialNumbers();
    return QDialog::eventFilter(watched, event);
}

// Saves while the window is still shown, before QDialog::done hides it.
void frmReadOrvik::done(int result)
{
    transponderui::savePlacement(m_services, this, RegistrySection, chkOnTop->isChecked());
    QDialog::done(result);
}

qint32 frmReadOrvik::deviceType() const
{
    return m_services.sender->state().identity.deviceType;
}

// Asked anew at each use, so a changed register counts from the next command choice or send.
// Without the function the byte is taken as 0.
quint8 frmReadOrvik::registerByte2() const
{
    return m_services.configRegisterByte2 ? m_services.configRegisterByte2() : 0;
}

// Reads the buttons back into m_record.readCommand, which is where send() looks, so the two agree.
// Simple is the result when neither of the other two is ticked.
void frmReadOrvik::applyReadCommand()
{
    qint16 field = qint16(transponder::AsciiReadCommand::Simple);
    if (optReadCommand[2]->isChecked())
        field = qint16(transponder::AsciiReadCommand::Multiple);
    else if (optReadCommand[1]->isChecked())
        field = qint16(transponder::AsciiReadCommand::Standard);
    m_record.readCommand = field;
    const transponder::AsciiReadEnabling e =
        transponder::asciiReadEnabling(transponder::asciiReadCommand(field), registerByte2());
    // Frame and box are switched in pairs: a box disabled by its own call would stay disabled when
    // just its frame is enabled again.
    Frame1[BlockFrame]->setEnabled(e.block);
    cbBlockRead->setEnabled(e.block);
    Frame1[CountFrame]->setEnabled(e.count);
    cbNumBlocks->setEnabled(e.count);
    Frame1[TagTypeFrame]->setEnabled(e.tagType);
    cbTagType->setEnabled(e.tagType);
    Frame1[SerialFrame]->setEnabled(e.serial);
    cbSerialNumber->setEnabled(e.serial);
}

void frmReadOrvik::refreshSerialNumbers()
{
    const QSignalBlocker quiet(cbSerialNumber);
    transponderui::copySerialNumbers(cbSerialNumber, m_services);
}

// Closing through reject() leads to done(), so the placement is saved here too.
void frmReadOrvik::onBroadcast(qint16 code)
{
    // A UHF reader has dialogs of its own.
    if (code == CSender::VersionShown && modDevProps::isUhfDevice(deviceType()))
        reject();
}

void frmReadOrvik::send()
{
    transponder::AsciiReadSelection choice;
    choice.command = transponder::asciiReadCommand(m_record.readCommand);
    choice.blockPosition = cbBlockRead->currentIndex();
    choice.countPosition = cbNumBlocks->currentIndex();
    if (cbTagType->currentIndex() >= 0)
        choice.tagTypeCode = qint16(cbTagType->currentData().toInt());
    choice.serialText = cbSerialNumber->currentText();
    // Gives -1 for a typed serial number that is not in the list; the text itself is passed on in
    // either case.
    choice.serialIndex = cbSerialNumber->findText(choice.serialText);
    // Comes before the text is formed, so the choice is kept even if asciiReadText returns nothing
    // and no command is sent.
    transponder::storeAsciiReadChoice(choice, m_record);
    if (const auto text = transponder::asciiReadText(choice, registerByte2(),
                                                     m_services.sender->blockSizeForReader()))
        m_services.sender->sendAsciiCommand(*text);
    // This is the same record and ini section that frmRead uses, so a choice made in one dialog is
    // what the other loads next.
    m_services.storeTagOpSettings(TagDialog::Read, m_record);
    mox::saveTagOpSettings(*m_services.ini, mox::ReadSettingsSection, m_record);
    // With the box ticked the dialog stays open for further reads; otherwise one send closes it.
    if (!chkOnTop->isChecked())
        accept();
}
