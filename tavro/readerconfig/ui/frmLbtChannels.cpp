/*
 * Converts between a 16-bit channel mask and a list of check boxes. setSelectionMask() turns the
 * mask into ticks, the user or the quick-select buttons change them, and accept() builds a new
 * mask from them. Until then selectionMask() returns the mask that was passed in, whatever is
 * ticked.
 */
#include "frmLbtChannels.h"

#include "OptionDialogParts.h"
#include "ZubOptionForms.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace lbt = zuboptions::lbt;

frmLbtChannels::frmLbtChannels(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmLbtChannels"));
    setWindowTitle(QStringLiteral("channel selection LBT"));
    auto *channels = new QGroupBox(QStringLiteral("Channels"));
    auto *cl = new QVBoxLayout(channels);
    lbChannels = new QListWidget;
    for (int i = 0; i < lbt::Channels; ++i) {
        // Passing the list as parent appends the item, so row i is channel i; the other methods
        // rely on that.
        auto *item = new QListWidgetItem(QString::number(i), lbChannels);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // Needs the items in place, since it measures row 0. With 12 channels and a row hint of 17 the
    // height is 17 * 12 + 6 = 210.
    lbChannels->setFixedHeight(lbChannels->sizeHintForRow(0) * lbt::Channels + 6);
    lbChannels->setFixedWidth(90);
    cl->addWidget(lbChannels);

    auto *quick = new QGroupBox(QStringLiteral("quick select"));
    auto *ql = new QVBoxLayout(quick);
    cmdSelectAll[0] = new QPushButton(QStringLiteral("All"));
    cmdSelectAll[1] = new QPushButton(QStringLiteral("None"));
    ql->addWidget(cmdSelectAll[0]);
    ql->addWidget(cmdSelectAll[1]);
    connect(cmdSelectAll[0], &QPushButton::clicked, this, [this] { tickAll(true); });
    connect(cmdSelectAll[1], &QPushButton::clicked, this, [this] { tickAll(false); });

    cmdOk = new QPushButton(QStringLiteral("Ok"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"));
    cmdOk->setDefault(true);
    connect(cmdOk, &QPushButton::clicked, this, &QDialog::accept);
    // Esc and the close box do not come through this handler; for them ok stays as the caller set
    // it.
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        ok = false;
        reject();
    });
    auto *right = new QVBoxLayout;
    right->addWidget(quick);
    right->addStretch();
    right->addWidget(cmdOk);
    right->addWidget(cmdCancel);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(channels);
    layout->addLayout(right);
    optiondialog::makeFixedDialog(this);
}

void frmLbtChannels::setSelectionMask(qint16 mask)
{
    m_mask = mask;
    const auto ticks = lbt::ticksOf(mask);
    for (int i = 0; i < lbt::Channels; ++i)
        lbChannels->item(i)->setCheckState(ticks[size_t(i)] ? Qt::Checked : Qt::Unchecked);
}

void frmLbtChannels::tickAll(bool on)
{
    for (int i = 0; i < lbt::Channels; ++i)
        lbChannels->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    // Removes the current row, so no single channel stays highlighted after a change to all of
    // them.
    lbChannels->setCurrentRow(-1);
}

void frmLbtChannels::accept()
{
    ok = true;
    std::array<bool, lbt::Channels> ticks{};
    for (int i = 0; i < lbt::Channels; ++i)
        ticks[size_t(i)] = lbChannels->item(i)->checkState() == Qt::Checked;
    // Built from the ticks alone; nothing of the mask passed in earlier is carried over.
    m_mask = lbt::maskOf(ticks);
    QDialog::accept();
}
