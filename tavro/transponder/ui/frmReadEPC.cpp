/*
 * Sends a read for the first three blocks of an EPC transponder and displays the decoded fields
 * when they arrive. Sending and showing are separate: sendReadRequest passes the request on, and
 * showNummern is called later through the read view that the constructor registers with
 * m_services.epc. That registration must be withdrawn before the window goes away, which unload()
 * does for both done() and the destructor.
 */
#include "frmReadEPC.h"

#include "EAN13.h"
#include "ReaderCommands.h"
#include "ReaderState.h"
#include "WindowKeys.h"
#include "utl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString ShowBarcodeKey = QStringLiteral("showBarcode");
// Blocks 0 to 2: the 24 bytes of the EPC image.
constexpr int ReadBlocks = 3;
// The barcode's place, in twips (3090 x 1575).
constexpr double BarcodeHeightTwips = 1575.0;
constexpr double TwipsPerInch = 1440.0;

} // namespace

frmReadEPC::frmReadEPC(const TransponderServices &services, QWidget *parent)
    : EpcWindowBase(services, QStringLiteral("frmReadEPC"), QStringLiteral("Read UCode EPC 1.19"),
                    QStringLiteral("Read the EPC of a UCode EPC 1.19 transponder"),
                    QString::fromLatin1(windowkeys::frmReadEPC), parent)
    , EAN131(new EAN13)
    , chkShowBarcode(new QCheckBox(QStringLiteral("show barcode")))
{
    // These fields display decoded values and take no input from the operator.
    for (QLineEdit *edit : {txtCompanyPrefix, txtItemReference, txtSerialNumber}) {
        edit->setReadOnly(true);
        edit->setEnabled(false);
    }
    EAN131->setObjectName(QStringLiteral("EAN131"));
    // Converts twips to pixels at the screen's resolution: 1575 / 1440 is about 1.09 inch, which
    // gives 105 pixels at 96 dpi.
    EAN131->resize(EAN131->width(),
                   qRound(BarcodeHeightTwips / TwipsPerInch * EAN131->logicalDpiY()));
    EAN131->setFixedHeight(EAN131->height());
    EAN131->setVisible(false);
    // The caption stands left of the box.
    chkShowBarcode->setLayoutDirection(Qt::RightToLeft);
    chkShowBarcode->setObjectName(QStringLiteral("chkShowBarcode"));
    // The barcode's place stays while it is hidden.
    QSizePolicy keep = EAN131->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    EAN131->setSizePolicy(keep);
    grid()->addWidget(EAN131, 2, 1, 3, 1, Qt::AlignCenter);
    grid()->addWidget(chkShowBarcode, 5, 1, Qt::AlignRight | Qt::AlignBottom);

    connect(chkShowBarcode, &QCheckBox::toggled, EAN131, &QWidget::setVisible);
    connect(cmdOk, &QPushButton::clicked, this,
            [this] { sendThenClose([this] { sendReadRequest(); }); });

    refreshSerialNumbers();
    // The toggled connection already exists at this point, so ticking the box also shows the
    // barcode.
    if (setting(ShowBarcodeKey, 0) != 0)
        chkShowBarcode->setChecked(true);
    // readEpcWindowOpen: decodes come here from now on.
    if (m_services.epc)
        m_services.epc->setReadView(this);
}

// Covers deletion without done(), which would otherwise leave the decoder with a pointer to a
// destroyed window.
frmReadEPC::~frmReadEPC()
{
    unload();
}

// Withdraws the view only if it is still this window, so a window registered later keeps its
// place. That also makes the second call, from the destructor after done(), harmless.
void frmReadEPC::unload()
{
    if (m_services.epc && m_services.epc->readView() == this)
        m_services.epc->setReadView(nullptr);
}

void frmReadEPC::done(int result)
{
    saveSetting(ShowBarcodeKey, chkShowBarcode->isChecked() ? 1 : 0);
    unload();
    EpcWindowBase::done(result);
}

void frmReadEPC::sendReadRequest()
{
    if (!m_services.commands)
        return;
    TagCommand request;
    request.blockCount = ReadBlocks;
    request.tagType = modEPC::UcodeEpcTagType;
    request.firstBlock = 0;
    request.serialNumber = m_services.commands->hexToTagBlock(cbSerialNumber->currentText(), 0);
    m_services.commands->busReadTag(request);
}

void frmReadEPC::showNummern()
{
    if (!m_services.epc)
        return;
    const modEPC::LastEpc &last = m_services.epc->lastEpc();
    // The padding keeps leading zeros; without it the digits in the barcode would move.
    txtCompanyPrefix->setText(utl::zeroPadToWidth(last.companyPrefix, modEPC::CompanyPrefixDigits));
    txtItemReference->setText(utl::zeroPadToWidth(last.itemReference, modEPC::ItemReferenceDigits));
    txtSerialNumber->setText(last.serialNumber);
    showBarcode();
}

void frmReadEPC::showBarcode()
{
    // The item reference's first digit leads, the company prefix follows,
    // then the rest of the item reference.
    const QString item = txtItemReference->text();
    // For example, item reference 112345 and company prefix 4012345 give 1, 4012345 and 12345,
    // joined as 1401234512345.
    EAN131->setCode(item.left(1) + txtCompanyPrefix->text() + item.mid(1));
    // The code is set even while the barcode is hidden, so ticking the box later shows the latest
    // decode.
    EAN131->setVisible(chkShowBarcode->isChecked());
}
