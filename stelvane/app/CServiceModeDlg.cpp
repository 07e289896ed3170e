/*
 * Builds a box with two line edits and two buttons and runs it modally. DoModal copies the public
 * strings into the edits, blocks in exec and copies the edits back if the box was accepted, so a
 * cancelled run leaves the strings as the caller set them.
 */
#include "CServiceModeDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CServiceModeDlg::CServiceModeDlg(QWidget *parent)
    : QDialog(parent)
    , m_selectorEdit(new QLineEdit(this))
    , m_passwordEdit(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Service Mode Selection"));
    m_selectorEdit->setObjectName(QStringLiteral("selector"));
    m_passwordEdit->setObjectName(QStringLiteral("password"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    // Enter in either field presses this button and so accepts the box.
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Service selector"), this), 0, 0);
    layout->addWidget(m_selectorEdit, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Password"), this), 1, 0);
    layout->addWidget(m_passwordEdit, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    layout->addLayout(buttons, 2, 1);
    // Room for about 36 average characters; the password field shares the grid column and widens
    // with it.
    m_selectorEdit->setMinimumWidth(m_selectorEdit->fontMetrics().averageCharWidth() * 36);
}

int CServiceModeDlg::DoModal()
{
    // The edits outlive a run, so without refilling them, text typed before a cancel would show up
    // again.
    m_selectorEdit->setText(m_strSelector);
    m_passwordEdit->setText(m_strPassword);
    m_selectorEdit->setFocus();
    const int result = exec();
    if (result == QDialog::Accepted) {
        m_strSelector = m_selectorEdit->text();
        m_strPassword = m_passwordEdit->text();
    }
    return result;
}
