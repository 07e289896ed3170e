#include "SerialLink.h"

#include "KelvoComm.h"
#include "KelvoTransportHost.h"
#include "PortError.h"
#include "W32Comms.h"

#include "ComPortMap.h"
#include "ProgramTitle.h"
#include "WaitUntil.h"
#include "modDebugOutput.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QSerialPort>

#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>

namespace {

const QString kSource = QStringLiteral("MSComm1");

// The cursor goes back to the default pointer after a failure, whatever the
// waiting code had set.
void defaultCursor()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

PortError lostError()
{
    return PortError(PortError::ErrorReadingDevice, kSource,
                     QStringLiteral("Error reading comm device"));
}

} // namespace

SerialLink::SerialLink(KelvoComm &control, QObject *parent)
    : KelvoLink(parent)
    , m_kc(control)
    , m_port(std::make_unique<QSerialPort>())
{
    m_port->setObjectName(kSource);
    m_lineSettings.applyTo(*m_port);
    // Input is taken in an event of its own, never inside the port's signal:
    // a handler that waits there would hear nothing more, as the port does
    // not signal again before its signal returns.
    connect(m_port.get(), &QSerialPort::readyRead, this, &SerialLink::postRead);
    connect(m_port.get(), &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError error) { onPortError(error); });
}

SerialLink::~SerialLink()
{
    // Closing here, before the signals go, keeps a closing port from reaching
    // a half-destroyed link.
    m_port->disconnect(this);
    if (m_port->isOpen())
        m_port->close();
}

ComPortMap &SerialLink::portMap()
{
    if (m_portMap)
        return *m_portMap;
    if (!m_ownMap)
        m_ownMap = std::make_unique<ComPortMap>();
    return *m_ownMap;
}

bool SerialLink::open()
{
    setPortOpen(true);
    return PortOpen();
}

bool SerialLink::PortOpen() const
{
    return m_port->isOpen();
}

void SerialLink::setPortOpen(bool open)
{
    try {
        if (clearComOnOpen)
            setBNoDataLostWarning(true);
        if (open)
            openPort();
        else
            closePort();
        const bool isOpen = PortOpen();
        if (clearComOnOpen && isOpen) {
            m_port->clear(QSerialPort::Input);
            m_port->readAll();
            // Lets the line settle; a "Data Lost" report that arrives meanwhile
            // is still suppressed.
            waitFor(kSettleMs, m_kc.services().cancelRequested, m_kc.services().clock);
        }
        if (highBaudrates && PortOpen())
            W32Comms::setBaudRate(*m_port, settingsBaud());
        emit connectionTypeChanged(PortOpen() ? ConnectionSerial : ConnectionLoopback);
        setBNoDataLostWarning(false);
    } catch (const PortError &e) {
        defaultCursor();
        setBNoDataLostWarning(false);
        m_kc.showBox(e.errorPart() + QLatin1Char(')'),
                     m_kc.angezeigterName() + QStringLiteral(" (COM") +
                         QString::number(m_kc.CommPort()) + QLatin1Char(')'),
                     MsgBox::Exclamation);
    }
}

void SerialLink::openPort()
{
    if (m_port->isOpen())
        throw PortError(PortError::PortAlreadyOpen, kSource, QStringLiteral("Port already open"));
    const QString path = portMap().devicePath(m_kc.CommPort());
    if (path.isEmpty())
        throw PortError(PortError::InvalidPortNumber, kSource,
                        QStringLiteral("Invalid port number"));
    m_port->setPortName(path);
    // The control's settings text may have been set without this link (its
    // stored properties); a text the port cannot take leaves what it has.
    // While rates go through the handle, only the rate of the text counts
    // (set once the port is open); its parity and bits are only kept.
    if (highBaudrates) {
        m_lineSettings.applyTo(*m_port);
    } else {
        try {
            const SerialSettings stored = SerialSettings::parse(m_kc.storedSettings());
            stored.applyTo(*m_port);
            m_lineSettings = stored;
        } catch (const PortError &) {
            m_lineSettings.applyTo(*m_port);
        }
    }
    if (!m_port->open(QIODevice::ReadWrite))
        throw openError();
    m_lossPending = false;
    m_countersUnsupported = false;
    m_countersTaken = false;
    checkLineCounters();
    applyPins();
}

