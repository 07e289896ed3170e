#pragma once

#include "LogOptionsChoice.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

// "Logfile Options": shows LogOptionsChoice and forwards the operator's
// changes to it. "Ok" accepts the dialog; the caller then puts `choice().options`
// in force.
class frmLogOptions : public QDialog
{
    Q_OBJECT

public:
    frmLogOptions(const AutoLogOptions &inForce, const LogClock &clock, QWidget *parent = nullptr);

    const LogOptionsChoice &choice() const { return m_choice; }

    QCheckBox *checkBoxLogStandard() const { return m_logStandard; }
    QCheckBox *checkBoxLogBusRx() const { return m_logBusRx; }
    QCheckBox *checkBoxLogBusTx() const { return m_logBusTx; }
    QCheckBox *checkBoxLogLeadingDummies() const { return m_leadingDummies; }
    QLineEdit *txtRxMarker() const { return m_rxMarker; }
    QLineEdit *txtTxMarker() const { return m_txMarker; }
    QLineEdit *txtDelimiter() const { return m_delimiter; }
    QRadioButton *optionButtonTimeFormat(int index) const { return m_timeFormat[index]; }
    QPlainTextEdit *txtPreview() const { return m_preview; }

private:
    // Shows the choice: ticks, texts, enabled states and the preview.
    void showOptions();

    LogOptionsChoice m_choice;
    QLabel *m_info;
    QCheckBox *m_logStandard;
    QCheckBox *m_logBusRx;
    QCheckBox *m_logBusTx;
    QCheckBox *m_leadingDummies;
    QLabel *m_lblRxMarker;
    QLabel *m_lblTxMarker;
    QLabel *m_lblDelimiter;
    QLineEdit *m_rxMarker;
    QLineEdit *m_txMarker;
    QLineEdit *m_delimiter;
    QRadioButton *m_timeFormat[3];
    QPlainTextEdit *m_preview;
    bool m_showing = false;
};
