#pragma once

#include "ProgDataModel.h"

#include <QDialog>

#include <functional>
#include <vector>

class CZub;
class QLineEdit;

// The byte editor: N hex boxes and N character boxes in rows of 8 over a
// ProgDataModel. OK hands the bytes to `store`; Cancel drops them.
class frmProgData : public QDialog
{
    Q_OBJECT
public:
    // The 72 prog-data bytes of the HF/LF register.
    explicit frmProgData(ConfigurationRegister &reg, QWidget *owner = nullptr);
    frmProgData(const QByteArray &bytes, std::function<void(const QByteArray &)> store,
                QWidget *owner = nullptr);

    std::vector<QLineEdit *> Text1;
    std::vector<QLineEdit *> TextA;

    const ProgDataModel &model() const { return m_model; }
    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshBox(int i);

    ProgDataModel m_model;
    std::function<void(const QByteArray &)> m_store;
};

// The write-data editor of the UHF reader configuration: `numBytes` boxes of
// each kind (12 in the short layout, 32 in the others), OK writes
// SchreibDaten(1..numBytes).
class frmWriteData : public frmProgData
{
    Q_OBJECT
public:
    frmWriteData(CZub &zub, QWidget *owner = nullptr);
    qint16 numBytes() const { return qint16(Text1.size()); }
};
