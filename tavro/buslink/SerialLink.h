#pragma once

#include "KelvoLink.h"
#include "SerialLineErrors.h"
#include "SerialSettings.h"
#include "xTimer.h"

#include <QByteArray>
#include <QString>

#include <memory>

class ComPortMap;
class KelvoComm;
class KelvoTransportHost;
class PortError;
class QSerialPort;

// The serial port of a bus control: opening and closing by COM number, the
// settings text, line-error events, the flush after an overflow, and the
// timed writers that notice a blocked or pulled port.
//
// The port's state (fehler, the rate split, bNoDataLostWarning, the
// stopwatch) lives here; the bus control's members of the same names forward
// to it. The stored properties (CommPort, DTR/RTS, the settings text) and the
// display name stay the control's: it saves them with the host's design and
// hands every change to this link. It reports through signals raised
// synchronously from inside the call or port event that found them. Boxes go
// through the control's presenter, so tests record them.
class SerialLink : public KelvoLink
{
    Q_OBJECT

public:
    // Event numbers of the serial control.
    static constexpr int EvReceive = 2;
    static constexpr int EvBreak = seriallineerrors::Break;
    static constexpr int EvFrame = seriallineerrors::Framing;
    static constexpr int EvOverrun = seriallineerrors::DataLost;
    static constexpr int EvRxOver = seriallineerrors::RxOverflow;
    static constexpr int EvRxParity = seriallineerrors::Parity;
    static constexpr int EvTxFull = seriallineerrors::TxFull;
    static constexpr int EvDcb = seriallineerrors::Dcb;

    explicit SerialLink(KelvoComm &control, QObject *parent = nullptr);
    ~SerialLink() override;

    // Settings, loaded by the main window.
    int comTimeout = 500;       // [Kelvo] "ComTimeout": longest write in ms
    bool clearComOnOpen = true; // [Options] "ClearComOnOpen"
    bool highBaudrates = false; // [Options] "highBaudrates"
    // How long flushInput discards input after an overflow, in ms.
    int flushMs = 2000;
    // How long the line settles after an opening that discards input.
    static constexpr int kSettleMs = 25;
    // A write waits this much past comTimeout, so a write that takes just
    // longer is measured as too long rather than cut off.
    static constexpr int kWriteGraceMs = 20;

    void setHost(KelvoTransportHost *host) { m_host = host; }
    // The map that turns COM numbers into device paths; without one the link
    // uses its own.
    void setPortMap(ComPortMap *map) { m_portMap = map; }

    // ---- The link ---------------------------------------------------------

    ConnectionType connectionType() const override { return ConnectionSerial; }
    bool open() override;
    void close() override { setPortOpen(false); }
    bool isOpen() const override { return PortOpen(); }
    void writeByte(quint8 b) override { txByteCom(b); }
    void writeBytes(QByteArrayView bytes) override { txBytesCom(bytes.toByteArray()); }

    bool PortOpen() const;
    // Opens (the control's CommPort) or closes the port; a failure is shown
    // in a box titled with the display name and the COM number.
    void setPortOpen(bool open);

    void setDTREnable(bool on);
    void setRTSEnable(bool on);
    // Puts the control's DTR and RTS on the open port.
    void applyPins();

    // The port's state as the bus control's members read it.
    struct State
    {
        bool fehler = false;             // the last assignment of settings failed
        bool bNoDataLostWarning = false; // "Data Lost" is not raised (while opening)
        // The rate split of the settings text while rates go through the
        // handle.
        qint32 settingsBaud = 9600;
        QString settingsRest = QStringLiteral(",n,8,1");
    };
    const State &state() const { return m_st; }

    bool fehler() const { return m_st.fehler; }
    void setFehler(bool failed) { m_st.fehler = failed; }
    bool bNoDataLostWarning() const { return m_st.bNoDataLostWarning; }
    void setBNoDataLostWarning(bool on) { m_st.bNoDataLostWarning = on; }
    qint32 settingsBaud() const { return m_st.settingsBaud; }
    void setSettingsBaud(qint32 baud) { m_st.settingsBaud = baud; }
    QString settingsRest() const { return m_st.settingsRest; }
    void setSettingsRest(const QString &rest) { m_st.settingsRest = rest; }
    // Times each write.
    xTimer &stopwatch() { return m_stopwatch; }

    // "9600,n,8,1". With highBaudrates the rate goes through the port handle
    // and the rest of the text is only kept. A failed assignment is shown
    // and sets fehler.
    QString settings();
    void setSettings(const QString &text);
    qint32 baudRate();

    // The writers. With the port closed the bytes loop back into the
    // control's receiver. A write that takes longer than comTimeout, or
    // fails, has the port closed (the host's toggle) and shows the
    // communication-failure box; the bytes are lost.
    void txBytesCom(const QByteArray &bytes);
    void txByteCom(quint8 b);

    // The handler of the port's events (receive and line errors). The port
    // delivers them itself; tests may deliver line events through it.
    void onComm(int event);

    // Discards input for flushMs after a receive-buffer overflow, letting
    // other events run meanwhile.
    void flushInput();

    // The serial port itself (for its handle and for tests).
    QSerialPort &port() { return *m_port; }

    // Reports through the link's signals: bytesReceived (event 2, the input
    // that was waiting), lineError (the line events), byteSent / bytesSent,
    // connectionTypeChanged (serial or loopback after every opening or
    // closing, also when the link closed a port whose device had gone).

protected:
    void inputReleased() override { postRead(); }
    // Writes the bytes and waits (letting events run) until the driver has
    // taken them or comTimeout has passed; false when the port refused them.
    // A test double overrides it to make a write slow.
    virtual bool writeToPort(const QByteArray &bytes);
    // Whether the open port's device has gone: its waiting-input count
    // cannot be read or the line has hung up.
    virtual bool deviceGone();

private:
    void openPort();
    void closePort();
    // Posts a receive event for waiting input (one at a time).
    void postRead();
    void onReadyRead();
    void onPortError(int error);
    void checkLineCounters();
    bool serialPortLost();
    void requestClose();
    // Writes with the time-out check; false when nothing counts as sent.
    bool writeTimed(const QByteArray &bytes);
    void communicationFailure();
    void handleLoss();
    ComPortMap &portMap();
    PortError openError() const;

    KelvoComm &m_kc;
    KelvoTransportHost *m_host = nullptr;
    std::unique_ptr<QSerialPort> m_port;
    std::unique_ptr<ComPortMap> m_ownMap;
    ComPortMap *m_portMap = nullptr;

    // What is on the port (the control keeps the text).
    SerialSettings m_lineSettings;
    State m_st;
    xTimer m_stopwatch;

    bool m_flushing = false;
    bool m_readPosted = false; // a receive event for waiting input is posted
    int m_writeDepth = 0;      // writes running (they nest through handlers)
    bool m_pinCall = false;    // errors of pin-signal calls are not reported
    bool m_lossPending = false;
    bool m_countersUnsupported = false;
    bool m_countersTaken = false;
    struct LineCounters
    {
        int brk = 0, frame = 0, overrun = 0, bufOverrun = 0, parity = 0;
    } m_counters;
};
