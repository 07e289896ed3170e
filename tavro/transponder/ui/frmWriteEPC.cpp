/*
 * Keeps three number fields within their limits while they are typed, encodes them as an EPC and
 * writes it to the chosen transponder. The handlers are connected before the fields are filled, so
 * the starting texts pass through normalize() as well. The button runs writeEpc() by way of
 * sendThenClose(), and the texts are stored there for the next time the window opens.
 */
#include "frmWriteEPC.h"

#include "EpcWrite.h"
#include "ModEpc.h"
#include "TextBoxFilter.h"
#include "WindowKeys.h"
#include "utl.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

frmWriteEPC::frmWriteEPC(const TransponderServices &services, QWidget *parent)
    : EpcWindowBase(services, QStringLiteral("frmWriteEPC"), QStringLiteral("Write Ucode EPC 1.19"),
                    QStringLiteral("Write the EPC of a UCode EPC 1.19 transponder"),
                    QString::fromLatin1(windowkeys::frmWriteEPC), parent)
{
    TextBoxFilter::install(txtCompanyPrefix, &utl::digitKeyFilter, true);
    TextBoxFilter::install(txtItemReference, &utl::digitKeyFilter, true);
    // No key filter: whatever reaches it becomes digits when it changes.
    TextBoxFilter::install(txtSerialNumber, {}, true);
    connect(txtCompanyPrefix, &QLineEdit::textChanged, this,
            [this] { normalize(txtCompanyPrefix, modEPC::CompanyPrefixDigits); });
    connect(txtItemReference, &QLineEdit::textChanged, this,
            [this] { normalize(txtItemReference, modEPC::ItemReferenceDigits); });
    connect(txtSerialNumber, &QLineEdit::textChanged, this,
            [this] { normalize(txtSerialNumber, modEPC::SerialNumberDigits); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { sendThenClose([this] { writeEpc(); }); });

    refreshSerialNumbers();
    const modEPC::WriteEpcTexts last =
        m_services.writeEpcTexts ? *m_services.writeEpcTexts : modEPC::WriteEpcTexts();
    const modEPC::WriteEpcTexts &d = modEPC::WriteEpcDefaults;
    // Each field falls back to its default by itself, so one empty text does not discard the other
    // two.
    txtCompanyPrefix->setText(last.companyPrefix.isEmpty() ? d.companyPrefix : last.companyPrefix);
    txtItemReference->setText(last.itemReference.isEmpty() ? d.itemReference : last.itemReference);
    txtSerialNumber->setText(last.serialNumber.isEmpty() ? d.serialNumber : last.serialNumber);
}

// setText() emits textChanged again, and m_normalizing stops that second round. The caret is put
// back where it was, but not beyond the end: at 5 in a text cut to 3 characters it goes to 3.
void frmWriteEPC::normalize(QLineEdit *edit, int maximum)
{
    if (m_normalizing)
        return;
    m_normalizing = true;
    const int caret = edit->cursorPosition();
    QString text = modEPC::normalizeDigits(edit->text(), maximum);
    // A number with a permitted count of digits can still be too large, so the serial number is
    // limited by value too.
    if (edit == txtSerialNumber && text.toULongLong() > modEPC::MaxSerialNumber)
        text = QString::number(modEPC::MaxSerialNumber);
    if (text != edit->text())
        edit->setText(text);
    edit->setCursorPosition(qMin(caret, int(text.size())));
    m_normalizing = false;
}

void frmWriteEPC::writeEpc()
{
    // Stored before the services are tested, so the entries are kept even when nothing can be
    // sent.
    if (m_services.writeEpcTexts)
        *m_services.writeEpcTexts = {txtCompanyPrefix->text(), txtItemReference->text(),
                                     txtSerialNumber->text()};
    if (!m_services.epc || !m_services.commands || !m_services.sender)
        return;
    // The window's own copy: a decode while a step waits changes the shared
    // image, not what is written.
    const modEPC::EpcTagImage image = m_services.epc->encodeTagImage(
        txtCompanyPrefix->text(), txtItemReference->text(), txtSerialNumber->text());
    modEPC::EpcWriteServices wait;
    wait.clock = m_services.clock;
    wait.suppressMessageBoxes = m_services.suppressMessageBoxes;
    m_stepsDone = modEPC::writeEpc(*m_services.commands, *m_services.sender,
                                   cbSerialNumber->currentText(), image, wait);
}
