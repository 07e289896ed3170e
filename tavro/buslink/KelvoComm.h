#pragma once

#include "ClientSocket.h"
#include "KelvoDecoder.h"
#include "KelvoFrame.h"
#include "KelvoLoopbackLink.h"
#include "KelvoStoredProperties.h"
#include "MsgBox.h"
#include "SerialLineErrors.h"
#include "SerialLink.h"
#include "ServerBridge.h"
#include "bstring.h"
#include "xTimer.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

class KelvoConnectionState;
class KelvoLink;
class KelvoMessageNumbering;
class KelvoReplyFlags;
class KelvoSendLog;
class KelvoTransports;
class WaitClock;
class modDebugOutput;

// The bus control: owns one link to the Kelvo bus. It frames outgoing
// messages (transmit fields + msgBufferTx -> transmitBuffer -> wire), finds
// frames in the incoming byte stream, checks and decodes them into the receive
// fields and msgBufferRx, and reports through its signals, which are emitted
// synchronously from inside the operation that found them (in loopback,
// CommandReceived for the own frame comes before sendMessageBuffer returns).
//
// Transports plug in through KelvoLink; with none set (or connection type 0)
// the built-in loopback link carries the bytes back into the own receiver.
// What the control needs of the rest of the program comes in through
// Services; every service is optional.
//
// Reception nests: a handler of MessageReceived may wait for a reply, during
// which more bytes arrive and further frames are raised. Each frame is decoded
// into its own KelvoFrame value, and the receive fields (rxCMD, msgBufferRx,
// receiveBuffer, ...) show the frame of the delivery that is running: when a
// nested delivery returns, the outer handler reads its own frame again; when
// the outermost returns, the fields show the newest frame. Input that arrives
// while a frame is being delivered is decoded in stream order, so no frame is
// lost. A reply that completes while the main window's handler is busy
// (KelvoReplyFlags::msgReceivedBusy) is held back for 100 ms (events keep
// running; received bytes wait) before it is raised.
class KelvoComm : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        KelvoReplyFlags *replyFlags = nullptr;      // msgReceivedBusy; none: never busy
        KelvoConnectionState *connection = nullptr; // connectionOpen; none: the link's isOpen
        KelvoSendLog *log = nullptr;                // sent-frame log lines; none: no log
        KelvoMessageNumbering *numbering = nullptr; // tagged decoding and number check
        modDebugOutput *trace = nullptr;
        MsgBox::Presenter presenter; // message boxes; empty: MsgBox::defaultPresenter()
        // Every wait of the control and its transports (the hold of a reply
        // while the window is busy, the serial port's settle, flush and write
        // waits) runs on this clock and ends on this flag; tests step the
        // clock. None: the steady clock, no cancel.
        const WaitClock *clock = nullptr;
        const bool *cancelRequested = nullptr;
        // The time a receive event has run, for its bound (ReceiveEventMs);
        // tests step it. None: the steady clock.
        const WaitClock *receiveClock = nullptr;
    };

    // Error event numbers of the serial control (errorDetected).
    static constexpr int ErrBreak = seriallineerrors::Break;
    static constexpr int ErrFraming = seriallineerrors::Framing;
    static constexpr int ErrDataLost = seriallineerrors::DataLost;
    static constexpr int ErrRxOverflow = seriallineerrors::RxOverflow;
    static constexpr int ErrParity = seriallineerrors::Parity;
    static constexpr int ErrTxFull = seriallineerrors::TxFull;
    static constexpr int ErrDcb = seriallineerrors::Dcb;

    // A new control: the stored properties take their defaults
    // (InitProperties), so it sends command 2 to 0x21 from 0x11.
    explicit KelvoComm(QObject *parent = nullptr);
    ~KelvoComm() override;

    void setServices(const Services &services) { m_services = services; }
    const Services &services() const { return m_services; }

    // A box through the services' presenter (the default one without), and a
    // line of the debug trace when there is one: for the control and its
    // transports.
    int showBox(const QString &text, const QString &title, int style) const;
    void trace(const QString &text) const;

    // ---- Transport seam ------------------------------------------------

    // The transport written to for connection types 1 to 4 (not owned; it
    // must outlive the control or be unset first). nullptr falls back to the
    // built-in loopback.
    void setLink(KelvoLink *link);
    KelvoLink *link() const { return m_link; }
    KelvoLoopbackLink &loopbackLink() { return m_loopback; }

    // The transports that hold this control's port, socket and bridge state
    // (they attach themselves; not owned). The members below that name that
    // state forward to them; without transports those read as a new
    // transport's and changing them does nothing.
    void attachTransports(KelvoTransports *transports);
    KelvoTransports *transports() const;

    // The transport in use (ConnectionType: 0 loopback, nothing open; 1
    // serial port; 2 TCP client; 3 UDP; 4 USB radio). Set by the transports.
    ConnectionType connectionType() const { return m_connectionType; }
    void setConnectionType(int type) { m_connectionType = connectionTypeFrom(type); }
    // Connection type UDP and nothing else.
    void setUDP() { m_connectionType = ConnectionUdp; }

    // [Options] "TxMode": non-zero writes a frame in one operation, 0 writes
    // every byte by itself. 1 by default.
    int txMode() const { return m_txMode; }
    void setTxMode(int mode) { m_txMode = mode; }

    // ---- Members in their declaration order ----------------------------

    // Information box "Kelvo Control".
    void About();
    static QString aboutText();
    // Hexadecimal text read in pairs from its first character, each pair one
    // character of that code ("414" -> "A" and the character of code 4).
    static QString asciiHexToBin(QStringView ahString);

    // The last assignment of settings failed.
    bool fehler() const;
    void setFehler(bool failed);

    // Serial port number, DTR and RTS, settings text ("9600,n,8,1"): stored
    // properties, kept here and saved with the host's design. Assigning marks
    // the stored property as changed and reaches the serial port: DTR and
    // RTS go on the open port, a settings text goes through the serial
    // transport (checked, put on the port or its handle; a bad text is shown
    // and sets fehler). The port number counts at the next opening.
    int CommPort() const { return m_commPort; }
    void setCommPort(int port);
    bool DTREnable() const { return m_dtrEnable; }
    void setDTREnable(bool on);
    bool RTSEnable() const { return m_rtsEnable; }
    void setRTSEnable(bool on);
    // The serial transport's text (with highBaudrates the rate the port
    // reports); without transports the stored text.
    QString settings() const;
    void setSettings(const QString &text);
    // The stored text as it stands, and keeping a text the serial transport
    // has taken (`markChanged` false when it went through the port handle,
    // which does not touch the stored property).
    QString storedSettings() const { return m_settings; }
    void keepSettings(const QString &text, bool markChanged);

    bool RxRouting() const { return shownFrame().fields.RxRouting; }
    bool TxRouting() const { return m_txRouting; }
    void setTxRouting(bool on) { m_txRouting = on; }
    int rxERR() const { return shownFrame().fields.rxERR; }
    int rxERR2() const { return shownFrame().fields.rxERR2; }
    int txDST() const { return m_txDST; }
    void setTxDST(int address);
    int txADR() const { return m_txADR; }
    void setTxADR(int address) { m_txADR = address; }
    int rxDST() const { return shownFrame().fields.rxDST; }
    int txSRC() const { return m_txSRC; }
    void setTxSRC(int address);
    int rxSRC() const { return shownFrame().fields.rxSRC; }
    int rxADR() const { return shownFrame().fields.rxADR; }
    int txCMD() const { return m_txCMD; }
    void setTxCMD(int command);
    int rxCMD() const { return shownFrame().fields.rxCMD; }
    int rxMSG() const { return shownFrame().fields.rxMSG; }

    // receiveBuffer from its sixth byte on, one character per byte (the data,
    // CRC and stop byte of a plain reply).
    QString rxMessageBuffer() const;
    // The whole receiveBuffer, each byte as two hexadecimal digits and a blank.
    QString rxMessageBufferAH() const;
    // Number of bytes in msgBufferRx.
    int rxMessageLen() const { return m_msgBufferRx.Count(); }
    // Byte `index` of msgBufferRx counted from 1; 0 outside.
    quint8 rxByte(int index) const;

    // One byte as the monitor shows it: "<XX>" (CR LF after 0xFE); with
    // klartext, printable bytes as themselves (CR LF after LF).
    static QString monStringB(quint8 b, bool klartext = false);

    // The buffers themselves: callers fill msgBufferTx and read msgBufferRx
    // in place.
    bstring &transmitBuffer() { return m_transmitBuffer; }
    bstring &receiveBuffer() { return m_receiveBuffer; }
    bstring &msgBufferTx() { return m_msgBufferTx; }
    bstring &msgBufferRx() { return m_msgBufferRx; }
    const bstring &msgBufferRx() const { return m_msgBufferRx; }
    // The wire bytes of the last frame written in one operation (TxMode on).
    const bstring &wireBuffer() const { return m_wireBuffer; }

    // Sends transmitBuffer as it stands (its first byte is the start byte):
    // optional dummy bytes, stuffing, CRC, stop byte. Nothing happens for an
    // empty buffer. True unless refused.
    bool sendTransmitBuffer(bool withLeadingDummies = true);
    // Builds FD txDST txSRC [32 txADR] txCMD + msgBufferTx into transmitBuffer
    // and sends it. An address, command or routing address outside 0..255
    // refuses the send: false, nothing written, transmitBuffer unchanged.
    bool sendMessageBuffer(bool withLeadingDummies = true);
    // txCMD := CMD, msgBufferTx := the values that are not -1, then
    // sendMessageBuffer(true). A command or a value outside 0..255 (other
    // than -1) refuses the send before anything changes.
    bool SendMessageP(int CMD, const QList<int> &byteArray);

    // The client socket's last error event (number and text) as the TCP
    // transport records it, joined by one blank.
    QString winsockErrorDescription() const;
    int lastWinsockError() const;
    QString lastWinsockErrorText() const;
    void setLastWinsockError(int number, const QString &text);

    QString remoteHost() const;
    void setRemoteHost(const QString &host);
    int remotePort() const;
    void setRemotePort(int port);

    // Port of the TCP server bridge (only kept until the server starts).
    int LocalPort() const;
    void setLocalPort(int port);
    // Switches the TCP server bridge on or off.
    bool ServerMode() const;
    void setServerMode(bool on);

    // The text of a serial error event number followed by " (number)".
    static QString errorText(int errnum);

    void TimerMsgCountStop();
    // Restarts TimerMsgCount with a full interval; it fires until stopped.
    // An interval of 0 or less leaves it stopped.
    void TimerMsgCountStart(int ms = 100);
    // Stops TimerUSB; closes the USB radio when it is the transport in use;
    // connection type 0.
    void TimerUsbStop();
    // Restarts TimerUSB (it polls the link) and sets connection type 4. An
    // interval of 0 or less leaves the timer stopped.
    void TimerUsbStart(int ms = 50);

    QString angezeigterName() const { return m_angezeigterName; }
    void setAngezeigterName(const QString &name) { m_angezeigterName = name; }

    // ---- Stored properties ---------------------------------------------

    void InitProperties() { ReadProperties(KelvoStoredProperties()); }
    void ReadProperties(const KelvoStoredProperties &stored);
    KelvoStoredProperties WriteProperties() const;
    // Keys of the stored properties assigned since the last Read/Init.
    QSet<QString> changedProperties() const { return m_changedProperties; }

    // ---- State the transports and the server bridge hold -----------------

    bool bNoDataLostWarning() const;
    void setBNoDataLostWarning(bool on);
    int lastServerState() const;
    void setLastServerState(int state);
    int settingsBaud() const;
    void setSettingsBaud(int baud);
    QString settingsRest() const;
    void setSettingsRest(const QString &rest);

    QTimer &TimerUSB() { return m_timerUsb; }
    QTimer &TimerMsgCount() { return m_timerMsgCount; }

    // ---- Receive path --------------------------------------------------

    // A receive event of a link starts no further frame once it has run
    // ReceiveEventMs. The clock is read as the event starts and then every
    // ReceiveClockFrames frames, so an event takes at least that many (the
    // input always moves on) and small frames pay next to nothing for it.
    // What is left is decoded in an event posted for it, with the link's
    // input held (KelvoLink::setInputHeld) until everything is decoded: what
    // arrives meanwhile waits in the transport. The hold bounds the work of
    // an event, never what a handler hears: a handler that waits for a
    // further reply (a send-and-wait, a box, a started program) runs an
    // event loop, whose first events end the hold, so it hears the reply
    // whichever event decoded its own frame. So however much a device sends,
    // and however long its replies take to handle, other events (the
    // operator, the timers, a stop) get in between.
    static constexpr qint64 ReceiveEventMs = 20;
    static constexpr int ReceiveClockFrames = 16;

    // Bytes from the bus, in arrival order. Safe to call from inside a
    // handler of this control's signals: the bytes are taken after those
    // already waiting.
    void receiveBytes(QByteArrayView bytes);
    void receiveByte(quint8 b);

    // Receiver state.
    bool inMessage() const { return m_decoder.inFrame(); }
    bool shiftPending() const { return m_decoder.shiftPending(); }
    quint16 rxCRC() const { return m_decoder.crc(); }
    quint16 txCRC() const { return m_txCRC; }
    // The fields of the frame the receive fields show (see the class note).
    const KelvoRxFields &rxFields() const { return shownFrame().fields; }
    const KelvoFrame &currentFrame() const { return shownFrame(); }
    // The newest frame decoded, whatever delivery is running.
    const KelvoFrame &lastDecodedFrame() const { return m_latest; }
    // Frames found and dropped (CRC errors, short, oversized).
    const KelvoDecoder::Counters &receiveCounters() const { return m_decoder.counters(); }

