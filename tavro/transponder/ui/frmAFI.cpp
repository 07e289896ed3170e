/*
 * Asks for a tag type, a serial number and a new AFI, sends them once and closes. The constructor
 * loads the last settings into m_record and fills the boxes from the reader state, and send()
 * turns the choices into an AfiSelection for sendAfi. m_record goes through that call and is then
 * stored both for the session and in the ini file.
 */
#include "frmAFI.h"

#include "CIniFile.h"
#include "CommandSender.h"
#include "ReaderState.h"
#include "TagSecurity.h"
#include "TextBoxFilter.h"
#include "TransponderUi.h"
#include "mox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

frmAFI::frmAFI(const TransponderServices &services, QWidget *parent)
    : QDialog(parent)
    , cbTagType(new QComboBox)
    , cbSerialNumber(new QComboBox)
    , cbAFI(new QComboBox)
    , cmdOk(new QPushButton(QStringLiteral("Send Command")))
    , cmdCancel(new QPushButton(QStringLiteral("cancel")))
    , m_services(services)
{
    transponderui::setUpDialog(this, QStringLiteral("frmAFI"),
                               QStringLiteral("write Application Family Identifier"));
    transponderui::setUpSerialNumberBox(cbSerialNumber);
    cbSerialNumber->setMinimumContentsLength(18);
    cmdOk->setDefault(true);

    // The child widgets are created without a parent; adding them to layouts installed on this
    // dialog makes them its children, so Qt deletes them with it.
    auto *grid = new QGridLayout(this);
    grid->addWidget(transponderui::frameWith(QStringLiteral("&tag type"), cbTagType), 0, 0);
    grid->addWidget(transponderui::frameWith(QStringLiteral("new &AFI"), cbAFI), 0, 1);
    grid->addWidget(transponderui::frameWith(QStringLiteral("&serial No"), cbSerialNumber), 1, 0, 1,
                    2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // Load.
    m_record = m_services.tagOpSettings(TagDialog::Afi);
    const qint32 type = m_services.sender->state().identity.deviceType;
    transponderui::fillCombo(
        cbTagType, mox::tagTypeList(transponderui::readerFamily(type, *m_services.ini), true), 0);
    transponderui::selectByItemData(cbTagType, m_record.TagType);
    fillAfiList();
    transponderui::copySerialNumbers(cbSerialNumber, m_services);
    // Needs the filled serial number list, since the stored position is checked against its count.
    // With three entries a stored 2 is selected, while 3 or a negative value gives -1, no
    // selection.
    cbSerialNumber->setCurrentIndex(m_record.serialIndex >= 0 &&
                                            m_record.serialIndex < cbSerialNumber->count()
                                        ? m_record.serialIndex
                                        : -1);

    connect(cmdOk, &QPushButton::clicked, this, &frmAFI::send);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmAFI::fillAfiList()
{
    cbAFI->clear();
    cbAFI->addItems(transponder::afiList());
    cbAFI->setCurrentIndex(0);
}

void frmAFI::send()
{
    transponder::AfiSelection choice;
    // With no tag type selected, tagTypeCode keeps the default of AfiSelection instead of a 0
    // converted from empty item data.
    if (cbTagType->currentIndex() >= 0)
        choice.tagTypeCode = static_cast<qint16>(cbTagType->currentData().toInt());
    choice.serialText = cbSerialNumber->currentText();
    choice.serialIndex = transponderui::serialPosition(cbSerialNumber);
    choice.afiPosition = cbAFI->currentIndex();
    transponder::AfiWaitServices wait;
    wait.cancel = m_services.cancel;
    wait.clock = m_services.clock;
    wait.suppressMessageBoxes = m_services.suppressMessageBoxes;
    // Tag type 1 waits for its replies: no second Send meanwhile.
    setEnabled(false);
    transponder::sendAfi(*m_services.commands, *m_services.sender, choice, wait, m_record);
    setEnabled(true);
    // Stored after the send, so the record is kept as sendAfi leaves it. The dialog then closes
    // whatever the outcome was.
    m_services.storeTagOpSettings(TagDialog::Afi, m_record);
    mox::saveTagOpSettings(*m_services.ini, mox::AfiSettingsSection, m_record);
    accept();
}
