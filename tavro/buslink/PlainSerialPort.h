#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class ComPortMap;
class QSerialPort;

// The main window's plain serial port for ASCII mode (`cp`): a fixed line of
// 9600 baud, 8 data bits, no parity and 1 stop bit; only the COM number is
// ever set. It is opened through the program's COM port map, like the bus
// control's port. Failures are raised as PortError (the serial control's
// numbers and texts), so the caller reports them like the bus control's.
class PlainSerialPort : public QObject
{
    Q_OBJECT

public:
    static constexpr int kBaudRate = 9600;
    // The highest COM number the control takes.
    static constexpr int kMaxComNumber = 255;

    explicit PlainSerialPort(QObject *parent = nullptr);
    ~PlainSerialPort() override;

    // Without a map the port uses one of its own.
    void setPortMap(ComPortMap *map) { m_portMap = map; }

    int CommPort() const { return m_commPort; }
    // A number outside 1..kMaxComNumber, or any number while the port is open,
    // is refused (PortError).
    void setCommPort(int number);

    // The settings text of the line, as the port label's tooltip shows it.
    static QString settings() { return QStringLiteral("9600,n,8,1"); }

    bool PortOpen() const;
    bool isOpen() const { return PortOpen(); }
    // Opens the port of CommPort (PortError when it cannot) or closes it.
    void setPortOpen(bool open);

    // Writes the bytes; false when the port is closed or refuses them.
    bool write(const QByteArray &bytes);

signals:
    // Bytes that arrived, as the port delivered them.
    void bytesReceived(const QByteArray &bytes);
    // Bytes the port took to write.
    void bytesWritten(const QByteArray &bytes);

private:
    ComPortMap &portMap();

    std::unique_ptr<QSerialPort> m_port;
    std::unique_ptr<ComPortMap> m_ownMap;
    ComPortMap *m_portMap = nullptr;
    int m_commPort = 1;
};
