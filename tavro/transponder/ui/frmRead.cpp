#include "frmRead.h"

#include "BusMifareHost.h"
#include "CIniFile.h"
#include "CommandSender.h"
#include "HfTagRequests.h"
#include "ModMifare.h"
#include "ReaderCommands.h"
#include "ReaderState.h"
#include "ReaderWindows.h"
#include "TransponderUi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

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
    , chkOnTop(new QCheckBox(QStringLiteral("stay on top")))
    , cmdOk(new QPushButton(QStringLiteral("Send Command")))
    , m_services(services)
{
    setObjectName(QStringLiteral("frmRead"));
    setWindowTitle(QStringLiteral("READ command"));
    cbSerialNumber->setEditable(true);
    auto *info =
        new QLabel(QStringLiteral("This window allows you to read block data from a transponder"));
    info->setAlignment(Qt::AlignCenter);
    info->setStyleSheet(QStringLiteral("color: blue"));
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
    grid->addWidget(frameWith(QStringLiteral("&serial No"), cbSerialNumber), 2, 1);
    grid->addWidget(fraMifareKeys, 3, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chkOnTop);
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 4, 0, 1, 2);

    const qint32 type = m_services.sender->state().identity.deviceType;
    const transponder::TagOpSettings record = m_services.tagOpSettings(TagDialog::Read);
    transponderui::fillCombo(cbBlockRead, mox::blockNumberList(type), 1);
    if (record.BlockNumber >= 0 && record.BlockNumber < cbBlockRead->count())
        cbBlockRead->setCurrentIndex(record.BlockNumber);
    transponderui::fillCombo(
        cbTagType, mox::tagTypeList(transponderui::readerFamily(type, *m_services.ini), false), 0);
    transponderui::fillCombo(
        cbNumBlocks, mox::blockCountList(type, transponderui::maxNumBlocks(*m_services.ini)), 1);
    if (record.BlockCount >= 1 && record.BlockCount <= cbNumBlocks->count())
        cbNumBlocks->setCurrentIndex(record.BlockCount - 1);
    transponderui::selectByItemData(cbTagType, record.TagType);
    refreshSerialNumbers();
    const bool lf = type == 0x2036 || type == 0x203C;
    cbBlockRead->setEnabled(!lf);
    cbNumBlocks->setEnabled(!lf);

    connect(cbTagType, &QComboBox::currentIndexChanged, this, &frmRead::updateSendState);
    connect(cbSerialNumber, &QComboBox::editTextChanged, this, &frmRead::updateSendState);
    connect(cmdOk, &QPushButton::clicked, this, &frmRead::send);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    updateSendState();
}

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
    cbSerialNumber->clear();
    if (m_services.serialNumbers)
        cbSerialNumber->addItems(m_services.serialNumbers());
    if (cbSerialNumber->count() > 0)
        cbSerialNumber->setCurrentIndex(0);
}

void frmRead::send()
{
    transponder::ReadSelection choice;
    choice.blockPosition = cbBlockRead->currentIndex();
    choice.countPosition = cbNumBlocks->currentIndex();
    if (cbTagType->currentIndex() >= 0)
        choice.tagTypeCode = static_cast<qint16>(cbTagType->currentData().toInt());
    choice.serialText = cbSerialNumber->currentText();
    choice.serialIndex = cbSerialNumber->findText(choice.serialText);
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
    if (!chkOnTop->isChecked())
        accept();
}

void frmRead::readMifare(int count, int block, const QString &serial)
{
    setEnabled(false);
    if (m_services.suppressSounds)
        m_services.suppressSounds(true);
    transponderui::showPresentTransponderInfo(m_services, serial,
                                              QStringLiteral("sending command READ BLOCK"));
    BusMifareHost host(transponderui::mifareHostServices(m_services));
    ModMifare mifare(host);
    MifareRequest request;
    request.blockNumber = static_cast<quint8>(block);
    request.keySource = optionButtonKey1->isChecked() ? 1 : 0;
    request.serial = m_services.commands->hexToTagBlock(serial, mox::TagTypeMifare);
    mifare.mifareRead(request, count);
    if (m_services.suppressSounds)
        m_services.suppressSounds(false);
    setEnabled(true);
    setFocus();
}
