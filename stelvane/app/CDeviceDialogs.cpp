/*
 * Builds the modal dialogs that set up a connection, change a device's baud rate and assign a bus
 * address, plus a line edit that filters its own text. The constructors place their controls
 * through DialogUnits, which turns a font-relative design into pixels, and end with fit, once the
 * controls are there to be measured. DoModal loads the caller's public members into the dialog and
 * runs exec; the accept overrides write them back only when the input passes. The baud dialog has
 * no fields to take back: the value exec returns is the choice itself.
 */
#include "CDeviceDialogs.h"

#include "AddressStrings.h"
#include "ComPortList.h"
#include "HexAddressText.h"
#include "MessageBoxType.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

const char kDialogFont[] = "MS Sans Serif";
constexpr int kDialogFontPoints = 8;
// The rates every port offers, and those that only -XBD adds.
constexpr quint32 kRates[] = {9600, 19200, 38400, 57600, 115200};
constexpr quint32 kExtendedRates[] = {230400, 460800, 921600};

// Positions and sizes in dialog units: a quarter of the font's average
// character width across, an eighth of its height down.
class DialogUnits
{
public:
    // The dialog's font is set before it is measured and before the controls are created, so the
    // controls inherit the font from which the units are derived.
    explicit DialogUnits(QDialog *dialog)
        : m_dialog(dialog)
    {
        dialog->setFont(QFont(QLatin1String(kDialogFont), kDialogFontPoints));
        const QFontMetrics metrics(dialog->font());
        m_baseX = metrics.averageCharWidth();
        m_baseY = metrics.height();
    }
    void size(int width, int height) const { m_dialog->setFixedSize(x(width), y(height)); }
    template <typename W>
    W *place(W *widget, int left, int top, int width, int height) const
    {
        // One text line at least, whatever the font gives.
        const int h = std::max(y(height), height >= 12 ? widget->sizeHint().height() : 0);
        // With a base height of 13, 12 units give 12 * 13 / 8 = 19 pixels; a combo box that asks
        // for 24 gets 24. A check box of 10 units keeps its 16.
        widget->setGeometry(x(left), y(top), x(width), h);
        return widget;
    }
    // A text; one line grows to its text's width, several lines grow down
    // as far as the font used in place of the design's needs.
    QLabel *label(const QString &text, int left, int top, int width, int height) const
    {
        auto *l = new QLabel(text, m_dialog);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        const bool oneLine = height <= OneLineHeight;
        l->setWordWrap(!oneLine);
        const int w = oneLine ? std::max(x(width), l->sizeHint().width()) : x(width);
        const int h = oneLine ? std::max(y(height), l->sizeHint().height())
                              : std::max(y(height), l->heightForWidth(w));
        // A line that grew keeps its right end (where its field begins).
        const int at = std::max(1, x(left) + x(width) - w);
        // With a base width of 6, a label at 19 that is 14 wide runs from pixel 28 to 49. If its
        // text needs 30 pixels it starts at 19 instead and still ends at 49. Wrapped text keeps
        // its left edge.
        l->setGeometry(oneLine ? at : x(left), y(top), w, h);
        return l;
    }
    // The dialog as large as the design's size, and larger where a
    // substituted font needs more room.
    void fit(int width, int height) const
    {
        // Measures the children placed so far, so this has to be the last layout call of a
        // constructor. Hidden children do not count.
        const QRect used = m_dialog->childrenRect();
        m_dialog->setFixedSize(std::max(x(width), used.right() + x(Margin)),
                               std::max(y(height), used.bottom() + y(Margin)));
    }
    QPushButton *button(const QString &text, int left, int top) const
    {
        return place(new QPushButton(text, m_dialog), left, top, 50, 14);
    }

private:
    static constexpr int OneLineHeight = 10;
    static constexpr int Margin = 7;
    // Multiplies before dividing to keep the fraction: 51 units at a base width of 6 are 306 / 4 =
    // 76 pixels, whereas 6 / 4 taken first would give 51.
    int x(int units) const { return units * m_baseX / 4; }
    int y(int units) const { return units * m_baseY / 8; }