PortError SerialLink::openError() const
{
    switch (m_port->error()) {
    case QSerialPort::DeviceNotFoundError:
        return PortError(PortError::InvalidPortNumber, kSource,
                         QStringLiteral("Invalid port number"));
    case QSerialPort::PermissionError: {
        // The same error stands for "in use" and "not allowed"; a device we
        // may read and write is in use by someone else.
        const QFileInfo info(m_port->portName().startsWith(QLatin1Char('/'))
                                 ? m_port->portName()
                                 : QStringLiteral("/dev/") + m_port->portName());
        if (info.isReadable() && info.isWritable())
            return PortError(PortError::PortAlreadyOpen, kSource,
                             QStringLiteral("Port already open"));
        return PortError(70, kSource, QStringLiteral("Permission denied"));
    }
    case QSerialPort::OpenError:
        return PortError(PortError::PortAlreadyOpen, kSource, QStringLiteral("Port already open"));
    default:
        return PortError(PortError::InvalidPortNumber, kSource,
                         QStringLiteral("Invalid port number"));
    }
}

void SerialLink::closePort()
{
    m_flushing = false;
    if (m_port->isOpen())
        m_port->close();
    m_port->clearError();
}

void SerialLink::applyPins()
{
    if (!m_port->isOpen())
        return;
    // Pseudo-terminals and some adapters have no modem lines; their refusal
    // is no failure of the port.
    m_pinCall = true;
    m_port->setDataTerminalReady(m_kc.DTREnable());
    m_port->setRequestToSend(m_kc.RTSEnable());
    m_pinCall = false;
    m_port->clearError();
}

void SerialLink::setDTREnable(bool on)
{
    // The control keeps the stored property and puts it on the port.
    m_kc.setDTREnable(on);
}

void SerialLink::setRTSEnable(bool on)
{
    m_kc.setRTSEnable(on);
}

QString SerialLink::settings()
{
    if (!highBaudrates)
        return m_kc.storedSettings();
    if (PortOpen()) {
        try {
            setSettingsBaud(W32Comms::getBaudRate(*m_port));
        } catch (const PortError &e) {
            m_kc.showBox(e.errorPart() + QStringLiteral(") in settings(KelvoComm)"), programTitle(),
                         0);
            return QString();
        }
    }
    return SerialSettings::joinBaud(settingsBaud(), settingsRest());
}

void SerialLink::setSettings(const QString &text)
{
    setFehler(false);
    try {
        if (highBaudrates) {
            qint32 baud = 0;
            QString rest;
            SerialSettings::splitBaud(text, baud, rest);
            setSettingsBaud(baud);
            setSettingsRest(rest);
            if (PortOpen())
                W32Comms::setBaudRate(*m_port, baud);
            m_kc.keepSettings(text, false);
        } else {
            const SerialSettings parsed = SerialSettings::parse(text);
            parsed.applyTo(*m_port);
            m_lineSettings = parsed;
            m_kc.keepSettings(text, true);
        }
    } catch (const PortError &e) {
        m_kc.showBox(e.errorPart() + QStringLiteral(") dc.settings : ") + text,
                     m_kc.angezeigterName(), MsgBox::Exclamation);
        setFehler(true);
    }
}

qint32 SerialLink::baudRate()
{
    const QString text = settings();
    try {
        qint32 baud = 0;
        QString rest;
        SerialSettings::splitBaud(text, baud, rest);
        setSettingsBaud(baud);
        setSettingsRest(rest);
    } catch (const PortError &) {
        // The port's own text always splits; a stored text that does not
        // leaves the split as it was.
    }
    return settingsBaud();
}

void SerialLink::txBytesCom(const QByteArray &bytes)
{
    if (!PortOpen()) {
        m_kc.loopbackLink().writeBytes(bytes);
        return;
    }
    if (writeTimed(bytes))
        emit bytesSent(bytes);
}

void SerialLink::txByteCom(quint8 b)
{
    if (!PortOpen()) {
        m_kc.loopbackLink().writeByte(b);
        return;
    }
    if (writeTimed(QByteArray(1, static_cast<char>(b))))
        emit byteSent(b);
}

