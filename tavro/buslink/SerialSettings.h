#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

class QSerialPort;

// The settings text of a serial port: baud rate, parity, data bits and stop
// bits joined by commas, as in "9600,n,8,1".
//
// A text is checked as the serial control of the original design checked it:
// exactly four fields; a baud rate from that control's list unless any rate
// is allowed (see W32Comms); parity n, e, o, m or s in either case; 4 to 8
// data bits; 1, 1.5 or 2 stop bits. A bad text raises PortError 380
// "Invalid property value" and changes nothing.
struct SerialSettings
{
    qint32 baud = 9600;
    QChar parity = QLatin1Char('n');
    int dataBits = 8;
    QString stopBits = QStringLiteral("1");

    // The rates the serial control accepts by itself.
    static const QList<qint32> &standardRates();

    static SerialSettings parse(const QString &text, bool anyRate = false);

    // "9600,n,8,1", parity in lower case.
    QString text() const;

    // Puts the settings on the port (open or not). A setting the port cannot
    // take raises PortError 380; what was put before it stays.
    void applyTo(QSerialPort &port) const;

    // The split that is used while rates go through the port handle: the
    // number before the first comma, rounded to a whole number, and the rest
    // of the text from that comma on. A text without a comma stands for 9600
    // and ",n,8,1". A rate that is no number raises PortError 13 "Type
    // mismatch", one outside 32 bits PortError 6 "Overflow".
    static void splitBaud(const QString &text, qint32 &baud, QString &rest);
    // The inverse: the rate in decimal followed by the rest.
    static QString joinBaud(qint32 baud, const QString &rest);
};