    QDialog *m_dialog;
    int m_baseX = 6;
    int m_baseY = 13;
};

// Every editable box of the dialogs: what the operator types stays as typed
// (no completion from the list, so "COM1" stays "COM1" where "COM10" is
// listed; no new list entries).
QComboBox *editableCombo(QComboBox *box)
{
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // Has to follow setEditable, which creates the line edit that the completer belongs to.
    box->setCompleter(nullptr);
    return box;
}

// A rate is typed as decimal digits only.
bool isDecimal(const QString &text)
{
    // The loop alone would pass an empty text. Comparing with '0' to '9' also refuses signs,
    // blanks and the digits of other scripts, some of which toUInt or QChar::isDigit would let
    // through.
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

CHexAddressEdit::CHexAddressEdit(QWidget *parent)
    : QLineEdit(parent)
{
    // textChanged also fires for setText, unlike textEdited, so a text loaded by the program is
    // filtered as well.
    connect(this, &QLineEdit::textChanged, this, &CHexAddressEdit::onTextChanged);
}

void CHexAddressEdit::onTextChanged()
{
    if (m_filtering)
        return;
    QString value = text();
    // Taken before setText, which drops the selection and moves the cursor to the end.
    int start = hasSelectedText() ? selectionStart() : cursorPosition();
    int end = hasSelectedText() ? selectionEnd() : start;
    if (!hexaddress::FilterAddressText(value, start, end))
        return;
    // setText emits textChanged again; the flag makes that nested call return at once.
    m_filtering = true;
    setText(value);
    // The filtered text may be shorter than the old positions. With two characters left, a
    // selection from 1 to 4 becomes 1 to 2, and one from 3 to 4 shrinks to a cursor at 2.
    start = std::min(start, int(value.size()));
    end = std::min(end, int(value.size()));
    if (end > start)
        setSelection(start, end - start);
    else
        setCursorPosition(start);
    m_filtering = false;
}

CCommSetupDlg::CCommSetupDlg(ComPortList *ports, MessageBox box, QWidget *parent)
    : QDialog(parent)
    , m_ports(ports)
    , m_messageBox(std::move(box))
{
    setWindowTitle(QStringLiteral("Communication setup"));
    const DialogUnits du(this);
    QLabel *portLabel = du.label(QStringLiteral("&Port"), 19, 21, 14, 8);
    m_port = editableCombo(du.place(new QComboBox(this), 51, 18, 244, 12));
    portLabel->setBuddy(m_port);
    m_port->setObjectName(QStringLiteral("port"));
    QLabel *baudLabel = du.label(QStringLiteral("&Baudrate"), 19, 48, 30, 8);
    m_baud = editableCombo(du.place(new QComboBox(this), 52, 45, 66, 12));
    baudLabel->setBuddy(m_baud);
    m_baud->setObjectName(QStringLiteral("baud"));
    QLabel *addressLabel = du.label(QStringLiteral("Kelvo &Address"), 170, 48, 48, 8);
    m_address = du.place(new QLineEdit(this), 223, 45, 60, 12);
    addressLabel->setBuddy(m_address);
    m_address->setObjectName(QStringLiteral("address"));
    m_ok = du.button(QStringLiteral("OK"), 52, 104);
    m_ok->setObjectName(QStringLiteral("ok"));
    m_ok->setDefault(true);
    QPushButton *cancel = du.button(QStringLiteral("Cancel"), 128, 104);
    cancel->setObjectName(QStringLiteral("cancel"));
    m_readerFamily =
        du.place(new QCheckBox(QStringLiteral("tarnell ZUx reader family"), this), 19, 73, 204, 10);
    // Stays hidden until OnInitDialog applies m_bShowReaderFamily. The box is loaded and read back
    // even while hidden, so the caller's flag then passes through unchanged.
    m_readerFamily->hide();
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_port, &QComboBox::editTextChanged, this, &CCommSetupDlg::onPortTextChanged);
    connect(m_port, &QComboBox::textActivated, this, &CCommSetupDlg::onPortTextChanged);
    du.fit(306, 130);
}

