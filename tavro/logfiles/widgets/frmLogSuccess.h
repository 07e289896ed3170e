#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;

// The notice after "Write to Logfile...": how many records were written and
// where. Its check box "Don't show me this message again" switches the
// notice off for good ([Options] "ShowLogSuccess"), which the caller does
// when dontShowAgain() is true after the dialog closed with "Ok".
class frmLogSuccess : public QDialog
{
    Q_OBJECT

public:
    explicit frmLogSuccess(QWidget *parent = nullptr);

    void setText(const QString &text);
    bool dontShowAgain() const;

private:
    QLabel *m_label1;
    QCheckBox *m_dontShow;
};
