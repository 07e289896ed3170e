#pragma once

#include <QDialog>
#include <QLineEdit>

#include <functional>

class ComPortList;
class QCheckBox;
class QComboBox;
class QPushButton;

// The bus address field: keeps its text to at most two upper-case
// hexadecimal digits while the operator types or pastes.
class CHexAddressEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit CHexAddressEdit(QWidget *parent = nullptr);

private:
    void onTextChanged();
    bool m_filtering = false;
};

// "Communication setup": port, baud rate and bus address of the
// connection. The caller fills the members, runs DoModal and on OK takes
// them back.
class CCommSetupDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int PortId = 1000;
    static constexpr int BaudId = 1001;
    static constexpr int AddressId = 1002;
    static constexpr int ReaderFamilyId = 1025;

    // The application's message box (text, msgbox:: type) -> the answer.
    using MessageBox = std::function<int(const QString &text, int type)>;

    // ports: the COM port list the port box offers (may be null); box: how
    // the dialog's own box is shown.
    CCommSetupDlg(ComPortList *ports, MessageBox box, QWidget *parent = nullptr);

    int DoModal();
    // OK: takes the fields when they are complete; otherwise the dialog
    // stays open. A network address is checked by its form only: the port
    // looks the name up when it opens, on the worker.
    void accept() override;

    QComboBox *portBox() const { return m_port; }
    QComboBox *baudBox() const { return m_baud; }
    QLineEdit *addressEdit() const { return m_address; }
    QPushButton *okButton() const { return m_ok; }

    bool m_bExtendedBaud = false;
    QString m_strPort = QStringLiteral("COM1");
    quint32 m_nBaudRate = 9600;
    quint8 m_nBusAddress = 0;
    bool m_bReaderFamily = false;
    bool m_bShowReaderFamily = false;

private:
    void OnInitDialog();
    void onPortTextChanged(const QString &text);

    ComPortList *m_ports;
    MessageBox m_messageBox;
    QCheckBox *m_readerFamily;
    QLineEdit *m_address;
    QComboBox *m_port;
    QComboBox *m_baud;
    QPushButton *m_ok;
};

// "Change the baud rate used in the device": one button per rate; the
// dialog ends with the pressed button's id (1009-1016), or Rejected.
class CBaudDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int FirstRateId = 1009;
    static constexpr int LastRateId = 1016;
    static constexpr int FirstExtendedId = 1014;

    explicit CBaudDlg(QWidget *parent = nullptr);
    int DoModal();
    QPushButton *rateButton(int id) const;

    bool m_bExtendedBaud = false;
};

// "Assign a new bus address to the device": OK only with a valid address.
class CAddressDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CAddressDlg(QWidget *parent = nullptr);
    int DoModal();
    void accept() override;

    CHexAddressEdit *addressEdit() const { return m_edit; }
    QPushButton *okButton() const { return m_ok; }

    QString m_strText;

private:
    CHexAddressEdit *m_edit;
    QPushButton *m_ok;
};
