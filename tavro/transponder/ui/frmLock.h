#pragma once

#include "TransponderServices.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class QRadioButton;

// "LOCK Command": asks the reader for the security status of a block, or
// locks the block for good after the operator confirmed. Sends one request
// and closes; the reply dispatcher shows the outcome.
class frmLock : public QDialog
{
    Q_OBJECT
public:
    explicit frmLock(const TransponderServices &services, QWidget *parent = nullptr);

    QRadioButton *optLockMode0;
    QRadioButton *optLockMode1;
    QComboBox *cbBlockNumber;
    QComboBox *cbTagType;
    QComboBox *cbSerialNumber;
    QPushButton *cmdOk;
    QPushButton *cmdCancel;

private:
    void send();

    TransponderServices m_services;
    transponder::TagOpSettings m_record;
};
