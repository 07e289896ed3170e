#pragma once

#include <QDialog>

class ConfigReaderChange;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// "edit device settings": a new address and baud rate for one detected
// device. A thin window over ConfigReaderChange, which holds the members the
// bus window sets before and reads after the modal show.
class frmConfigReader : public QDialog
{
    Q_OBJECT

public:
    frmConfigReader(ConfigReaderChange &change, QWidget *parent = nullptr);

    QComboBox *cbAddress() const { return m_cbAddress; }
    QComboBox *cbBaudrate() const { return m_cbBaudrate; }
    QLabel *infoLabel() const { return m_label1; }
    QPushButton *okButton() const { return m_ok; }

private:
    void okClicked();

    ConfigReaderChange &m_change;
    QLabel *m_label1 = nullptr;
    QComboBox *m_cbBaudrate = nullptr;
    QComboBox *m_cbAddress = nullptr;
    QCheckBox *m_chkSetAsCurrent = nullptr;
    QPushButton *m_ok = nullptr;
};
