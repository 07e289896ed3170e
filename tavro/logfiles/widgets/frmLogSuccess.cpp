/*
 * Shows a short modal-style notice with a text, an opt-out check box and an Ok button; the caller
 * sets the text before showing it and asks for the opt-out after it has closed.
 */
#include "frmLogSuccess.h"

#include "ProgramTitle.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmLogSuccess::frmLogSuccess(QWidget *parent)
    : QDialog(parent)
    , m_label1(new QLabel(this))
    , m_dontShow(new QCheckBox(QStringLiteral("Don't show me this message again"), this))
{
    setObjectName(QStringLiteral("frmLogSuccess"));
    setWindowTitle(programTitle());
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_label1->setObjectName(QStringLiteral("Label1"));
    auto *ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label1);
    layout->addWidget(m_dontShow);
    layout->addWidget(ok, 0, Qt::AlignRight);
    // Sounds when the object is constructed, not when it is shown, so build the dialog only when
    // it is about to appear.
    QApplication::beep();
}

void frmLogSuccess::setText(const QString &text)
{
    m_label1->setText(text);
}

bool frmLogSuccess::dontShowAgain() const
{
    // A tick counts only together with Ok: closing the dialog by Escape or the title bar leaves
    // the result at Rejected and gives false.
    return result() == QDialog::Accepted && m_dontShow->isChecked();
}
