#pragma once

#include "ZubOptionForms.h"

#include <QDialog>

#include <array>

class BoxChain;
class CZub;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

// The EPC class 1 Gen 2 options of the UHF register image: Select and Query
// parameters, extended bit vector, PC bits, selection masks and time slots.
// Loading fills it from the image; OK writes every field back in a fixed
// order; Cancel leaves the image alone.
class frmGen2Settings : public QDialog
{
    Q_OBJECT
public:
    frmGen2Settings(CZub &zub, QWidget *owner);

    QComboBox *cbTarget = nullptr;
    QComboBox *cbAction = nullptr;
    QComboBox *cbMembank = nullptr;
    QCheckBox *chkTruncate = nullptr;
    QComboBox *cbM = nullptr;
    QComboBox *cbSEL = nullptr;
    QComboBox *cbSESSION = nullptr;
    QCheckBox *chkSessionFlag = nullptr;
    QLineEdit *txtEBVhigh = nullptr;
    QLineEdit *txtEBVlow = nullptr;
    QGroupBox *fraPcBits = nullptr;
    QLineEdit *txtPcBits = nullptr;
    QGroupBox *fraTimeslots = nullptr;
    QComboBox *cbTimeslots = nullptr;
    QLineEdit *txtMaskLength = nullptr;
    std::array<QLineEdit *, 32> txtSelectionMask{};
    QGroupBox *fraPrefix = nullptr;
    std::array<QLineEdit *, 16> txtPcBitsSelectionMask{};
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdCancel = nullptr;

    void accept() override;

private:
    void build();
    void load();
    void applyTruncate();
    zuboptions::Gen2Controls controls() const;

    CZub &m_zub;
};
