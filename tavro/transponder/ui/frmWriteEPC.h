#pragma once

#include "EpcWindowBase.h"

// "Write Ucode EPC 1.19": encodes the company prefix, item reference and
// serial number as an SGTIN-96 EPC and writes it into the UCODE EPC 1.19
// transponder that the serial-number box names. Reopened, it shows the
// values last sent.
class frmWriteEPC : public EpcWindowBase
{
    Q_OBJECT
public:
    explicit frmWriteEPC(const TransponderServices &services, QWidget *parent = nullptr);

    // The steps of the last send that got their reply (0-4).
    int lastStepsDone() const { return m_stepsDone; }

private:
    void normalize(QLineEdit *edit, int maximum);
    void writeEpc();

    int m_stepsDone = 0;
    bool m_normalizing = false;
};
