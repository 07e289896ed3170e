#pragma once

#include "TransponderServices.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class ucByteEingabe;

// The confirmation asked before a kill. `ok` is true only when YES! closed
// the window.
class frmKillConfirmation : public QDialog
{
    Q_OBJECT
public:
    explicit frmKillConfirmation(QWidget *parent = nullptr);

    QLabel *lblQuestion;
    QPushButton *cmdOk;
    QPushButton *Command1;
    bool ok = false;
};

// Kills an EPC class 1 Gen 2 transponder: the serial number from the main
// window's list (or typed), the kill password, an optional confirmation,
// then one tag-function request with a Kill record and a 250 ms wait for
// its answer.
class frmKillTag : public QDialog
{
    Q_OBJECT
public:
    static inline const QString PlacementSection = QStringLiteral("KILLTAGWINDOW");
    static inline const QString ResultTitle = QStringLiteral("Tavro : result of KILL function");

    frmKillTag(const TransponderServices &services, QWidget *parent = nullptr);

    QLabel *lblInfo;
    QGroupBox *fraSerialNo;
    QComboBox *cbSerialNumber;
    QPushButton *cmdRefresh;
    QCheckBox *chkAutoRefresh;
    ucByteEingabe *ucByteEingabeKillPassword;
    QPushButton *cmdOk;
    QPushButton *cmdCancel;
    QPushButton *chkOptions;
    QGroupBox *fraOptions;
    QCheckBox *chkConfirm;
    QCheckBox *chkShowSuccess;
    QCheckBox *chkOnTop;

    // Asks "Do you REALLY want to kill the tag ?"; the confirmation window
    // unless replaced.
    std::function<bool(QWidget *owner)> confirm;

    // The kill of the chosen serial number; the result of the wait, or
    // nothing when the operator said no.
    std::optional<bool> killTag();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refreshSerialNumbers();
    void updateKillButton();
    void onBroadcast(qint16 code);
    modKillTag::KillTagSettings &settings() const;

    TransponderServices m_services;
};
