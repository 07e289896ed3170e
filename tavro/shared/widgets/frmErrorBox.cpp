/*
 * Puts a result text in large centred type above a single Ok button and holds the caller until the
 * operator closes it. Anzeigen runs the whole sequence: construct, prepare, centre, exec. No text
 * or icon carries over between calls, since the box lives only for that one call.
 */
#include "frmErrorBox.h"

#include "StandardIcons.h"
#include "utlWidgets.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

frmErrorBox::frmErrorBox(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("  status message"));

    m_label1 = new QLabel(this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setAlignment(Qt::AlignCenter);
    m_label1->setWordWrap(true);
    m_label1->setAttribute(Qt::WA_TranslucentBackground);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(18);
    m_label1->setFont(font);

    m_cmdOk = new QPushButton(QStringLiteral("Ok"), this);
    m_cmdOk->setObjectName(QStringLiteral("cmdOk"));
    // Enter presses it as the default button; Esc closes the dialog as well.
    m_cmdOk->setDefault(true);
    connect(m_cmdOk, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdOk);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label1, 1);
    layout->addLayout(buttons);
    resize(420, 160);
}

void frmErrorBox::prepare(const QString &fehlerText, qint16 iconNum)
{
    m_label1->setText(fehlerText);
    // Any number but 1 and 2 leaves this icon null, and setting it still replaces the one from an
    // earlier prepare().
    QIcon icon;
    if (iconNum == IconSuccess)
        icon = standardicons::icon(style(), QStyle::SP_DialogApplyButton);
    else if (iconNum == IconError)
        icon = standardicons::icon(style(), QStyle::SP_MessageBoxCritical);
    setWindowIcon(icon);
}

void frmErrorBox::Anzeigen(const QString &fehlerText, qint16 iconNum, QWidget *owner)
{
    // Every call starts with a fresh box.
    frmErrorBox box(owner);
    box.prepare(fehlerText, iconNum);
    // The owner may be a widget deep inside a form, so its top-level window is the one to centre
    // on; a null owner skips this step.
    if (owner)
        utlWidgets::centreForm(&box, owner->window());
    box.exec();
}
