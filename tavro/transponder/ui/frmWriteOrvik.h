#pragma once

#include "TransponderServices.h"
#include "WriteTemplates.h"

#include <QDialog>

#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;

// "WRITE command" of a reader in ASCII mode: one "W" command text with the
// data in hexadecimal or as text, cut or filled to the blocks. The dialog
// does not wait: the reader's acknowledgement reaches the status line through
// the ASCII reply dispatcher. Templates of [WriteTemplates] fill it on a
// double click.
class frmWriteOrvik : public QDialog
{
    Q_OBJECT
public:
    static inline const QString RegistrySection = QStringLiteral("TRANSPONDERWRITEWINDOWO");

    explicit frmWriteOrvik(const TransponderServices &services, QWidget *parent = nullptr);
    // Still open when the main window goes: closed as Cancel closes it.
    ~frmWriteOrvik() override;

    // The block-size setting of the UHF readers' write settings.
    qint16 blockSize() const { return m_blockSize; }
    void setBlockSize(qint16 value) { m_blockSize = value; }
    // Shows the block-size and auto-fill frames for the UHF device types.
    void anzeigeFilter();
    // Fills the dialog from template `row` (its position in the list).
    void applyTemplate(int row);

    // Frame1(0) block, Frame1(1) tag type, Frame1(2) count, Frame1(3) data,
    // Frame1(4) serial number.
    std::array<QGroupBox *, 5> Frame1{};
    QComboBox *cbBlockRead;
    QComboBox *cbTagType;
    QComboBox *cbNumBlocks;
    QGroupBox *fraBlocksize;
    QComboBox *cbBlockSize;
    QComboBox *cbSerialNumber;
    QComboBox *cbData;
    QCheckBox *chkASCII;
    QGroupBox *fraAutofill;
    std::array<QRadioButton *, 3> optAutofill{};
    QGroupBox *fraWriteTemplates;
    QListWidget *lbWriteTemplates;
    QPushButton *cmdOk;
    QPushButton *cmdCancel;
    QCheckBox *chkOnTop;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    qint32 deviceType() const;
    bool showAscii() const;
    std::optional<qint16> chosenTagType() const;
    void checkDataLength();
    void fillSerialNumberCombo();
    void onBroadcast(qint16 code);
    void send();

    TransponderServices m_services;
    transponder::TagOpSettings m_record;
    QList<WriteTemplate> m_templates;
    qint16 m_blockSize = 0;
    bool m_loaded = false;
};
