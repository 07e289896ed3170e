#pragma once

#include "TransponderServices.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QToolButton;

// "READ command": reads blocks of an HF/LF transponder through a reader in
// bus mode; Mifare cards go through the desktop programmer's conversation.
class frmRead : public QDialog
{
    Q_OBJECT
public:
    static inline const QString RegistrySection = QStringLiteral("TRANSPONDERREADWINDOW");

    frmRead(const TransponderServices &services, QWidget *parent = nullptr);

    QComboBox *cbBlockRead;
    QComboBox *cbNumBlocks;
    QComboBox *cbTagType;
    QComboBox *cbSerialNumber;
    QGroupBox *fraMifareKeys;
    QRadioButton *optionButtonKey1;
    // The pin: ticked, the dialog stays open after Send.
    QToolButton *chkOnTop;
    QCheckBox *chkAutoRefresh;
    QPushButton *cmdRefresh;
    QPushButton *cmdOk;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void onBroadcast(qint16 code);
    void refreshTagTypes();
    void updateSendState();
    void refreshSerialNumbers();
    void send();
    void readMifare(int count, int block, const QString &serial);

    TransponderServices m_services;
    bool m_desktopProgrammer = false;
};
