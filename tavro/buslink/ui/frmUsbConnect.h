#pragma once

#include "UsbConnectChoice.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;
class modSarn;
class modUSB;

// "USB connect": lists the attached USB radios and hands the chosen one's
// index and serial number to the caller (usbDeviceID and usbSerialNumber of
// modUSB). What it shows and decides is UsbConnectChoice; the window holds
// the controls. Made anew for each Dialog call.
class frmUsbConnect : public QDialog
{
    Q_OBJECT

public:
    frmUsbConnect(modSarn &sarn, modUSB &usb, std::function<bool()> connectionOpen,
                  QWidget *parent = nullptr);

    // Chooses without showing anything when it can (the radio of the stored
    // serial number, with autoConnect; the only radio attached, always);
    // otherwise shows itself modally. The caller then reads bOk.
    void Dialog(bool autoConnect);
    bool bOk() const { return m_choice.bOk; }

    QGroupBox *frame() const { return m_frame; }
    QLabel *Label1() const { return m_label; }
    QListWidget *lbRadios() const { return m_lbRadios; }
    QListWidget *ListBoxSerialNumbers() const { return m_serialNumbers; }
    QToolButton *ButtonRefresh() const { return m_refresh; }
    QPushButton *cmdOk() const { return m_cmdOk; }
    QPushButton *cmdCancel() const { return m_cmdCancel; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showRadios();
    void refresh();
    void lineClicked();
    void connectClicked();
    void cancelClicked();

    UsbConnectChoice m_choice;
    QGroupBox *m_frame = nullptr;
    QLabel *m_label = nullptr;
    QListWidget *m_lbRadios = nullptr;
    QListWidget *m_serialNumbers = nullptr;
    QToolButton *m_refresh = nullptr;
    QPushButton *m_cmdOk = nullptr;
    QPushButton *m_cmdCancel = nullptr;
};
