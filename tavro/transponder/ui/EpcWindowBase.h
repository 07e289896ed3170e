#pragma once

#include "TransponderServices.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class uc3DLinie;

// What the EPC read and write windows share: the info header, the three
// SGTIN-96 fields, the serial-number box of the transponder to address (a
// click on its frame refreshes the list), the pin that keeps the window open
// after "Send Command", and the placement under the window's own key (the
// pin's state always, the position while pinned).
class EpcWindowBase : public QDialog
{
    Q_OBJECT
public:
    // Frame1(0..2), Frame1(4) and Frame1(6) by their indexes.
    QGroupBox *frame(int index) const;

    QLabel *lblInfo;
    QLineEdit *txtCompanyPrefix;
    QLineEdit *txtItemReference;
    QLineEdit *txtSerialNumber;
    QComboBox *cbSerialNumber;
    QCheckBox *chkOnTop;
    QPushButton *cmdOk;
    QPushButton *cmdCancel;

protected:
    EpcWindowBase(const TransponderServices &services, const QString &objectName,
                  const QString &title, const QString &info, const QString &placementKey,
                  QWidget *parent);

    // The grid's row for the controls a window adds below the fields.
    QGridLayout *grid() const { return m_grid; }
    // mox.copyListToCombo with the main window's serial numbers.
    void refreshSerialNumbers();
    // The window's own settings under its key.
    qint32 setting(const QString &name, qint32 defaultValue) const;
    void saveSetting(const QString &name, qint32 value);
    // Runs `send`, then closes the window unless it is pinned.
    void sendThenClose(const std::function<void()> &send);

    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

    TransponderServices m_services;

private:
    QString m_placementKey;
    QGridLayout *m_grid;
    QGroupBox *m_frames[7] = {};
    bool m_placed = false;
};
