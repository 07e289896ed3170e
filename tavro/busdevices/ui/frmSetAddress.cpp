/*
 * Builds the form for type, serial number and new address, and on Ok passes the three values to
 * SetAddressMessage::send before accepting. Cancel rejects without sending.
 */
#include "frmSetAddress.h"

#include "SetAddressMessage.h"
#include "TextBoxFilter.h"
#include "modPolling.h"
#include "mox.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Limits the type field to four hex digits, two bytes; the serial number field gets no such limit
// here.
constexpr int kTypeDigits = 4;

// The layout makes the box the parent of the content, so the box deletes it.
QGroupBox *framed(const QString &title, QWidget *content)
{
    auto *box = new QGroupBox(title);
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(content);
    return box;
}
} // namespace

frmSetAddress::frmSetAddress(CommandSender &sender, const QString &lastSerialNumberHex,
                             const QString &lastDeviceTypeHex, int destination, QWidget *parent)
    : QDialog(parent)
    , m_sender(sender)
{
    setWindowTitle(QStringLiteral("CMD set address"));
    m_txtDeviceType = new QLineEdit(lastDeviceTypeHex);
    m_txtDeviceType->setMaxLength(kTypeDigits);
    m_txtSerialNumber = new QLineEdit(lastSerialNumberHex);
    for (QLineEdit *edit : {m_txtDeviceType, m_txtSerialNumber})
        TextBoxFilter::install(edit, &mox::hexKeyFilter, true);
    m_cbAddress = new QComboBox;
    // Address 0 is not offered, so an entry's index is its address less one: 255 sits at index
    // 254. The number itself travels as item data, which okClicked() reads instead of the text.
    for (int a = 1; a <= 0xFF; ++a)
        m_cbAddress->addItem(modPolling::addressText(a), a);
    // A destination outside 1 to 255, such as 0, leaves the first entry, address 1, selected.
    const int selected = m_cbAddress->findText(modPolling::addressText(destination));
    if (destination >= 1 && destination <= 0xFF && selected >= 0)
        m_cbAddress->setCurrentIndex(selected);

    auto *properties = new QGroupBox(QStringLiteral("device (reader) properties"));
    auto *inner = new QVBoxLayout(properties);
    inner->addWidget(framed(QStringLiteral("type (hex)"), m_txtDeviceType));
    inner->addWidget(framed(QStringLiteral("serial number (hex)"), m_txtSerialNumber));
    inner->addWidget(framed(QStringLiteral("new address"), m_cbAddress));

    auto *buttons = new QDialogButtonBox;
    m_ok = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    m_ok->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    // The button's own click is connected, not the box's accepted signal, so okClicked() has to
    // call accept() itself to close the dialog.
    connect(m_ok, &QPushButton::clicked, this, &frmSetAddress::okClicked);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(properties);
    layout->addWidget(buttons);
}

void frmSetAddress::okClicked()
{
    SetAddressMessage::send(m_sender, m_txtSerialNumber->text(), m_txtDeviceType->text(),
                            m_cbAddress->currentData().toInt());
    accept();
}
