/*
 * Builds the modal settings dialog for one device and hands the choice back through the
 * ConfigReaderChange it was given. The constructor reads the device text, address and baud rate
 * from that object to fill and preselect the lists, so they have to be set beforehand. Ok passes
 * the two selections to its ok() and then closes the dialog, while Cancel closes it without that
 * call.
 */
#include "frmConfigReader.h"

#include "ConfigReaderChange.h"
#include "ProgramTitle.h"
#include "modPolling.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmConfigReader::frmConfigReader(ConfigReaderChange &change, QWidget *parent)
    : QDialog(parent)
    , m_change(change)
{
    // The members were set before the show: the lists select them.
    setWindowTitle(programTitle() + QStringLiteral(" : edit device settings"));
    m_label1 = new QLabel(change.ReaderInfo);
    m_label1->setFrameShape(QFrame::Box);
    m_label1->setAlignment(Qt::AlignCenter);
    QFont font = m_label1->font();
    font.setPointSize(12);
    m_label1->setFont(font);

    m_cbBaudrate = new QComboBox;
    for (int code : change.baudCodes())
        m_cbBaudrate->addItem(ConfigReaderChange::baudListText(code), code);
    // findData() gives -1 for a rate that is not listed, which clears the selection; okClicked()
    // then passes -1 as the code.
    m_cbBaudrate->setCurrentIndex(m_cbBaudrate->findData(change.currentBaudrate));
    m_cbAddress = new QComboBox;
    for (int a = 1; a <= 0xFF; ++a)
        m_cbAddress->addItem(modPolling::addressText(a), a);
    m_cbAddress->setCurrentIndex(
        m_cbAddress->findText(modPolling::addressText(change.currentAddress)));
    // Filling a combo box selects its first row, so an address outside 1 to 255 has to be
    // deselected explicitly.
    if (change.currentAddress < 1 || change.currentAddress > 0xFF)
        m_cbAddress->setCurrentIndex(-1);
    m_chkSetAsCurrent = new QCheckBox(QStringLiteral("set as current reader"));
    m_chkSetAsCurrent->setVisible(false);
    m_chkSetAsCurrent->setChecked(change.SetAsCurrent);
    // clicked comes from the operator's clicks, not from the setChecked() above, so filling the
    // box leaves bOk untouched.
    connect(m_chkSetAsCurrent, &QCheckBox::clicked, this, [this](bool on) {
        m_change.SetAsCurrent = on;
        if (on)
            m_change.bOk = true;
    });

    auto *info = new QGroupBox(QStringLiteral("device info"));
    (new QVBoxLayout(info))->addWidget(m_label1);
    auto *baud = new QGroupBox(QStringLiteral("new baud rate"));
    (new QVBoxLayout(baud))->addWidget(m_cbBaudrate);
    auto *address = new QGroupBox(QStringLiteral("new address"));
    auto *addressLayout = new QVBoxLayout(address);
    addressLayout->addWidget(m_cbAddress);
    addressLayout->addWidget(m_chkSetAsCurrent);
    auto *properties = new QGroupBox(QStringLiteral("properties"));
    auto *propertiesLayout = new QHBoxLayout(properties);
    propertiesLayout->addWidget(baud);
    propertiesLayout->addWidget(address);

    auto *buttons = new QDialogButtonBox;
    m_ok = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    m_ok->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    connect(m_ok, &QPushButton::clicked, this, &frmConfigReader::okClicked);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(info);
    layout->addWidget(properties);
    layout->addWidget(buttons);
}

// Runs the change while the dialog is still open: ok() has to return before accept() ends the
// modal show. A list without a selection is passed as -1.
void frmConfigReader::okClicked()
{
    const int address = m_cbAddress->currentIndex() >= 0 ? m_cbAddress->currentData().toInt() : -1;
    const int code = m_cbBaudrate->currentIndex() >= 0 ? m_cbBaudrate->currentData().toInt() : -1;
    // No second Ok while the changes wait for their replies.
    setEnabled(false);
    m_change.ok(address, code);
    setEnabled(true);
    accept();
}
