#pragma once

#include <QDialog>

class QLabel;

// The about box: product name and version, legal notice and company, and a
// short summary of the command line. The texts come from CVersionResource.
class CAboutDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int IconSize = 32;

    explicit CAboutDlg(const QString &programPath = QString(), QWidget *parent = nullptr);

    // Fills the two lines and runs the box modally.
    int Show();

    QString m_strLine1;
    QString m_strLine2;

    static QString commandLineSummary();
    // Product name and version; legal notice and company.
    void updateLines();

private:
    QLabel *m_line1;
    QLabel *m_line2;
    QString m_productName, m_companyName, m_legalNotice, m_version;
};
