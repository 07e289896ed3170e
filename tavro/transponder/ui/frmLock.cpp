/*
 * Builds the LOCK dialog from the reader's state and the stored Security record, and turns one
 * press of Send Command into a lock or status request. The constructor fills each list before it
 * picks the remembered entry, because the record keeps positions that need a filled list. send()
 * copies the widgets into a selection and passes it with m_record to transponder::sendLock. It
 * then stores the record in memory and in the ini file and closes the dialog.
 */
#include "frmLock.h"

#include "CIniFile.h"
#include "CommandSender.h"
#include "ReaderState.h"
#include "TagSecurity.h"
#include "TextBoxFilter.h"
#include "TransponderUi.h"
#include "UhfLists.h"
#include "modDevProps.h"
#include "mox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

frmLock::frmLock(const TransponderServices &services, QWidget *parent)
    : QDialog(parent)
    , optLockMode0(new QRadioButton(QStringLiteral("GET security status")))
    , optLockMode1(new QRadioButton(QStringLiteral("LOCK block")))
    , cbBlockNumber(new QComboBox)
    , cbTagType(new QComboBox)
    , cbSerialNumber(new QComboBox)
    , cmdOk(new QPushButton(QStringLiteral("Send Command")))
    , cmdCancel(new QPushButton(QStringLiteral("Cancel")))
    , m_services(services)
{
    transponderui::setUpDialog(this, QStringLiteral("frmLock"), QStringLiteral("LOCK Command"));
    transponderui::setUpSerialNumberBox(cbSerialNumber);
    cbSerialNumber->setMinimumContentsLength(18);
    optLockMode0->setChecked(true);
    auto *modeFrame = new QGroupBox(QStringLiteral("mode"));
    auto *modes = new QVBoxLayout(modeFrame);
    modes->addWidget(optLockMode0);
    modes->addWidget(optLockMode1);
    cmdOk->setDefault(true);
    cmdOk->setEnabled(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(modeFrame, 0, 0, 1, 2);
    grid->addWidget(transponderui::frameWith(QStringLiteral("&block No"), cbBlockNumber), 1, 0);
    grid->addWidget(transponderui::frameWith(QStringLiteral("&tag type"), cbTagType), 1, 1);
    grid->addWidget(transponderui::frameWith(QStringLiteral("&serial No"), cbSerialNumber), 2, 0, 1,
                    2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // A request needs a tag type.
    connect(cbTagType, &QComboBox::currentIndexChanged, this,
            [this](int index) { cmdOk->setEnabled(index >= 0); });

    // Load.
    m_record = m_services.tagOpSettings(TagDialog::Security);
    const ReaderState &state = m_services.sender->state();
    const qint32 type = state.identity.deviceType;
    transponderui::fillCombo(cbBlockNumber, mox::blockNumberList(type), 1);
    // Outside bus mode "serial No" takes position 0 and moves each block down by one, so the first
    // block is then at position 1. The insertion has to come before the stored position is
    // applied.
    if (!state.busMode)
        cbBlockNumber->insertItem(0, QStringLiteral("serial No"));
    // BlockNumber is a list position. With 10 entries 0 to 9 are accepted; 10 leaves the selection
    // as it was.
    if (m_record.BlockNumber >= 0 && m_record.BlockNumber < cbBlockNumber->count())
        cbBlockNumber->setCurrentIndex(m_record.BlockNumber);
    if (modDevProps::isUhfReader(type))
        transponderui::fillCombo(cbTagType, modUHF::uhfLockTagTypes(), -1);
    else
        transponderui::fillCombo(
            cbTagType, mox::tagTypeList(transponderui::readerFamily(type, *m_services.ini), true),
            0);
    transponderui::selectByItemData(cbTagType, m_record.TagType);
    transponderui::copySerialNumbers(cbSerialNumber, m_services);
    // A stored position outside the list means no selection: with three serial numbers, 2 picks
    // the last one and 3 gives -1.
    cbSerialNumber->setCurrentIndex(m_record.serialIndex >= 0 &&
                                            m_record.serialIndex < cbSerialNumber->count()
                                        ? m_record.serialIndex
                                        : -1);
    // The signal connected above reports changes only, so the state after loading is set here
    // directly.
    cmdOk->setEnabled(cbTagType->currentIndex() >= 0);

    connect(cmdOk, &QPushButton::clicked, this, &frmLock::send);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmLock::send()
{
    transponder::LockSelection choice;
    choice.mode =
        optLockMode1->isChecked() ? transponder::LockMode::Lock : transponder::LockMode::GetStatus;
    choice.blockPosition = cbBlockNumber->currentIndex();
    // Without a selected tag type the code keeps the default of LockSelection.
    if (cbTagType->currentIndex() >= 0)
        choice.tagTypeCode = static_cast<qint16>(cbTagType->currentData().toInt());
    choice.serialText = cbSerialNumber->currentText();
    choice.serialIndex = transponderui::serialPosition(cbSerialNumber);
    // A presenter in the services replaces the default message box for the question.
    const MsgBox::Presenter ask =
        m_services.presenter ? m_services.presenter : MsgBox::defaultPresenter();
    // send() itself writes nothing to m_record, so what is stored below is the record as this call
    // leaves it. The call must therefore come first.
    transponder::sendLock(*m_services.commands, *m_services.sender, choice, ask, m_record);
    // Declining the lock still keeps the choice.
    m_services.storeTagOpSettings(TagDialog::Security, m_record);
    mox::saveTagOpSettings(*m_services.ini, mox::SecuritySettingsSection, m_record);
    accept();
}
