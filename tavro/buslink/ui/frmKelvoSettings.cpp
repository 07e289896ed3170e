/*
 * Lets the operator edit the baud rate and destination address held by m_choice, which also
 * decides whether Ok may be pressed. The constructor loads m_choice, fills the widgets from it and
 * only then connects their signals, so filling writes nothing back. From then on each edit goes
 * straight into m_choice. Ok closes the dialog only when m_choice accepts the values. Apart from
 * that data path, an event filter ties the help labels to the keyboard focus.
 */
#include "frmKelvoSettings.h"

#include "ModLB.h"
#include "moxWidgets.h"
#include "uc3DLinie.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// CustomizeWindowHint drops the default title bar buttons, so the title and the close button have
// to be asked for by name.
frmKelvoSettings::frmKelvoSettings(MainConnection &connection, CIniFile &ini, bool highBaudrates,
                                   QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
    , m_choice(connection, ini, highBaudrates)
{
    setObjectName(QStringLiteral("frmKelvoSettings"));
    // Must come before the widgets are built: the selected baud rate and both address texts are
    // read from m_choice below.
    m_choice.load();
    setWindowTitle(KelvoSettingsChoice::caption());

    m_lblInfo0 = new QLabel(KelvoSettingsChoice::headerText(), this);
    m_lblInfo0->setObjectName(QStringLiteral("lblInfo0"));
    m_lblInfo0->setAlignment(Qt::AlignCenter);
    m_lblInfo0->setAutoFillBackground(true);
    m_lblInfo0->setStyleSheet(QStringLiteral("color: blue;"));

    auto *baudFrame = new QGroupBox(QStringLiteral("&baud rate"), this);
    m_cbBaudRate = new QComboBox(baudFrame);
    m_cbBaudRate->setObjectName(QStringLiteral("cbBaudRate"));
    m_cbBaudRate->addItems(m_choice.baudRates());
    m_cbBaudRate->setCurrentIndex(m_choice.selectedBaudRate());
    m_lblInfo1 = new QLabel(KelvoSettingsChoice::baudRateHelp(), baudFrame);
    m_lblInfo1->setObjectName(QStringLiteral("lblInfo1"));
    m_lblInfo1->setWordWrap(true);
    auto *baudLayout = new QGridLayout(baudFrame);
    baudLayout->addWidget(m_cbBaudRate, 0, 0);
    baudLayout->addWidget(new QLabel(QStringLiteral("bps"), baudFrame), 0, 1);
    baudLayout->addWidget(m_lblInfo1, 1, 0, 1, 2);

    auto *addressFrame = new QGroupBox(QStringLiteral("bus addresses"), this);
    auto *addressLabel =
        new QLabel(QStringLiteral("Kelvo &address of the connected device:"), addressFrame);
    m_cbAddress0 = new QComboBox(addressFrame);
    m_cbAddress0->setObjectName(QStringLiteral("cbAddress0"));
    // The box has to be editable before its text and line edit are used; QComboBox::lineEdit() is
    // null otherwise, and it is dereferenced further down.
    ModLB::makeEditable(m_cbAddress0);
    // Enter in the field must not add the typed address to the list of standard ones.
    m_cbAddress0->setInsertPolicy(QComboBox::NoInsert);
    m_cbAddress0->addItems(KelvoSettingsChoice::standardAddresses());
    ModLB::limitComboText(m_cbAddress0, KelvoSettingsChoice::kAddressLength);
    // Set after addItems(), because the first item added to an empty combo box becomes current and
    // puts its own text in the field.
    m_cbAddress0->setEditText(m_choice.addressText());
    moxWidgets::installHexKeyFilter(m_cbAddress0->lineEdit());
    addressLabel->setBuddy(m_cbAddress0);
    m_lblInfo2 = new QLabel(KelvoSettingsChoice::addressHelp(), addressFrame);
    m_lblInfo2->setObjectName(QStringLiteral("lblInfo2"));
    m_lblInfo2->setWordWrap(true);
    auto *sourceLabel = new QLabel(QStringLiteral("Kelvo address of this PC:"), addressFrame);
    m_cbAddress1 = new QComboBox(addressFrame);
    m_cbAddress1->setObjectName(QStringLiteral("cbAddress1"));
    ModLB::makeEditable(m_cbAddress1);
    m_cbAddress1->addItems(KelvoSettingsChoice::standardAddresses());
    m_cbAddress1->setEditText(m_choice.sourceText());
    // This PC's address is for display only: the box is disabled, and its text is not read back on
    // Ok.
    sourceLabel->setEnabled(false);
    m_cbAddress1->setEnabled(false);
    auto *addressLayout = new QGridLayout(addressFrame);
    addressLayout->addWidget(addressLabel, 0, 0);
    addressLayout->addWidget(m_cbAddress0, 0, 1);
    addressLayout->addWidget(m_lblInfo2, 1, 0, 1, 2);
    addressLayout->addWidget(sourceLabel, 2, 0);
    addressLayout->addWidget(m_cbAddress1, 2, 1);

    m_cmdOk = new QPushButton(QStringLiteral("Ok"), this);
    m_cmdOk->setObjectName(QStringLiteral("cmdOk"));
    m_cmdOk->setDefault(true);
    m_cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Push buttons in a dialog are auto-default, so a focused Cancel would otherwise take over
    // Enter from Ok.
    m_cmdCancel->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdOk);
    buttons->addWidget(m_cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_lblInfo0);
    layout->addWidget(new uc3DLinie(this));
    layout->addWidget(baudFrame);
    layout->addWidget(addressFrame);
    layout->addWidget(new uc3DLinie(this));
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The help labels are greyed until their box has the focus.
    labelActivate(m_lblInfo1, false);
    // The filter goes on the editable box and on its inner line edit, so a focus event delivered
    // to either one switches the help text.
    labelActivate(m_lblInfo2, false);
    m_cbBaudRate->installEventFilter(this);
    m_cbAddress0->installEventFilter(this);
    m_cbAddress0->lineEdit()->installEventFilter(this);

    // Called once by hand because the signals are not connected yet; it gives Ok its first enabled
    // state from the loaded address.
    addressEdited(m_cbAddress0->currentText());
    connect(m_cbAddress0, &QComboBox::editTextChanged, this, &frmKelvoSettings::addressEdited);
    connect(m_cbAddress0, &QComboBox::textActivated, this, &frmKelvoSettings::addressEdited);
    connect(m_cbBaudRate, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_choice.selectBaudRate(index); });
    connect(m_cmdOk, &QPushButton::clicked, this, &frmKelvoSettings::okClicked);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmKelvoSettings::labelActivate(QLabel *label, bool on)
{
    if (label)
        label->setEnabled(on);
}

bool frmKelvoSettings::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        const bool on = event->type() == QEvent::FocusIn;
        // Three objects are watched. Whatever is not the baud rate box is the address box or its
        // line edit, so another watched widget would need its own branch here.
        if (watched == m_cbBaudRate)
            labelActivate(m_lblInfo1, on);
        else
            labelActivate(m_lblInfo2, on);
    }
    // Focus changes are only observed; the base class still decides whether the event goes on to
    // the widget.
    return QDialog::eventFilter(watched, event);
}

void frmKelvoSettings::addressEdited(const QString &text)
{
    // The text is stored first, since okEnabled() is asked about the new address.
    m_choice.setAddressText(text);
    m_cmdOk->setEnabled(m_choice.okEnabled());
}

void frmKelvoSettings::okClicked()
{
    m_choice.setAddressText(m_cbAddress0->currentText());
    // When m_choice refuses, the dialog stays open with the input untouched. The inner accept() is
    // QDialog's and ends the dialog.
    if (m_choice.accept())
        accept();
}
