#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// The login of the UHF configuration window's advanced area: a user name and
// a password (shown as "*"). After the dialog closes, ok(), UserName() and
// PassWord() tell how it was left; any way but "Ok" gives false and empty
// strings.
class frmLogin : public QDialog
{
    Q_OBJECT
public:
    // `userName`: the text the user-name box starts with.
    explicit frmLogin(QWidget *owner = nullptr, const QString &userName = QString());

    bool ok() const { return m_ok; }
    QString UserName() const { return m_userName; }
    QString PassWord() const { return m_password; }

    QLineEdit *txtUserName = nullptr;
    QLineEdit *txtPassword = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    void done(int result) override;

private:
    bool m_ok = false;
    QString m_userName;
    QString m_password;
};