signals:
    void errorDetected(int errnum);
    // A reply or message of a device (msg = rxCMD).
    void MessageReceived(int msg);
    // A command of a bus master, the own frame in loopback included
    // (msg = rxMSG, the byte after SRC).
    void CommandReceived(int msg);
    void ByteReceived(quint8 b, bool inMessage);
    void ShiftSequenceReceived(quint8 b, bool inMessage);
    void ByteSent(quint8 b);
    void BytesSent(const QByteArray &b);
    void PortStatusChanged(int connectionType);
    void CrcError();
    // Bytes a transport (not the loopback) received, after the control took
    // them: what the TCP server bridge forwards to its client.
    void transportBytesReceived(const QByteArray &bytes);

protected:
    // Keep track of whether anything listens to ByteReceived and
    // ShiftSequenceReceived.
    void connectNotify(const QMetaMethod &signal) override;
    void disconnectNotify(const QMetaMethod &signal) override;

private:
    void connectLink(KelvoLink *link);
    KelvoLink *writer() const;
    bool connectionOpen() const;
    void txByte(quint8 b);
    void txBytes(QByteArrayView bytes);
    void logSentFrame(QByteArrayView wire, bool withLeadingDummies);
    void markChanged(const QString &key);
    const SerialLink::State &serialState() const;
    const ClientSocket::State &socketState() const;
    const ServerBridge::State &bridgeState() const;

    void onLinkBytes(KelvoLink *from, const QByteArray &bytes);
    void onLineError(int errnum);
    // A receive event's pump is bounded (see ReceiveEventMs); direct calls
    // (receiveBytes) decode everything.
    enum class PumpBound { Unbounded, ReceiveEvent };
    void pumpInput(PumpBound bound = PumpBound::Unbounded);
    // The rest of the input in an event of its own, the link held meanwhile
    // unless a handler waits.
    void postPump();
    qint64 receiveNowMs() const;
    // True when the byte ended a frame.
    bool processByte(quint8 b);
    void reportStep(KelvoDecoder::Step step, quint8 value);
    void refreshListeners();
    void decodeFrame(KelvoFrame frame);
    void deliver(const KelvoFrame &frame, quint64 serial);
    void holdWhileBusy();
    // Puts a frame into the receive fields and buffers, unless they show it
    // already (`serial` numbers the decoded frames).
    void showFrame(const KelvoFrame &frame, quint64 serial);
    bool taggedDecoding() const;
    const KelvoFrame &shownFrame() const { return m_showsLatest ? m_latest : m_current; }
    // Makes m_current hold the shown frame (before the newest one changes
    // or the shown one is edited).
    void detachShownFrame();

    Services m_services;
    KelvoLoopbackLink m_loopback;
    QPointer<KelvoLink> m_link;
    QPointer<KelvoTransports> m_transports;

    // Fields of the control.
    QString m_angezeigterName = QStringLiteral("Kelvo Control");
    int m_txCMD = 2;
    int m_txDST = 0x21;
    int m_txSRC = 0x11;
    int m_txADR = 0;
    bool m_txRouting = false;
    bstring m_wireBuffer;
    bstring m_transmitBuffer;
    bstring m_receiveBuffer;
    bstring m_msgBufferTx;
    bstring m_msgBufferRx;
    quint16 m_txCRC = 0;
    ConnectionType m_connectionType = ConnectionLoopback;
    int m_txMode = 1;
    int m_commPort = 1;
    bool m_dtrEnable = false;
    bool m_rtsEnable = false;
    QString m_settings = QStringLiteral("9600,n,8,1");
    QSet<QString> m_changedProperties;

    QTimer m_timerUsb;
    QTimer m_timerMsgCount;

    // Receive side.
    KelvoDecoder m_decoder;
    QByteArray m_input; // received bytes not yet taken by the decoder
    qsizetype m_inputPos = 0;
    bool m_holding = false;       // a reply is being held back: input waits
    bool m_pumpPosted = false;    // the rest of the input waits for its event
    QElapsedTimer m_receiveTimer; // the steady clock of the receive bound
    int m_deliveryDepth = 0;      // signals of received frames running
    // What the receive fields show: the newest frame itself while
    // m_showsLatest (at rest, without a copy), else m_current.
    KelvoFrame m_current;
    bool m_showsLatest = false;
    KelvoFrame m_latest; // the newest decoded frame
    quint64 m_latestSerial = 0;
    // The frame the fields and buffers show; 0 when they show none whole.
    quint64 m_shownSerial = 0;
    // Something is connected to ByteReceived (the monitor while attached).
    bool m_byteListeners = false;
    // Something is connected to ShiftSequenceReceived.
    bool m_shiftListeners = false;
    // A listener went away; whether any is left is asked at the next byte.
    bool m_listenersStale = false;
};
