#pragma once

#include "ReaderOptions.h"

#include <QDialog>

class CIniFile;
class QCheckBox;

// The reader options: whether the reader's ASCII replies carry a status byte
// and a record id. Ok stores them; Cancel leaves record and file alone.
class frmReaderOptions : public QDialog
{
    Q_OBJECT
public:
    frmReaderOptions(ReaderOptions &options, CIniFile &ini, QWidget *owner = nullptr);

    QCheckBox *chkStatusByte = nullptr;
    QCheckBox *chkRecordId = nullptr;

    void accept() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    ReaderOptions &m_options;
    CIniFile &m_ini;
    ReaderOptions m_working;
};
