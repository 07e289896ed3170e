/*
 * Builds a dialog of combo, check and text boxes around a CZub register image and moves values
 * between the two through one plain struct, Gen2Controls. The constructor creates the widgets in
 * build() and then fills them in load(), which takes the values from gen2::load(). After that the
 * widgets alone hold the edited state. accept() has controls() gather them into a new struct and
 * passes it to gen2::write(). The Truncate box decides which mask fields can be edited, and
 * applyTruncate() keeps the enabled state in step with it.
 */
#include "frmGen2Settings.h"

#include "BoxChain.h"
#include "CZub.h"
#include "OptionDialogParts.h"
#include "ProgramTitle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace optiondialog;
namespace gen2 = zuboptions::gen2;

// Keeps a reference to zub and no copy, so the register image must outlive the dialog.
frmGen2Settings::frmGen2Settings(CZub &zub, QWidget *owner)
    : QDialog(owner)
    , m_zub(zub)
{
    setObjectName(QStringLiteral("frmGen2Settings"));
    // build() has to run before load(): the widget pointers are null until build() sets them, and
    // load() writes through them unchecked.
    build();
    makeFixedDialog(this);
    load();
}

void frmGen2Settings::build()
{
    auto *hexKeys = new BoxChain(BoxChain::Keys::Hex, this);
    auto *digitKeys = new BoxChain(BoxChain::Keys::Digits, this);
    auto *top = new QHBoxLayout;

    auto *selection = new QGroupBox(QStringLiteral("Selection parameters"));
    auto *sf = new QFormLayout(selection);
    // For this and the other numbered lists the row position is the value: controls() reads
    // currentIndex() and not the entry text. Reordering or inserting entries would change what
    // gets stored.
    cbTarget = list(numbers(8));
    cbAction = list(numbers(8));
    cbMembank = list(numbers(4));
    chkTruncate = new QCheckBox(QStringLiteral("T&runcate"));
    sf->addRow(QStringLiteral("&Target"), cbTarget);
    sf->addRow(QStringLiteral("&Action"), cbAction);
    sf->addRow(QStringLiteral("&Membank"), cbMembank);
    sf->addRow(chkTruncate);
    top->addWidget(selection);

    auto *query = new QGroupBox(QStringLiteral("Query parameters"));
    auto *qf = new QFormLayout(query);
    cbM = list(numbers(4));
    cbSEL = list(numbers(4));
    cbSESSION = list(numbers(4));
    chkSessionFlag = new QCheckBox(QStringLiteral("Session&flag"));
    qf->addRow(QStringLiteral("Miller &coding level"), cbM);
    qf->addRow(QStringLiteral("S&EL"), cbSEL);
    qf->addRow(QStringLiteral("&SESSION"), cbSESSION);
    qf->addRow(chkSessionFlag);
    top->addWidget(query);

    auto *right = new QVBoxLayout;
    auto *ebv = new QGroupBox(QStringLiteral("Extended bit vector"));
    auto *ef = new QFormLayout(ebv);
    txtEBVhigh = hexBox(2);
    txtEBVlow = hexBox(2);
    hexKeys->addSingle(txtEBVhigh);
    hexKeys->addSingle(txtEBVlow);
    ef->addRow(QStringLiteral("&high"), txtEBVhigh);
    ef->addRow(QStringLiteral("&low"), txtEBVlow);
    right->addWidget(ebv);
    fraPcBits = new QGroupBox(QStringLiteral("&Protocol control bits"));
    auto *pl = new QHBoxLayout(fraPcBits);
    txtPcBits = hexBox(4);
    hexKeys->addSingle(txtPcBits);
    pl->addWidget(txtPcBits);
    right->addWidget(fraPcBits);
    fraTimeslots = new QGroupBox(QStringLiteral("Timeslots (anticollsion &Q2-Q0)"));
    auto *tl = new QHBoxLayout(fraTimeslots);
    // Left empty here; load() adds the entries.
    cbTimeslots = new QComboBox;
    tl->addWidget(cbTimeslots);
    right->addWidget(fraTimeslots);
    top->addLayout(right);

    auto *maskLengthRow = new QHBoxLayout;
    auto *maskLengthLabel = new QLabel(QStringLiteral("Mas&k length"));
    txtMaskLength = new QLineEdit;
    txtMaskLength->setMaxLength(3);
    txtMaskLength->setFixedWidth(40);
    maskLengthLabel->setBuddy(txtMaskLength);
    digitKeys->addSingle(txtMaskLength);
    maskLengthRow->addWidget(maskLengthLabel);
    maskLengthRow->addWidget(txtMaskLength);
    maskLengthRow->addStretch();

    auto *maskFrame = new QGroupBox(QStringLiteral("Selection mas&k"));
    auto *mg = new QGridLayout(maskFrame);
    mg->setHorizontalSpacing(2);
    auto *maskChain = new BoxChain(BoxChain::Keys::Hex, this);
    // Two rows of 16 boxes: k = 17 lands in row 17 / 16 = 1, column 17 % 16 = 1. The order of the
    // add() calls is the index order of the array.
    for (int k = 0; k < 32; ++k) {
        txtSelectionMask[size_t(k)] = hexBox(2);
        maskChain->add(txtSelectionMask[size_t(k)]);
        mg->addWidget(txtSelectionMask[size_t(k)], k / 16, k % 16);
    }
    fraPrefix = new QGroupBox(QStringLiteral("Selection mask prefi&x"));
    auto *xg = new QGridLayout(fraPrefix);
    xg->setHorizontalSpacing(2);
    auto *prefixChain = new BoxChain(BoxChain::Keys::Hex, this);
    for (int k = 0; k < 16; ++k) {
        txtPcBitsSelectionMask[size_t(k)] = hexBox(2);
        prefixChain->add(txtPcBitsSelectionMask[size_t(k)]);
        xg->addWidget(txtPcBitsSelectionMask[size_t(k)], 0, k);
    }

    QHBoxLayout *buttons = okCancelRow(this, &cmdOk, &cmdCancel);

    // The widgets were created without a parent. Adding their rows to the dialog's own layout
    // makes them its children, so Qt deletes them with the dialog.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(maskLengthRow);
    layout->addWidget(maskFrame);
    layout->addWidget(fraPrefix);
    layout->addLayout(buttons);

    // clicked comes from the user only and not from setChecked(), which is why load() calls
    // applyTruncate() itself.
    connect(chkTruncate, &QCheckBox::clicked, this, [this] { applyTruncate(); });
    // textEdited is not emitted by setText(), so writing the limited text back does not call this
    // handler again. The comparison avoids a needless setText(), which would move the cursor to
    // the end.
    connect(txtMaskLength, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString limited = gen2::limitMaskLength(text);
        if (limited != text)
            txtMaskLength->setText(limited);
    });
}

