#pragma once

#include <QDialog>

class CommandSender;
class QComboBox;
class QLineEdit;
class QPushButton;

// "CMD set address": gives the device named by serial number and device type
// a new bus address, through address 0, whatever its present address. It
// sends and closes; no reply is awaited.
class frmSetAddress : public QDialog
{
    Q_OBJECT

public:
    // Starts with the serial number and type of the last version reply and
    // the configured destination selected.
    frmSetAddress(CommandSender &sender, const QString &lastSerialNumberHex,
                  const QString &lastDeviceTypeHex, int destination, QWidget *parent = nullptr);

    QLineEdit *txtSerialNumber() const { return m_txtSerialNumber; }
    QLineEdit *txtDeviceType() const { return m_txtDeviceType; }
    QComboBox *cbAddress() const { return m_cbAddress; }
    QPushButton *okButton() const { return m_ok; }

private:
    void okClicked();

    CommandSender &m_sender;
    QLineEdit *m_txtSerialNumber = nullptr;
    QLineEdit *m_txtDeviceType = nullptr;
    QComboBox *m_cbAddress = nullptr;
    QPushButton *m_ok = nullptr;
};
