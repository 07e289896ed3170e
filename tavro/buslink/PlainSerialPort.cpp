/*
 * Opens one serial line by COM number, passes on what arrives and writes what it is given. The
 * number is only stored while the port is closed; opening turns it into a device path through the
 * map, puts the fixed line settings on the port and then opens it. Incoming bytes leave through
 * bytesReceived, and bytes taken for sending are echoed through bytesWritten. Number and open
 * failures are thrown, whereas a failed write just returns false.
 */
#include "PlainSerialPort.h"

#include "ComPortMap.h"
#include "PortError.h"

#include <QSerialPort>

namespace {

const QString kErrorSource = QStringLiteral("cp");

} // namespace

PlainSerialPort::PlainSerialPort(QObject *parent)
    : QObject(parent)
    , m_port(std::make_unique<QSerialPort>())
{
    connect(m_port.get(), &QSerialPort::readyRead, this, [this] {
        const QByteArray bytes = m_port->readAll();
        if (!bytes.isEmpty())
            emit bytesReceived(bytes);
    });
}

PlainSerialPort::~PlainSerialPort()
{
    if (m_port->isOpen())
        m_port->close();
}

void PlainSerialPort::setCommPort(int number)
{
    if (m_port->isOpen())
        throw PortError(PortError::PortAlreadyOpen, kErrorSource,
                        QStringLiteral("Port already open"));
    if (number < 1 || number > kMaxComNumber)
        throw PortError(PortError::InvalidPortNumber, kErrorSource,
                        QStringLiteral("Invalid port number"));
    m_commPort = number;
}

bool PlainSerialPort::PortOpen() const
{
    return m_port->isOpen();
}

void PlainSerialPort::setPortOpen(bool open)
{
    if (!open) {
        if (m_port->isOpen())
            m_port->close();
        // Runs even when the port was already closed, so closing twice throws nothing and leaves
        // no old error behind.
        m_port->clearError();
        return;
    }
    if (m_port->isOpen())
        throw PortError(PortError::PortAlreadyOpen, kErrorSource,
                        QStringLiteral("Port already open"));
    const QString path = portMap().devicePath(m_commPort);
    if (path.isEmpty())
        throw PortError(PortError::InvalidPortNumber, kErrorSource,
                        QStringLiteral("Invalid port number"));
    m_port->setPortName(path);
    m_port->setBaudRate(kBaudRate);
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setStopBits(QSerialPort::OneStop);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port->open(QIODevice::ReadWrite)) {
        // Read before clearError, which resets it to NoError and would turn every failure into
        // 8002.
        const QSerialPort::SerialPortError error = m_port->error();
        m_port->clearError();
        if (error == QSerialPort::PermissionError || error == QSerialPort::OpenError)
            throw PortError(PortError::PortAlreadyOpen, kErrorSource,
                            QStringLiteral("Port already open"));
        throw PortError(PortError::InvalidPortNumber, kErrorSource,
                        QStringLiteral("Invalid port number"));
    }
    // A freshly opened port starts with empty buffers: nothing the line held
    // for the bus control before a mode switch is read as an ASCII answer.
    m_port->clear(QSerialPort::AllDirections);
}

bool PlainSerialPort::write(const QByteArray &bytes)
{
    if (!m_port->isOpen())
        return false;
    // QSerialPort buffers the bytes, so bytesWritten below means they were queued, not that they
    // have left the line.
    if (m_port->write(bytes) != bytes.size())
        return false;
    emit bytesWritten(bytes);
    return true;
}

ComPortMap &PlainSerialPort::portMap()
{
    // A map given by setPortMap is not owned and must outlive its use here; it wins even after an
    // own map was made.
    if (m_portMap)
        return *m_portMap;
    if (!m_ownMap)
        m_ownMap = std::make_unique<ComPortMap>();
    return *m_ownMap;
}