void CCommSetupDlg::OnInitDialog()
{
    // Both lists are emptied first, so that a second DoModal on the same dialog does not double
    // the entries.
    m_baud->clear();
    const auto addRate = [this](quint32 rate) { m_baud->addItem(QString::number(rate), rate); };
    for (quint32 rate : kRates)
        addRate(rate);
    if (m_bExtendedBaud)
        for (quint32 rate : kExtendedRates)
            addRate(rate);
    int index = m_baud->findData(m_nBaudRate);
    // A rate outside the list is still offered and selected: 230400 without m_bExtendedBaud is not
    // found and becomes the first entry.
    if (index < 0) {
        m_baud->insertItem(0, QString::number(m_nBaudRate), m_nBaudRate);
        index = 0;
    }
    m_baud->setCurrentIndex(index);

    m_port->clear();
    if (m_port->findText(m_strPort, Qt::MatchExactly) < 0)
        m_port->addItem(m_strPort);
    // The caller's port is selected before the others are added, so it stays current whether or
    // not the port list knows it.
    m_port->setCurrentIndex(m_port->findText(m_strPort, Qt::MatchExactly));
    if (m_ports)
        for (int i = 0; i < m_ports->GetComPortCount(); ++i) {
            const QString name = m_ports->GetComPortFriendlyName(i);
            if (!name.isEmpty() && m_port->findText(name, Qt::MatchExactly) < 0)
                m_port->addItem(name);
        }
    // Padded to two digits: 5 shows as "05" and 26 as "1A".
    m_address->setText(QStringLiteral("%1").arg(m_nBusAddress, 2, 16, QLatin1Char('0')).toUpper());
    m_readerFamily->setChecked(m_bReaderFamily);
    m_readerFamily->setVisible(m_bShowReaderFamily);
    // Called directly because filling the box need not have reported a text change, and the rate
    // box must match the port from the start.
    onPortTextChanged(m_port->currentText());
}

void CCommSetupDlg::onPortTextChanged(const QString &text)
{
    // Only a COM port has a rate to choose. The disabled box keeps its text and accept still reads
    // it, so the rate has to be valid for a network address too.
    m_baud->setEnabled(!addressstrings::IsComPortName(text.trimmed()).isEmpty());
}

int CCommSetupDlg::DoModal()
{
    OnInitDialog();
    m_port->setFocus();
    return exec();
}

void CCommSetupDlg::accept()
{
    // Blanks round the text are dropped (a pasted address); one inside it
    // makes it no address.
    QString port = m_port->currentText().trimmed();
    // The form only: looking a name up could hold the user interface for as
    // long as a silent name server takes; the port resolves it when it
    // opens.
    if (addressstrings::IsComPortName(port).isEmpty() && !addressstrings::IsHostPort(port)) {
        if (m_messageBox)
            m_messageBox(QString::fromLatin1(addressstrings::BadHostText).arg(port), msgbox::Ok);
        // An empty port marks the refused input; the common test below then keeps the dialog open.
        port.clear();
    }
    const QString rateText = m_baud->currentText();
    bool ok = false;
    // toUInt clears ok on overflow, as with "5000000000". Text that is not decimal leaves ok
    // false, and "0" is caught by the test for a zero rate.
    const quint32 rate = isDecimal(rateText) ? rateText.toUInt(&ok) : 0;
    const quint8 address = hexaddress::ParseBusAddress(m_address->text());
    if (!ok || rate == 0 || port.isEmpty())
        return;
    // The members change only after the port and rate have passed, so a refused OK leaves the
    // caller's values as they were.
    m_strPort = port;
    m_nBaudRate = rate;
    m_nBusAddress = address;
    m_bReaderFamily = m_readerFamily->isChecked();
    QDialog::accept();
}

