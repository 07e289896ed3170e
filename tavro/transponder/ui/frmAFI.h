#pragma once

#include "TransponderServices.h"

#include <QDialog>

class QComboBox;
class QPushButton;

// "write Application Family Identifier": writes a new AFI into a
// transponder (command 135; tag type 1 through its block 4, read, written and
// read back), then closes.
class frmAFI : public QDialog
{
    Q_OBJECT
public:
    explicit frmAFI(const TransponderServices &services, QWidget *parent = nullptr);

    QComboBox *cbTagType;
    QComboBox *cbSerialNumber;
    QComboBox *cbAFI;
    QPushButton *cmdOk;
    QPushButton *cmdCancel;

private:
    void fillAfiList();
    void send();

    TransponderServices m_services;
    transponder::TagOpSettings m_record;
};