void frmGen2Settings::load()
{
    const zuboptions::Gen2Controls c = gen2::load(m_zub);
    // Hiding affects the display only: the list is still filled below and controls() still reads
    // it.
    fraTimeslots->setVisible(c.timeslotsShown);
    select(cbTarget, c.target);
    select(cbAction, c.action);
    select(cbMembank, c.membank);
    select(cbM, c.millerCodingLevel);
    select(cbSEL, c.select);
    select(cbSESSION, c.session);
    setWindowTitle(programTitle() + QStringLiteral(" : ") + QStringLiteral("EPC class1 gen2") +
                   QStringLiteral(" options"));
    // The entries must be in the list before select() can pick one. Each carries its row number as
    // item data, which controls() reads back.
    const QStringList entries = gen2::timeslotEntries();
    for (int q = 0; q < entries.size(); ++q)
        cbTimeslots->addItem(entries.at(q), q);
    select(cbTimeslots, c.timeslots);
    chkSessionFlag->setChecked(c.sessionFlag);
    chkTruncate->setChecked(c.truncate);
    txtEBVhigh->setText(c.ebvHigh);
    txtEBVlow->setText(c.ebvLow);
    txtPcBits->setText(c.pcBits);
    txtMaskLength->setText(c.maskLength);
    for (size_t k = 0; k < txtSelectionMask.size(); ++k)
        txtSelectionMask[k]->setText(c.selectionMask[k]);
    for (size_t k = 0; k < txtPcBitsSelectionMask.size(); ++k)
        txtPcBitsSelectionMask[k]->setText(c.prefixMask[k]);
    // Runs last because it depends on the Truncate state set above.
    applyTruncate();
}

// Swaps two sets of fields. With Truncate ticked, the PC bits and the prefix can be edited and the
// mask boxes from index TruncatedFrom up are locked; without it, the reverse. The mask boxes below
// that index stay as they are. No text is cleared, so unticking brings back the earlier entries.
void frmGen2Settings::applyTruncate()
{
    const bool on = chkTruncate->isChecked();
    fraPcBits->setEnabled(on);
    fraPrefix->setEnabled(on);
    for (int k = gen2::TruncatedFrom; k < int(txtSelectionMask.size()); ++k)
        txtSelectionMask[size_t(k)]->setEnabled(!on);
}

// Reads the widgets whether or not they are enabled or visible, so locked fields are handed on
// with their present text.
zuboptions::Gen2Controls frmGen2Settings::controls() const
{
    zuboptions::Gen2Controls c;
    c.target = cbTarget->currentIndex();
    c.action = cbAction->currentIndex();
    c.membank = cbMembank->currentIndex();
    c.millerCodingLevel = cbM->currentIndex();
    c.select = cbSEL->currentIndex();
    c.session = cbSESSION->currentIndex();
    c.sessionFlag = chkSessionFlag->isChecked();
    c.truncate = chkTruncate->isChecked();
    c.ebvHigh = txtEBVhigh->text();
    c.ebvLow = txtEBVlow->text();
    c.pcBits = txtPcBits->text();
    c.maskLength = txtMaskLength->text();
    for (size_t k = 0; k < txtSelectionMask.size(); ++k)
        c.selectionMask[k] = txtSelectionMask[k]->text();
    for (size_t k = 0; k < txtPcBitsSelectionMask.size(); ++k)
        c.prefixMask[k] = txtPcBitsSelectionMask[k]->text();
    // With no row selected currentData() would be invalid and toInt() would give 0, the same as
    // the first entry; -1 keeps the two cases apart.
    c.timeslots = cbTimeslots->currentIndex() >= 0 ? cbTimeslots->currentData().toInt() : -1;
    return c;
}

void frmGen2Settings::accept()
{
    // Stored before the base class closes the dialog, so code that runs on its accepted signal
    // already finds the new values in the image.
    gen2::write(controls(), m_zub);
    QDialog::accept();
}