CBaudDlg::CBaudDlg(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Change the baud rate used in the device"));
    const DialogUnits du(this);
    QPushButton *cancel = du.button(QStringLiteral("Cancel"), 23, 111);
    cancel->setObjectName(QStringLiteral("cancel"));
    // Enter on opening cancels, since the other buttons make a permanent change.
    cancel->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    struct Button
    {
        int id;
        const char *text;
        int left, top;
    };
    // The ids must agree with FirstRateId, FirstExtendedId and LastRateId: DoModal finds the
    // buttons by names built from them.
    static constexpr Button kButtons[] = {
        {1009, "&9600", 23, 49},    {1010, "19200", 99, 49},   {1011, "&38400", 164, 49},
        {1012, "&57600", 229, 49},  {1013, "&115200", 23, 73}, {1014, "&230400", 99, 73},
        {1015, "&460800", 164, 73}, {1016, "921600", 229, 73},
    };
    for (const Button &b : kButtons) {
        QPushButton *button = du.button(QLatin1String(b.text), b.left, b.top);
        button->setObjectName(QStringLiteral("rate%1").arg(b.id));
        // An auto-default button becomes the default when it gets the focus; switched off, Cancel
        // keeps that role.
        button->setAutoDefault(false);
        // The id is copied into the handler and becomes exec's result. It cannot be mistaken for
        // Rejected, which is 0.
        connect(button, &QPushButton::clicked, this, [this, id = b.id] { done(id); });
    }
    du.label(QStringLiteral("Use the equivalent button to change (permanently) the baud rate\n"
                            "that is used by the device."),
             23, 19, 261, 17);
    du.label(QStringLiteral("Cancel exits without a change"), 103, 111, 178, 14);
    du.fit(307, 162);
}

QPushButton *CBaudDlg::rateButton(int id) const
{
    // Gives null for an id without a button, such as 1008.
    return findChild<QPushButton *>(QStringLiteral("rate%1").arg(id));
}

int CBaudDlg::DoModal()
{
    // Sets 1014 to 1016 in both directions, so m_bExtendedBaud may change between two runs.
    for (int id = FirstExtendedId; id <= LastRateId; ++id) {
        rateButton(id)->setVisible(m_bExtendedBaud);
        rateButton(id)->setEnabled(m_bExtendedBaud);
    }
    return exec();
}

CAddressDlg::CAddressDlg(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Assign a new bus address to the device"));
    const DialogUnits du(this);
    m_edit = du.place(new CHexAddressEdit(this), 73, 17, 38, 13);
    m_edit->setObjectName(QStringLiteral("address"));
    m_ok = du.button(QStringLiteral("OK"), 129, 17);
    m_ok->setObjectName(QStringLiteral("ok"));
    m_ok->setDefault(true);
    QPushButton *cancel = du.button(QStringLiteral("Cancel"), 129, 40);
    cancel->setObjectName(QStringLiteral("cancel"));
    du.label(QStringLiteral("New Bus Address:"), 7, 19, 59, 8);
    du.label(QStringLiteral("Enter a valid Kelvo address for the device and then select OK "
                            "please.\n\nA valid address consists of two hexadecimal numbers. The "
                            "first one of which must be neither 0 nor F. The second one can not "
                            "be 0."),
             7, 69, 172, 54);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    du.fit(186, 130);
}

int CAddressDlg::DoModal()
{
    m_edit->setText(m_strText);
    m_edit->setFocus();
    // Selected after the text is set, so that the first key typed replaces the old address.
    m_edit->selectAll();
    return exec();
}

void CAddressDlg::accept()
{
    // Only a valid address ends the dialog; otherwise the field keeps the
    // focus, without a message.
    if (hexaddress::ParseBusAddress(m_edit->text()) == 0) {
        m_edit->setFocus();
        return;
    }
    // The result is the field's text, not a number; a caller that needs the value has to parse it.
    m_strText = m_edit->text();
    QDialog::accept();
}
