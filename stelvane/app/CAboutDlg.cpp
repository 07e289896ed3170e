/*
 * Builds the about box and runs it modally. The constructor reads the version texts once and keeps
 * them, but sets only provisional lines; Show() puts the full texts in through updateLines() just
 * before the box runs. Code that shows the box in another way has to call updateLines() itself.
 */
#include "CAboutDlg.h"

#include "CVersionResource.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>

CAboutDlg::CAboutDlg(const QString &programPath, QWidget *parent)
    : QDialog(parent)
    , m_line1(new QLabel(QStringLiteral("v1.0"), this))
    , m_line2(new QLabel(this))
{
    const CVersionResource info(programPath);
    m_productName = info.m_strProductName;
    m_companyName = info.m_strCompanyName;
    m_legalNotice = info.m_strLegalNotice;
    m_version = info.m_strVersion;
    m_line2->setText(m_companyName);

    setWindowTitle(QStringLiteral("About Stelvane"));
    m_line1->setObjectName(QStringLiteral("line1"));
    m_line2->setObjectName(QStringLiteral("line2"));
    // The program's icon (its main frame's, which the box inherits).
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("icon"));
    icon->setPixmap(windowIcon().pixmap(IconSize));
    // The legal notice and the company may be long: the line wraps.
    m_line2->setWordWrap(true);
    auto *summary = new QLabel(commandLineSummary(), this);
    summary->setObjectName(QStringLiteral("summary"));
    // Plain text keeps Qt from guessing at rich text, so the tabs and line breaks of the summary
    // stay.
    summary->setTextFormat(Qt::PlainText);
    summary->setFrameShape(QFrame::Box);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QGridLayout(this);
    // Spans two rows, beside both text lines.
    layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(m_line1, 0, 1);
    layout->addWidget(m_line2, 1, 1);
    layout->addWidget(summary, 2, 0, 1, 2);
    layout->addWidget(buttons, 3, 0, 1, 2, Qt::AlignLeft);
    layout->setColumnStretch(1, 1);
    // Keeps the box at least as large as its layout needs, also after updateLines() has put in
    // longer texts.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
}

QString CAboutDlg::commandLineSummary()
{
    return QStringLiteral("\t\tCOMMAND LINE PARAMETER\r\n\r\n/c2\t\t\tCOM2 \r\n/c192.168.0.1\t\t"
                          "numeric IP address \r\n/c:hostname:2101\thost adresse angeben\r\n"
                          "/b115200\t\tselect initial baud rate\r\n/L:filename.ext\t\t"
                          "aktivate Logfile\r\n");
}

void CAboutDlg::updateLines()
{
    // A product name "Stelvane" and version "1.2" give "Stelvane  1.2".
    m_strLine1 = m_productName + QStringLiteral("  ") + m_version;
    m_strLine2 = m_legalNotice + QLatin1Char(' ') + m_companyName;
    m_line1->setText(m_strLine1);
    m_line2->setText(m_strLine2);
}

int CAboutDlg::Show()
{
    updateLines();
    // Blocks until the box closes; OK gives QDialog::Accepted, Esc gives Rejected.
    return exec();
}