bool SerialLink::writeTimed(const QByteArray &bytes)
{
    // A pulled adapter is found before anything is written to it.
    if (serialPortLost()) {
        requestClose();
        return false;
    }
    // Writes nest: a handler that runs while a write waits may send a frame
    // of its own. The output queue is never discarded before a write: it may
    // still hold the tail of the previous frame (a 100-byte frame takes
    // about 100 ms at 9600 Bd), or the frame of the write this one runs
    // inside.
    // The write is timed on the program's clock where it has one, so that
    // its time-out and the waits inside the write count the same time.
    const WaitClock *clock = m_kc.services().clock;
    const qint64 clockStart = clock ? clock->nowMs() : 0;
    ++m_writeDepth;
    m_stopwatch.Start();
    const bool written = writeToPort(bytes);
    m_stopwatch.Halt();
    --m_writeDepth;
    if (!PortOpen())
        return false; // closed by a handler that ran during the write
    const double writeMs = clock ? double(clock->nowMs() - clockStart) : m_stopwatch.RunTime();
    if (!written || writeMs > comTimeout) {
        // What the driver still holds of a timed-out write is dropped, so the
        // next open does not start with it; a nested write leaves it to the
        // outer one, whose frame it is.
        if (m_writeDepth == 0)
            m_port->clear(QSerialPort::Output);
        communicationFailure();
        return false;
    }
    return true;
}

void SerialLink::communicationFailure()
{
    defaultCursor();
    requestClose();
    m_kc.showBox(QStringLiteral("Tavro was unable to send characters to the selected comport."),
                 QStringLiteral("communication failure - COM") + QString::number(m_kc.CommPort()),
                 MsgBox::Critical);
}

bool SerialLink::writeToPort(const QByteArray &bytes)
{
    // A write nested in another one finds the port still busy with the outer
    // frame: its bytes queue behind it. Pushing them at a driver that takes
    // nothing more would fail with "try again" and stop the port's writing.
    const bool idle = m_port->bytesToWrite() == 0;
    if (m_port->write(bytes) != bytes.size())
        return false;
    // Hands the driver what it takes now; what it cannot take yet (lost
    // handshake, full buffer) is waited for, up to the time-out.
    if (idle)
        m_port->flush();
    if (m_port->bytesToWrite() > 0) {
        waitUntil([this] { return !m_port->isOpen() || m_port->bytesToWrite() == 0; },
                  comTimeout + kWriteGraceMs, m_kc.services().cancelRequested,
                  m_kc.services().clock);
    }
    return m_port->isOpen() && m_port->bytesToWrite() == 0;
}

bool SerialLink::deviceGone()
{
    const int fd = static_cast<int>(m_port->handle());
    int waiting = 0;
    if (::ioctl(fd, FIONREAD, &waiting) != 0)
        return true;
    // A hung-up line (adapter pulled, far end of a pseudo-terminal closed)
    // may still count its input; it reports the hang-up instead.
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

bool SerialLink::serialPortLost()
{
    if (!deviceGone())
        return false;
    m_kc.showBox(lostError().errorPart() + QLatin1Char(')'), programTitle(), 0);
    return true;
}

void SerialLink::requestClose()
{
    // The host's toggle would open a port that something else has closed
    // meanwhile (a box of the failure lets events run).
    if (!PortOpen())
        return;
    if (m_host) {
        m_host->toggleComPort();
        return;
    }
    setPortOpen(false);
}

void SerialLink::postRead()
{
    if (m_readPosted || inputHeld() || !m_port->isOpen() || m_port->bytesAvailable() <= 0)
        return;
    m_readPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_readPosted = false;
            if (m_port->isOpen() && !inputHeld())
                onReadyRead();
        },
        Qt::QueuedConnection);
}

void SerialLink::onReadyRead()
{
    if (m_flushing) {
        m_port->readAll();
        return;
    }
    checkLineCounters();
    if (m_port->bytesAvailable() > 0)
        onComm(EvReceive);
}

