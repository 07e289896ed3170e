#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class modSarn;
class modUSB;

// What the USB connect dialog shows and decides, without the window: the
// attached radios, one line each ("<serial> : <name>", item data = the
// radio's index), the selected line, and the automatic choice of the radio
// used last (by serial number) or of the only radio attached.
//
// The dialog (frmUsbConnect) shows this state and forwards the operator's
// clicks; `closed` tells it to close.
class UsbConnectChoice
{
public:
    UsbConnectChoice(modSarn &sarn, modUSB &usb, std::function<bool()> connectionOpen);

    // Steps before the window would show: counts the radios, fills the lists
    // and makes the automatic choice. True when the choice is made (the
    // window need not show: `bOk` is true and usbDeviceID/usbSerialNumber
    // are set).
    bool start(bool autoConnect);

    // "click to search for devices".
    void search();
    // A line was clicked (-1: none selected).
    void select(int row);
    // "Connect": takes the selected line.
    void connect();
    // "Cancel" or the window's close box.
    void cancel();

    bool bOk = false;
    qint16 devicesFound = 0;
    bool closed = false;

    // lbRadios: the lines and their item data; ListBoxSerialNumbers runs
    // parallel to it.
    const QStringList &radioLines() const { return m_lines; }
    const QList<qint32> &radioItemData() const { return m_itemData; }
    const QStringList &serialNumbers() const { return m_serialNumbers; }
    int selectedRow() const { return m_selectedRow; }

    QString frameCaption() const;
    QString instruction() const;
    bool connectEnabled() const { return m_selectedRow >= 0; }

private:
    void showRadios();

    modSarn &m_sarn;
    modUSB &m_usb;
    std::function<bool()> m_connectionOpen;
    QStringList m_lines;
    QList<qint32> m_itemData;
    QStringList m_serialNumbers;
    int m_selectedRow = -1;
};
