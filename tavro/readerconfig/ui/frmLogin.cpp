/*
 * Asks for a user name and a password and keeps the outcome for the caller to read after the
 * dialog has closed. The constructor builds the form, sets the focus and centres the window. Every
 * ending through accept() or reject() passes through done(), which is the one place where the
 * results are set. Nothing here checks the entries.
 */
#include "frmLogin.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

frmLogin::frmLogin(QWidget *owner, const QString &userName)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *grid = new QGridLayout;
    txtUserName = new QLineEdit(userName);
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    txtPassword = new QLineEdit;
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    // Wide enough for a name without scrolling.
    const int width = txtUserName->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 18;
    // A minimum only, 18 times the width of an M in the box's font, so it follows the font size.
    txtUserName->setMinimumWidth(width);
    auto *userLabel = new QLabel(QStringLiteral("&Username"));
    userLabel->setObjectName(QStringLiteral("lblLabels0"));
    userLabel->setBuddy(txtUserName);
    auto *passwordLabel = new QLabel(QStringLiteral("&Password"));
    passwordLabel->setObjectName(QStringLiteral("lblLabels1"));
    passwordLabel->setBuddy(txtPassword);
    grid->addWidget(userLabel, 0, 0);
    grid->addWidget(txtUserName, 0, 1);
    grid->addWidget(passwordLabel, 1, 0);
    grid->addWidget(txtPassword, 1, 1);
    layout->addLayout(grid);

    auto *buttons = new QDialogButtonBox;
    cmdOK = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The password follows a preset name; otherwise the name comes first.
    (userName.isEmpty() ? txtUserName : txtPassword)->setFocus();
    // The size must be settled before centring, because rect() is used below.
    adjustSize();
    if (const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // On an area of 1920 x 1080 at the origin the centre is (959, 539); a dialog of 300 x 120
        // has its own centre at (149, 59), so it moves to (810, 480).
        move(area.center() - rect().center());
    }
}

void frmLogin::done(int result)
{
    // Esc and the close box come here as a rejection too.
    m_ok = result == QDialog::Accepted;
    // Both strings are set on every ending, so a dialog that is used again and then cancelled does
    // not keep the entries of an earlier Ok. They are set before the base call, which emits the
    // finished signals.
    m_userName = m_ok ? txtUserName->text() : QString();
    m_password = m_ok ? txtPassword->text() : QString();
    QDialog::done(result);
}
