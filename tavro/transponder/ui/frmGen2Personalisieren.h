#pragma once

#include "Gen2Personalisation.h"
#include "TransponderServices.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QTextEdit;
class ucByteEingabe;

// The lock action of one memory area, chosen modally.
class frmLockStatusDialog : public QDialog
{
    Q_OBJECT
public:
    // `readAndWrite`: the wording of the password areas.
    frmLockStatusDialog(bool readAndWrite, const QString &caption, QWidget *parent = nullptr);

    qint16 lockOption() const { return m_lockOption; }
    // Selects the option's button; a value outside 0 to 3 selects nothing.
    void setLockOption(qint16 option);
    bool confirmed = false;

    std::array<QRadioButton *, 4> OptionButtonLock;
    QPushButton *OKButton;
    QPushButton *CancelButton;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showChosen();
    qint16 m_lockOption = -1;
};

// The personalisation job dialog: what to write, how to number and which
// lock status each area gets. Continue takes the job and opens the write
// page.
class frmGen2Personalisieren : public QDialog
{
    Q_OBJECT
public:
    static inline const QString PlacementSection = QStringLiteral("GEN2TRANSPONDERPERSONALISATION");
    // Write rows and lock rows by index.
    enum WriteRow { WriteEpc = 0, WritePc, WriteAccess, WriteKill, WriteUser, WriteRows };
    enum LockRow { LockEpc = 0, LockTid, LockAccess, LockKill, LockUser, LockRows };

    frmGen2Personalisieren(const TransponderServices &services, QWidget *parent = nullptr);

    // Continue: the job is taken, the window closes and this runs (the write
    // page opens).
    std::function<void()> continued;
    // Asks for an area's option; the lock dialog unless replaced. Nothing
    // when cancelled.
    std::function<std::optional<qint16>(int lockRow, qint16 option)> chooseLockOption;

    QLabel *lblInfo;
    std::array<QCheckBox *, WriteRows> CheckBoxWrite;
    std::array<QFrame *, WriteRows> fraEPC;
    ucByteEingabe *ucByteEingabeEPC;
    ucByteEingabe *ucByteEingabePC;
    ucByteEingabe *ucByteEingabeAccessPassword;
    ucByteEingabe *ucByteEingabeKillPassword;
    ucByteEingabe *ucByteEingabeUser;
    QComboBox *ComboBoxIncDecEpc;
    QComboBox *ComboBoxIncDecUser;
    QComboBox *ComboBoxNumberOfBlocks;
    QLabel *lblTID;
    std::array<QCheckBox *, LockRows> CheckBoxLockStatus;
    std::array<QPushButton *, LockRows> ButtonLockOption;
    std::array<QLabel *, LockRows> imgLock;
    QPushButton *ButtonOk;
    QPushButton *ButtonCancel;

    const transponder::Gen2PersonalisationJob &workingCopy() const { return m_job; }
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showJob();
    void updateContinueButton();
    void showLockOption(int row, qint16 option);
    void lockButtonClicked(int row);
    void commitJob();
    bool &lockChange(int row);
    qint16 &lockOptionOf(int row);

    TransponderServices m_services;
    transponder::Gen2PersonalisationJob m_job;
};

// The write page: the job to one transponder after another, the EPC or the
// user data stepped after each acknowledged write.
class frmWriteGen2Personalisation : public QDialog
{
    Q_OBJECT
public:
    frmWriteGen2Personalisation(const TransponderServices &services, QWidget *parent = nullptr);

    // Back: the page closes and this runs (the job dialog opens).
    std::function<void()> back;

    QLabel *lblInfo;
    QTextEdit *textDaten;
    QCheckBox *CheckBoxUseTransponderPassword;
    ucByteEingabe *ucByteEingabeTransponderPassword;
    QComboBox *cbSerialNumber;
    QPushButton *cmdRefresh;
    QCheckBox *chkAutoRefresh;
    QPushButton *ButtonBack;
    QPushButton *cmdOk;
    QPushButton *cmdCancel;

    bool ok = false;
    bool Back = false;
    bool Gesperrt() const { return m_locked; }
    void setGesperrt(bool locked);

    // Write!: sends the job and steps the numbers after an acknowledgement.
    void startWrite();
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    transponder::Gen2PersonalisationJob &job() const;
    void showSummary();
    void refreshSerialList();
    void updateWriteButton();
    void numberArea(QByteArray &data, qint16 mode, const QString &area);
    void goBack();

    TransponderServices m_services;
    bool m_locked = false;
};
