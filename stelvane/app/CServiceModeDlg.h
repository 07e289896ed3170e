#pragma once

#include <QDialog>

class QLineEdit;

// "Service Mode Selection": the service selector and its password (shown as
// dots). The application fills both with the last values before it opens
// the box and takes them back on OK.
class CServiceModeDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int SelectorId = 1026;
    static constexpr int PasswordId = 1027;

    explicit CServiceModeDlg(QWidget *parent = nullptr);

    // Fills the fields from the members, runs the box, and on OK takes the
    // fields back into the members; the dialog's result.
    int DoModal();

    QLineEdit *selectorEdit() const { return m_selectorEdit; }
    QLineEdit *passwordEdit() const { return m_passwordEdit; }

    QString m_strPassword;
    QString m_strSelector;

private:
    QLineEdit *m_selectorEdit;
    QLineEdit *m_passwordEdit;
};
