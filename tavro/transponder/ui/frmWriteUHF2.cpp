/*
 * Offers a range of transponder blocks and a byte grid, and sends both as one write request. A
 * change in the block size box or a click in the quick select goes to m_model first; applyShown()
 * then copies the model's state back, so the widgets follow the model and not each other. run()
 * builds the request from the model and the input fields, stores the bytes and the settings, and
 * waits for the result. The stored bytes are kept in m_services.tagOps, outside the dialog, and
 * fill the grid when it is next built.
 */
#include "frmWriteUHF2.h"

#include "CancelState.h"
#include "ModFehlerAnzeigen.h"
#include "TransponderUi.h"
#include "ucByteEingabe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QTreeWidget>

frmWriteUHF2::frmWriteUHF2(const TransponderServices &services, QWidget *parent)
    : UhfTagDialog(transponder::UhfDialogKind::Write, services, parent)
    , cbBlockSize(new QComboBox)
    , lvQuickSelect(new QTreeWidget)
    , ucByteEingabeSchreibdaten(new ucByteEingabe)
{
    transponderui::setUpDialog(this, QStringLiteral("frmWriteUHF2"),
                               QStringLiteral("WRITE Command"));
    lblInfo->setText(QStringLiteral("This window allows you to write data to a transponder"));
    // Each entry carries its size as an int: chooseBlockSize() is given this value, and
    // applyShown() looks it up with findData().
    for (const qint16 size : transponder::uhfBlockSizes())
        cbBlockSize->addItem(QString::number(size), int(size));
    cbBlockSize->setEnabled(false);
    auto *blockSizeLabel = new QLabel(QStringLiteral("Blocksize:"));
    m_memory->addWidget(blockSizeLabel, 2, 0);
    m_memory->addWidget(cbBlockSize, 2, 1);
    lvQuickSelect->setHeaderLabels({QStringLiteral("Predefined memory blocks"),
                                    QStringLiteral("Startblock"), QStringLiteral("Size")});
    lvQuickSelect->setRootIsDecorated(false);
    lvQuickSelect->setVisible(false);
    m_memory->addWidget(lvQuickSelect, 6, 2);

    auto *title = new QLabel(QStringLiteral(" &Data bytes to write to the transponder"));
    title->setStyleSheet(QStringLiteral("background: palette(mid); font-weight: bold"));
    title->setBuddy(ucByteEingabeSchreibdaten);
    m_layout->addWidget(title, 6, 0, 1, 4);
    auto *views = new QGridLayout;
    views->addWidget(new QLabel(QStringLiteral("Hex view")), 0, 0);
    views->addWidget(new QLabel(QStringLiteral("ASCII view")), 0, 1, Qt::AlignRight);
    m_layout->addLayout(views, 7, 0, 1, 4);
    ucByteEingabeSchreibdaten->setCount(transponder::UhfWriteGridBytes);
    ucByteEingabeSchreibdaten->setColumns(transponder::UhfWriteGridColumns);
    ucByteEingabeSchreibdaten->setShowAscii(true);
    ucByteEingabeSchreibdaten->setEnabled(true);
    m_layout->addWidget(ucByteEingabeSchreibdaten, 8, 0, 1, 4);

    // Connected after the box is filled: the first addItem() moves the index from -1 to 0, and the
    // slot would then use m_model before load() has run.
    connect(cbBlockSize, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_model->chooseBlockSize(cbBlockSize->itemData(index).toInt());
        applyShown();
    });
    connect(lvQuickSelect, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        m_model->chooseAreaRow(lvQuickSelect->indexOfTopLevelItem(item));
        applyShown();
    });
    load();
    // The bytes of the last Write! come back.
    ucByteEingabeSchreibdaten->LetBytes(m_services.tagOps->uhfWriteData);
}

void frmWriteUHF2::applyShown()
{
    UhfTagDialog::applyShown();
    // Nothing to show before the model is loaded.
    if (!m_model)
        return;
    const auto &s = m_model->shown();
    {
        // Unblocked, a new index would run the constructor's slot, which calls applyShown() again.
        // A size that is not in the list gives index -1 and an empty box.
        const QSignalBlocker quiet(cbBlockSize);
        cbBlockSize->setCurrentIndex(cbBlockSize->findData(s.blockSize));
    }
    {
        const QSignalBlocker quiet(lvQuickSelect);
        // While the number of rows stays the same the items are kept, so a click that leads here
        // does not delete the item it came from.
        if (lvQuickSelect->topLevelItemCount() != s.areaRows.size()) {
            lvQuickSelect->clear();
            for (const MemoryAreaRow &row : s.areaRows) {
                auto *item = new QTreeWidgetItem({row.name, row.firstBlock, row.size});
                item->setData(0, Qt::UserRole, row.id);
                lvQuickSelect->addTopLevelItem(item);
            }
        }
        lvQuickSelect->clearSelection();
        // topLevelItem() returns null for an index outside the list, such as -1; then no row is
        // selected.
        if (QTreeWidgetItem *item = lvQuickSelect->topLevelItem(s.areaRowIndex))
            item->setSelected(true);
    }
    ucByteEingabeSchreibdaten->setCountEnabled(qint16(s.dataLength));
    updateOkButton();
}

void frmWriteUHF2::run()
{
    const transponder::UhfTagRequest request = m_model->writeRequest(
        cbSerialNumber->currentText(), ucByteEingabeSchreibdaten->GetBytes(), password());
    // Read after writeRequest() has been given the grid's bytes; in the other order the bytes of
    // an earlier write could be stored.
    m_services.tagOps->uhfWriteData = m_model->writeData();
    // Saved before sending: a cancelled or failed write keeps its choice.
    saveSettings();
    passwordFlag() = CheckBoxUseTransponderPassword->isChecked();
    // The dialog can be deleted while sendAndWait() waits; the QPointer then becomes null.
    QPointer<frmWriteUHF2> self(this);
    const bool done = sendAndWait(request);
    // `self` is tested first, because m_services is a member of the dialog and is gone with it.
    if (!self || m_services.cancel->cancelRequested)
        return;
    if (!done)
        m_services.errors->showReaderError(QString(), false);
    // Also reached after a failed write. `self` is tested again since the dialog may have gone
    // while the error was shown.
    if (self && !chkOnTop->isChecked())
        accept();
}