void SerialLink::onComm(int event)
{
    try {
        switch (event) {
        case EvReceive: {
            const QByteArray data = m_port->read(ReceiveSliceBytes);
            if (!data.isEmpty())
                emit bytesReceived(data);
            // More waiting: the next slice in an event of its own.
            postRead();
            break;
        }
        case EvOverrun:
            m_kc.trace(seriallineerrors::name(event));
            if (!bNoDataLostWarning())
                emit lineError(event);
            break;
        case EvRxOver:
            emit lineError(event);
            m_kc.trace(seriallineerrors::name(event));
            flushInput();
            break;
        case EvBreak:
        case EvFrame:
        case EvRxParity:
        case EvTxFull:
        case EvDcb:
            m_kc.trace(seriallineerrors::name(event));
            emit lineError(event);
            break;
        default:
            break;
        }
    } catch (const PortError &e) {
        m_kc.showBox(e.errorPart() + QStringLiteral(") in MSComm1_OnComm(KelvoComm)"),
                     programTitle(), 0);
    }
}

void SerialLink::flushInput()
{
    m_flushing = true;
    if (m_host)
        m_host->clearPortLabel();
    if (m_port->isOpen()) {
        m_port->clear(QSerialPort::Input);
        m_port->readAll();
    }
    // Input that arrives meanwhile is dropped by the receive handler.
    waitFor(flushMs, m_kc.services().cancelRequested, m_kc.services().clock);
    if (m_port->isOpen()) {
        m_port->clear(QSerialPort::Input);
        m_port->readAll();
    }
    m_flushing = false;
    if (m_host)
        m_host->showPort();
}

void SerialLink::checkLineCounters()
{
    if (m_countersUnsupported || !m_port->isOpen())
        return;
    serial_icounter_struct now{};
    if (::ioctl(static_cast<int>(m_port->handle()), TIOCGICOUNT, &now) != 0) {
        // Pseudo-terminals and many USB adapters keep no line counters.
        m_countersUnsupported = true;
        return;
    }
    const LineCounters before = m_counters;
    m_counters = {now.brk, now.frame, now.overrun, now.buf_overrun, now.parity};
    if (!m_countersTaken) {
        m_countersTaken = true; // the counts the driver had when the port opened
        return;
    }
    if (m_counters.brk != before.brk)
        onComm(EvBreak);
    if (m_counters.frame != before.frame)
        onComm(EvFrame);
    if (m_counters.overrun != before.overrun)
        onComm(EvOverrun);
    if (m_counters.parity != before.parity)
        onComm(EvRxParity);
    if (m_counters.bufOverrun != before.bufOverrun)
        onComm(EvRxOver);
}

void SerialLink::onPortError(int error)
{
    if (m_pinCall || error == QSerialPort::NoError)
        return;
    if ((error == QSerialPort::ResourceError || error == QSerialPort::ReadError) &&
        m_port->isOpen() && (error == QSerialPort::ResourceError || deviceGone())) {
        // The device has gone (adapter pulled, far end of a pseudo-terminal
        // closed); the port keeps reporting read errors until it is closed.
        // Closing it from inside the port's own signal is not safe, so the
        // loss is handled once the signal has returned.
        if (!m_lossPending) {
            m_lossPending = true;
            QMetaObject::invokeMethod(this, &SerialLink::handleLoss, Qt::QueuedConnection);
        }
        return;
    }
    m_kc.trace(QStringLiteral("serial port: ") + m_port->errorString() + QStringLiteral("\r\n"));
}

void SerialLink::handleLoss()
{
    if (!m_lossPending)
        return;
    if (!m_port->isOpen()) {
        m_lossPending = false;
        return;
    }
    m_kc.trace(QStringLiteral("serial port lost: ") + m_port->portName() + QStringLiteral("\r\n"));
    // Closed first: the dead port would keep reporting while the box is up.
    requestClose();
    // Whoever handled the request may have left the port open; a port whose
    // device has gone is closed in any case.
    if (m_port->isOpen()) {
        m_port->close();
        emit connectionTypeChanged(ConnectionLoopback);
    }
    m_lossPending = false;
    m_kc.showBox(lostError().errorPart() + QLatin1Char(')'), programTitle(), 0);
}
