#pragma once

#include "KelvoSettingsChoice.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

// The bus settings dialog: destination address and baud rate of the bus link.
// A thin window over KelvoSettingsChoice; shown modally by the main window
// and the bus window, which show the destination again afterwards.
class frmKelvoSettings : public QDialog
{
    Q_OBJECT

public:
    frmKelvoSettings(MainConnection &connection, CIniFile &ini, bool highBaudrates,
                     QWidget *parent = nullptr);

    // Shows a help label in full colour (its box has the focus) or greyed.
    void labelActivate(QLabel *label, bool on);

    KelvoSettingsChoice &choice() { return m_choice; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addressEdited(const QString &text);
    void okClicked();

    KelvoSettingsChoice m_choice;
    QLabel *m_lblInfo0 = nullptr;
    QLabel *m_lblInfo1 = nullptr;
    QLabel *m_lblInfo2 = nullptr;
    QComboBox *m_cbBaudRate = nullptr;
    QComboBox *m_cbAddress0 = nullptr;
    QComboBox *m_cbAddress1 = nullptr;
    QPushButton *m_cmdOk = nullptr;
    QPushButton *m_cmdCancel = nullptr;
};
