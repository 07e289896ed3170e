/*
 * Lets the user pick a serial number and enter a kill password, asks for confirmation if that is
 * switched on, then sends the kill frame and reports the outcome. Options and password live in the
 * settings behind tagOps: the constructor loads them into the widgets, the check box handlers
 * write changes back at once, and killTag builds its frame from them. Closing runs through done,
 * which hands the placement and the settings on for saving, so tagOps and ini must be set for as
 * long as the dialog is used.
 */
#include "frmKillTag.h"

#include "CIniFile.h"
#include "CSender.h"
#include "CommandSender.h"
#include "KillTag.h"
#include "StandardIcons.h"
#include "TagFunctionRequest.h"
#include "TransponderUi.h"
#include "Windows.h"
#include "ucByteEingabe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString Warning = QStringLiteral("WARNING ! \nThis function makes the transponder unusable.");

} // namespace

// The answer is left in ok, which the caller reads after exec returns. Only the YES button sets
// it; NO, Escape and closing the window leave it untouched.
frmKillConfirmation::frmKillConfirmation(QWidget *parent)
    : QDialog(parent)
    , lblQuestion(new QLabel(QStringLiteral("Do you REALLY want to kill the tag ?")))
    , cmdOk(new QPushButton(QStringLiteral("YES!")))
    , Command1(new QPushButton(QStringLiteral("NO")))
{
    transponderui::setUpDialog(this, QStringLiteral("frmKillConfirmation"),
                               QStringLiteral("Tavro") +
                                   QStringLiteral(" : confirm KILL function"));
    lblQuestion->setAlignment(Qt::AlignCenter);
    QFont font = lblQuestion->font();
    // The size is relative to the label's own font, so 10 points become 14.
    font.setPointSizeF(font.pointSizeF() * 1.4);
    lblQuestion->setFont(font);
    lblQuestion->setAutoFillBackground(true);
    lblQuestion->setStyleSheet(
        QStringLiteral("background: palette(tool-tip-base); color: palette(tool-tip-text); "
                       "padding: 12px"));
    cmdOk->setIcon(standardicons::icon(style(), QStyle::SP_MessageBoxWarning));
    cmdOk->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(Command1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblQuestion);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(cmdOk, &QPushButton::clicked, this, [this] {
        ok = true;
        accept();
    });
    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);
}

