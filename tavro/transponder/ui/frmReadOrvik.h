#pragma once

#include "TransponderServices.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

// "READ command" of a reader in ASCII mode: a simple ("L"), standard ("N")
// or multiple ("M") read as one command text. The dialog does not wait: the
// reply reaches the data window through the ASCII reply dispatcher.
class frmReadOrvik : public QDialog
{
    Q_OBJECT
public:
    static inline const QString RegistrySection = QStringLiteral("TRANSPONDERREADWINDOWO");

    explicit frmReadOrvik(const TransponderServices &services, QWidget *parent = nullptr);
    // Still open when the main window goes: closed as Cancel closes it.
    ~frmReadOrvik() override;

    // Chooses a read command (0 simple, 1 standard, 2 multiple) as its
    // option button does.
    void chooseReadCommand(int readCommand);

    // Frame1(0) block, Frame1(1) tag type, Frame1(2) count, Frame1(3) read
    // command, Frame1(4) serial number.
    std::array<QGroupBox *, 5> Frame1{};
    std::array<QRadioButton *, 3> optReadCommand{};
    QComboBox *cbBlockRead;
    QComboBox *cbNumBlocks;
    QComboBox *cbTagType;
    QComboBox *cbSerialNumber;
    QPushButton *cmdOk;
    QPushButton *cmdCancel;
    QCheckBox *chkOnTop;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    qint32 deviceType() const;
    quint8 registerByte2() const;
    void applyReadCommand();
    void refreshSerialNumbers();
    void onBroadcast(qint16 code);
    void send();

    TransponderServices m_services;
    transponder::TagOpSettings m_record;
    bool m_lfReader = false;
};
