#pragma once

#include "ConnectionType.h"
#include "TcpLoginChoice.h"

#include <QDialog>

class CIniFile;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TextBoxFilter;
class modTcpSettings;

// "TCP connect": the remote host and port to connect to, each with the ten
// entries used last. A thin window over TcpLoginChoice; the main window
// shows it modally and reads `bOk`.
class frmTcpLogin : public QDialog
{
    Q_OBJECT

public:
    frmTcpLogin(CIniFile &ini, modTcpSettings &settings, QWidget *parent = nullptr);

    // True when the dialog was closed with "Connect"; the settings and
    // `connectionType` then hold the choice.
    bool bOk = false;
    ConnectionType connectionType = ConnectionTcp;

    // The hidden local address box the main window fills.
    QLineEdit *txtLocalIP() const { return m_txtLocalIP; }
    TcpLoginChoice &choice() { return m_choice; }
    // The port box's digit filter (tests count its beeps).
    TextBoxFilter *portFilter() const { return m_portFilter; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void textsChanged();
    void protocolChanged();
    void connectClicked();

    CIniFile &m_ini;
    modTcpSettings &m_settings;
    TcpLoginChoice m_choice;
    QComboBox *m_cbRemoteHost = nullptr;
    QComboBox *m_cbRemotePort = nullptr;
    QLabel *m_lblInfoIpAdresse = nullptr;
    QLabel *m_lblInfoPortAdresse = nullptr;
    QRadioButton *m_optTcp = nullptr;
    QRadioButton *m_optUdp = nullptr;
    QLabel *m_lblLocalIP = nullptr;
    QLineEdit *m_txtLocalIP = nullptr;
    QPushButton *m_cmdOK = nullptr;
    QPushButton *m_cmdCancel = nullptr;
    TextBoxFilter *m_portFilter = nullptr;
};