frmKillTag::frmKillTag(const TransponderServices &services, QWidget *parent)
    : QDialog(parent)
    , lblInfo(new QLabel)
    , fraSerialNo(new QGroupBox(QStringLiteral("&Serial No")))
    , cbSerialNumber(new QComboBox)
    , cmdRefresh(new QPushButton(QStringLiteral("Refresh List")))
    , chkAutoRefresh(new QCheckBox(QStringLiteral("auto refresh")))
    , ucByteEingabeKillPassword(new ucByteEingabe)
    , cmdOk(new QPushButton(QStringLiteral("Kill Tag")))
    , cmdCancel(new QPushButton(QStringLiteral("Cancel")))
    , chkOptions(new QPushButton(QStringLiteral("Show Options")))
    , fraOptions(new QGroupBox(QStringLiteral("Dialog options")))
    , chkConfirm(new QCheckBox(QStringLiteral("ask for confirmation")))
    , chkShowSuccess(new QCheckBox(QStringLiteral("show operation success")))
    , chkOnTop(new QCheckBox(QStringLiteral("keep window open")))
    , m_services(services)
{
    transponderui::setUpDialog(this, QStringLiteral("frmKillTag"),
                               QStringLiteral("KILL Tag (") + QStringLiteral("EPC class1 gen2") +
                                   QStringLiteral(")"));
    // The question sits behind a replaceable function, so killTag can run without a modal box. The
    // box lives on the stack and blocks in exec until it is answered.
    confirm = [](QWidget *owner) {
        frmKillConfirmation box(owner);
        box.exec();
        return box.ok;
    };
    lblInfo->setAutoFillBackground(true);
    lblInfo->setStyleSheet(
        QStringLiteral("background: palette(tool-tip-base); color: palette(tool-tip-text); "
                       "padding: 8px"));
    lblInfo->setPixmap(QPixmap());
    transponderui::setUpSerialNumberBox(cbSerialNumber);
    cbSerialNumber->setMinimumContentsLength(24);
    cbSerialNumber->setToolTip(QStringLiteral("click here to refresh list"));
    cmdRefresh->setToolTip(QStringLiteral("refresh serial no list"));
    chkAutoRefresh->setToolTip(QStringLiteral("refresh serial no list automatically"));
    // Count and columns are equal, so the whole password stands in one row.
    ucByteEingabeKillPassword->setCount(gen2::PasswordLength);
    ucByteEingabeKillPassword->setColumns(gen2::PasswordLength);
    ucByteEingabeKillPassword->setEnabled(true);
    cmdOk->setDefault(true);
    // Stays disabled until refreshSerialNumbers, further down, finds a serial number to show.
    cmdOk->setEnabled(false);
    chkOptions->setCheckable(true);
    chkOnTop->setToolTip(QStringLiteral("keep window open"));

    auto *serial = new QHBoxLayout(fraSerialNo);
    serial->addWidget(cbSerialNumber, 1);
    serial->addWidget(cmdRefresh);
    serial->addWidget(chkAutoRefresh);
    auto *passwordFrame = new QGroupBox(QStringLiteral("Kill password"));
    auto *password = new QHBoxLayout(passwordFrame);
    password->addWidget(ucByteEingabeKillPassword);
    password->addStretch();
    auto *options = new QVBoxLayout(fraOptions);
    options->addWidget(chkConfirm);
    options->addWidget(chkShowSuccess);
    options->addStretch();
    // Hidden explicitly to match the unchecked chkOptions; otherwise showing the dialog would show
    // the options too.
    fraOptions->setVisible(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chkOnTop);
    buttons->addWidget(chkOptions);
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);

    auto *grid = new QGridLayout(this);
    grid->addWidget(lblInfo, 0, 0);
    grid->addWidget(fraSerialNo, 1, 0);
    grid->addWidget(passwordFrame, 2, 0);
    grid->addLayout(buttons, 3, 0);
    // Right of the window's normal width.
    grid->addWidget(fraOptions, 0, 1, 4, 1);
    // The window follows its size hint, so it widens when the options appear and shrinks again
    // when they are hidden.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // Typed text arrives through editTextChanged, a choice from the list through activated.
    // Neither is certain to fire when code changes the list, which is why refreshSerialNumbers
    // updates the button itself.
    connect(cbSerialNumber, &QComboBox::editTextChanged, this, &frmKillTag::updateKillButton);
    connect(cbSerialNumber, &QComboBox::activated, this, &frmKillTag::updateKillButton);
    connect(cmdRefresh, &QPushButton::clicked, this, &frmKillTag::refreshSerialNumbers);
    // The three option handlers are connected before the boxes are loaded below. Loading only
    // writes the same value back: a stored true toggles the box and stores true again, a stored
    // false changes nothing.
    connect(chkAutoRefresh, &QCheckBox::toggled, this,
            [this](bool on) { settings().killTagAutoRefresh = on; });
    connect(chkConfirm, &QCheckBox::toggled, this,
            [this](bool on) { settings().killTagConfirm = on; });
    connect(chkShowSuccess, &QCheckBox::toggled, this,
            [this](bool on) { settings().killTagShowSuccess = on; });
    connect(chkOptions, &QPushButton::toggled, fraOptions, &QWidget::setVisible);
    connect(cmdOk, &QPushButton::clicked, this, [this] { killTag(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Without a broadcaster the list is refilled only by the constructor and the refresh button.
    if (m_services.broadcaster)
        connect(m_services.broadcaster, &CSender::broadcast, this, &frmKillTag::onBroadcast);

    // initDialog.
    lblInfo->setText(Warning);
    lblInfo->setVisible(true);
    refreshSerialNumbers();
    // A missing entry reads as 0 and leaves the box unchecked; any other number than 0 checks it.
    if (m_services.placement)
        chkOnTop->setChecked(m_services.placement->getSettingNumber(
                                 PlacementSection, QStringLiteral("OnTop"), 0) != 0);
    chkAutoRefresh->setChecked(settings().killTagAutoRefresh);
    chkConfirm->setChecked(settings().killTagConfirm);
    chkShowSuccess->setChecked(settings().killTagShowSuccess);
    // No password known yet: the entry starts empty.
    if (settings().killPassword.isEmpty())
        ucByteEingabeKillPassword->Clear(QString());
    else
        ucByteEingabeKillPassword->LetBytes(modKillTag::passwordBytes(settings().killPassword));
}

// Returns a reference into the object behind tagOps, not a copy, so changes outlive this dialog.
modKillTag::KillTagSettings &frmKillTag::settings() const
{
    return m_services.tagOps->killTag;
}

// Whenever the refilled list has entries the first one becomes current, whatever was selected
// before. This also holds for refreshes started by onBroadcast.
void frmKillTag::refreshSerialNumbers()
{
    transponderui::copySerialNumbers(cbSerialNumber, m_services);
    if (cbSerialNumber->count() > 0)
        cbSerialNumber->setCurrentIndex(0);
    updateKillButton();
}

// Any text enables the button; neither its format nor the password is checked here.
void frmKillTag::updateKillButton()
{
    cmdOk->setEnabled(!cbSerialNumber->currentText().isEmpty());
}

// Reacts to two codes only, and only while auto refresh is checked; other broadcasts are ignored.
void frmKillTag::onBroadcast(qint16 code)
{
    if ((code == CSender::SerialNumberAdded || code == CSender::SerialNumberListChanged) &&
        chkAutoRefresh->isChecked())
        refreshSerialNumbers();
}

// Returns nothing when the confirmation is declined, otherwise whether sendKillAndWait reported
// success. An empty confirm function counts as consent.
std::optional<bool> frmKillTag::killTag()
{
    modKillTag::KillTagSettings &s = settings();
    // Stored before the question is asked, so a declined kill still keeps the password for the
    // next time the dialog is built.
    s.killPassword = modKillTag::passwordText(ucByteEingabeKillPassword->GetBytes());
    if (s.killTagConfirm && confirm && !confirm(this))
        return std::nullopt;
    // Must be read before the window closes, as the combo box belongs to the dialog.
    const QString serial = cbSerialNumber->currentText();
    // The kill runs to its end after the window has closed: from here on
    // only copies are used.
    const TransponderServices services = m_services;
    // reject leads to done, which saves the settings with the new password but still with the
    // previous killSerial. The reference s stays usable because it points into the settings behind
    // tagOps, not into the dialog.
    if (!chkOnTop->isChecked())
        reject();
    // Has to precede buildKillFrame, which gets serial and password through s alone.
    s.killSerial = modKillTag::killSerialOf(serial);
    const bool done = modKillTag::sendKillAndWait(*services.sender, modKillTag::buildKillFrame(s),
                                                  services.clock);
    // With the option off or no presenter set, the outcome reaches only the caller, through the
    // return value.
    if (s.killTagShowSuccess && services.presenter) {
        if (done)
            services.presenter(QStringLiteral("KILL was succesful"), ResultTitle,
                               MsgBox::Exclamation);
        else
            services.presenter(QStringLiteral("KILL failed !"), ResultTitle, MsgBox::Critical);
    }
    return done;
}

// The base class goes first because it gives the dialog a default position, which would otherwise
// override the restored one.
void frmKillTag::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    transponderui::restorePlacement(m_services, this, PlacementSection);
}

// Accept, reject, Escape and the close button all end here, so saving happens once per closing,
// whichever way is taken. While the window is kept open after a kill, nothing is saved yet.
void frmKillTag::done(int result)
{
    transponderui::savePlacement(m_services, this, PlacementSection, chkOnTop->isChecked());
    modKillTag::saveKillTagSettings(*m_services.ini, settings());
    QDialog::done(result);
}
