#pragma once

#include "TransponderServices.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

// "READ command": reads blocks of an HF/LF transponder through a reader in
// bus mode; Mifare cards go through the desktop programmer's conversation.
class frmRead : public QDialog
{
    Q_OBJECT
public:
    frmRead(const TransponderServices &services, QWidget *parent = nullptr);

    QComboBox *cbBlockRead;
    QComboBox *cbNumBlocks;
    QComboBox *cbTagType;
    QComboBox *cbSerialNumber;
    QGroupBox *fraMifareKeys;
    QRadioButton *optionButtonKey1;
    QCheckBox *chkOnTop;
    QPushButton *cmdOk;

private:
    void updateSendState();
    void refreshSerialNumbers();
    void send();
    void readMifare(int count, int block, const QString &serial);

    TransponderServices m_services;
};
