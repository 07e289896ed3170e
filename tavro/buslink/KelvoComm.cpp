#include "KelvoComm.h"

#include "AnsiCodec.h"
#include "HexPairs.h"
#include "KelvoBytes.h"
#include "KelvoConnectionState.h"
#include "KelvoCrc.h"
#include "KelvoEncoder.h"
#include "KelvoLink.h"
#include "KelvoMessageNumbering.h"
#include "KelvoReplyFlags.h"
#include "KelvoSendLog.h"
#include "KelvoTransports.h"
#include "WaitUntil.h"
#include "modDebugOutput.h"
#include "utl.h"

#include <QMetaMethod>

#include <array>
#include <optional>

namespace {

// How long a reply that completes while the main window's handler is busy is
// held back.
constexpr int kBusyHoldMs = 100;

QString hex2(quint8 b)
{
    return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
}

bool isByte(int v)
{
    return v >= 0 && v <= 255;
}

// Counts a running delivery for as long as it runs, also when a handler
// leaves by an exception.
class DepthGuard
{
public:
    explicit DepthGuard(int &depth)
        : m_depth(depth)
    {
        ++m_depth;
    }
    ~DepthGuard() { --m_depth; }
    DepthGuard(const DepthGuard &) = delete;
    DepthGuard &operator=(const DepthGuard &) = delete;

private:
    int &m_depth;
};

} // namespace

KelvoComm::KelvoComm(QObject *parent)
    : QObject(parent)
{
    m_timerUsb.setInterval(50);
    m_timerMsgCount.setInterval(100);
    connect(&m_timerUsb, &QTimer::timeout, this, [this] {
        if (m_link)
            m_link->poll();
    });
    connect(&m_timerMsgCount, &QTimer::timeout, this, [this] {
        if (m_services.numbering)
            m_services.numbering->msgCountTimeout();
    });
    connectLink(&m_loopback);
    InitProperties();
    m_receiveTimer.start();
}

KelvoComm::~KelvoComm()
{
    if (m_connectionType == ConnectionUsb)
        TimerUsbStop();
}

// ---- Transport seam ------------------------------------------------------

void KelvoComm::setLink(KelvoLink *link)
{
    if (m_link == link)
        return;
    if (m_link && m_link != &m_loopback) {
        disconnect(m_link, nullptr, this, nullptr);
        m_link->setInputHeld(false);
    }
    m_link = link;
    if (link && link != &m_loopback)
        connectLink(link);
}

void KelvoComm::connectLink(KelvoLink *link)
{
    connect(link, &KelvoLink::bytesReceived, this,
            [this, link](const QByteArray &bytes) { onLinkBytes(link, bytes); });
    connect(link, &KelvoLink::byteSent, this, &KelvoComm::ByteSent);
    connect(link, &KelvoLink::bytesSent, this, &KelvoComm::BytesSent);
    connect(link, &KelvoLink::connectionTypeChanged, this, &KelvoComm::setConnectionType);
    connect(link, &KelvoLink::closedByPeer, this, [this] {
        m_connectionType = ConnectionLoopback;
        emit PortStatusChanged(ConnectionLoopback);
    });
    connect(link, &KelvoLink::lineError, this, &KelvoComm::onLineError);
}

void KelvoComm::onLineError(int errnum)
{
    // The serial link has already dropped "Data Lost" while its port opens.
    emit errorDetected(errnum);
}

bool KelvoComm::connectionOpen() const
{
    if (m_services.connection)
        return m_services.connection->connectionOpen();
    return m_link && m_link->isOpen();
}

// The link a write goes to, or nullptr when the bytes are to be dropped.
KelvoLink *KelvoComm::writer() const
{
    auto *loopback = const_cast<KelvoLoopbackLink *>(&m_loopback);
    if (m_connectionType == ConnectionLoopback)
        return loopback;
    const KelvoLink::Traits traits = KelvoLink::traitsOf(m_connectionType);
    // Without a transport a serial port counts as closed, which loops back;
    // the serial transport loops back by itself while its port is closed.
    if (!m_link)
        return traits.loopsBackWhileClosed ? loopback : nullptr;
    if (traits.needsConnectionOpen && !connectionOpen())
        return nullptr;
    return m_link.data();
}

void KelvoComm::txByte(quint8 b)
{
    if (KelvoLink *w = writer())
        w->writeByte(b);
}

void KelvoComm::txBytes(QByteArrayView bytes)
{
    if (KelvoLink *w = writer())
        w->writeBytes(bytes);
}

// ---- Members -------------------------------------------------------------

QString KelvoComm::aboutText()
{
    return QStringLiteral("Kelvo Control , Version 1.00\r\nBus control of the Tavro suite");
}

void KelvoComm::About()
{
    showBox(aboutText(), QStringLiteral("Kelvo Control"), MsgBox::Information);
}

int KelvoComm::showBox(const QString &text, const QString &title, int style) const
{
    if (m_services.presenter)
        return m_services.presenter(text, title, style);
    return MsgBox::defaultPresenter()(text, title, style);
}

void KelvoComm::trace(const QString &text) const
{
    if (m_services.trace)
        m_services.trace->debugPrint(text);
}

QString KelvoComm::asciiHexToBin(QStringView ahString)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < ahString.size(); i += 2)
        bytes.append(char(hexPairValue(ahString.mid(i, 2))));
    return ansi::toText(bytes);
}

void KelvoComm::markChanged(const QString &key)
{
    m_changedProperties.insert(key);
}

void KelvoComm::setCommPort(int port)
{
    m_commPort = port;
    markChanged(QStringLiteral("CommPort"));
}

void KelvoComm::setDTREnable(bool on)
{
    m_dtrEnable = on;
    markChanged(QStringLiteral("DTREnable"));
    if (m_transports)
        m_transports->serial().applyPins();
}

void KelvoComm::setRTSEnable(bool on)
{
    m_rtsEnable = on;
    markChanged(QStringLiteral("RTSEnable"));
    if (m_transports)
        m_transports->serial().applyPins();
}

QString KelvoComm::settings() const
{
    return m_transports ? m_transports->serial().settings() : m_settings;
}

void KelvoComm::setSettings(const QString &text)
{
    // The serial transport checks the text, puts it on the port and keeps it
    // here (keepSettings).
    if (m_transports)
        m_transports->serial().setSettings(text);
    else
        keepSettings(text, true);
}

void KelvoComm::keepSettings(const QString &text, bool markAsChanged)
{
    m_settings = text;
    if (markAsChanged)
        markChanged(QStringLiteral("Settings"));
}

// ---- State held by the transports ---------------------------------------

void KelvoComm::attachTransports(KelvoTransports *transports)
{
    m_transports = transports;
}

KelvoTransports *KelvoComm::transports() const
{
    return m_transports.data();
}

namespace {

// What a control without transports reads: the state of new ones.
struct DetachedState
{
    SerialLink::State serial;
    ClientSocket::State socket;
    ServerBridge::State bridge;
};

const DetachedState &detached()
{
    static const DetachedState state;
    return state;
}

} // namespace

const SerialLink::State &KelvoComm::serialState() const
{
    return m_transports ? m_transports->serial().state() : detached().serial;
}

const ClientSocket::State &KelvoComm::socketState() const
{
    return m_transports ? m_transports->socket().state() : detached().socket;
}

const ServerBridge::State &KelvoComm::bridgeState() const
{
    return m_transports ? m_transports->bridge().state() : detached().bridge;
}

bool KelvoComm::fehler() const
{
    return serialState().fehler;
}

void KelvoComm::setFehler(bool failed)
{
    if (m_transports)
        m_transports->serial().setFehler(failed);
}

bool KelvoComm::bNoDataLostWarning() const
{
    return serialState().bNoDataLostWarning;
}

void KelvoComm::setBNoDataLostWarning(bool on)
{
    if (m_transports)
        m_transports->serial().setBNoDataLostWarning(on);
}

int KelvoComm::settingsBaud() const
{
    return serialState().settingsBaud;
}

void KelvoComm::setSettingsBaud(int baud)
{
    if (m_transports)
        m_transports->serial().setSettingsBaud(baud);
}

QString KelvoComm::settingsRest() const
{
    return serialState().settingsRest;
}

void KelvoComm::setSettingsRest(const QString &rest)
{
    if (m_transports)
        m_transports->serial().setSettingsRest(rest);
}

QString KelvoComm::remoteHost() const
{
    return socketState().remoteHost;
}

void KelvoComm::setRemoteHost(const QString &host)
{
    if (m_transports)
        m_transports->socket().setRemoteHost(host);
}

int KelvoComm::remotePort() const
{
    return socketState().remotePort;
}

void KelvoComm::setRemotePort(int port)
{
    if (m_transports)
        m_transports->socket().setRemotePort(port);
}

int KelvoComm::lastWinsockError() const
{
    return socketState().lastWinsockError;
}

QString KelvoComm::lastWinsockErrorText() const
{
    return socketState().lastWinsockErrorText;
}

int KelvoComm::LocalPort() const
{
    return bridgeState().localPort;
}

void KelvoComm::setLocalPort(int port)
{
    if (m_transports)
        m_transports->bridge().setLocalPort(port);
}

bool KelvoComm::ServerMode() const
{
    return bridgeState().serverMode;
}

void KelvoComm::setServerMode(bool on)
{
    // Switches the bridge itself: listening, caption timer, caption.
    if (m_transports)
        m_transports->bridge().setServerMode(on);
}

int KelvoComm::lastServerState() const
{
    return bridgeState().lastServerState;
}

void KelvoComm::setLastServerState(int state)
{
    if (m_transports)
        m_transports->bridge().setLastServerState(state);
}

void KelvoComm::setTxDST(int address)
{
    m_txDST = address;
    markChanged(QStringLiteral("kelvoDST"));
}

void KelvoComm::setTxSRC(int address)
{
    m_txSRC = address;
    markChanged(QStringLiteral("kelvoSRC"));
}

void KelvoComm::setTxCMD(int command)
{
    m_txCMD = command;
    markChanged(QStringLiteral("kelvoCMD"));
}

QString KelvoComm::rxMessageBuffer() const
{
    return ansi::toText(m_receiveBuffer.Value(0).mid(5, qMax(0, m_receiveBuffer.Count() - 5)));
}

QString KelvoComm::rxMessageBufferAH() const
{
    QString out;
    const QByteArray bytes = m_receiveBuffer.Value(0).left(m_receiveBuffer.Count());
    out.reserve(bytes.size() * 3);
    for (char c : bytes)
        out += hex2(quint8(c)) + QLatin1Char(' ');
    return out;
}

quint8 KelvoComm::rxByte(int index) const
{
    return index >= 1 ? m_msgBufferRx.b(index - 1) : 0;
}

QString KelvoComm::monStringB(quint8 b, bool klartext)
{
    // Every byte's two texts, built once: the monitor asks for one per byte
    // received, and a shared copy costs no allocation.
    struct Texts
    {
        std::array<QString, 256> tokens;
        std::array<QString, 256> plain;
        Texts()
        {
            for (int v = 0; v < 256; ++v) {
                const quint8 c = quint8(v);
                const QString token = QLatin1Char('<') + hex2(c) + QLatin1Char('>');
                tokens[v] = c == kelvo::Stop ? token + QStringLiteral("\r\n") : token;
                if (c < 32 || c >= 128)
                    plain[v] = c == 10 ? token + QStringLiteral("\r\n") : token;
                else
                    plain[v] = QString(QLatin1Char(char(c)));
            }
        }
    };
    static const Texts texts;
    return klartext ? texts.plain[b] : texts.tokens[b];
}

QString KelvoComm::winsockErrorDescription() const
{
    return QString::number(lastWinsockError()) + QLatin1Char(' ') + lastWinsockErrorText();
}

void KelvoComm::setLastWinsockError(int number, const QString &text)
{
    if (m_transports)
        m_transports->socket().setLastWinsockError(number, text);
}

QString KelvoComm::errorText(int errnum)
{
    return seriallineerrors::name(errnum) + QStringLiteral(" (") + QString::number(errnum) +
           QLatin1Char(')');
}

void KelvoComm::TimerMsgCountStop()
{
    m_timerMsgCount.stop();
}

// A timer interval of 0 or less leaves the timer stopped, as the platform
// timers do: a zero-interval QTimer would instead fire on every pass of the
// event loop (an [MsgCountHandler] "MsgTimer" of 0 would flood the bus with
// acknowledges).
void KelvoComm::TimerMsgCountStart(int ms)
{
    m_timerMsgCount.stop();
    m_timerMsgCount.setInterval(ms);
    if (ms > 0)
        m_timerMsgCount.start();
}

void KelvoComm::TimerUsbStop()
{
    m_timerUsb.stop();
    if (m_connectionType == ConnectionUsb && m_link)
        m_link->close();
    m_connectionType = ConnectionLoopback;
}

void KelvoComm::TimerUsbStart(int ms)
{
    m_timerUsb.stop();
    m_timerUsb.setInterval(ms);
    if (ms > 0)
        m_timerUsb.start();
    m_connectionType = ConnectionUsb;
}

void KelvoComm::ReadProperties(const KelvoStoredProperties &stored)
{
    m_commPort = stored.CommPort;
    m_dtrEnable = stored.DTREnable;
    m_rtsEnable = stored.RTSEnable;
    m_settings = stored.Settings;
    m_txDST = stored.kelvoDST;
    m_txSRC = stored.kelvoSRC;
    m_txCMD = stored.kelvoCMD;
    m_changedProperties.clear();
}

KelvoStoredProperties KelvoComm::WriteProperties() const
{
    KelvoStoredProperties p;
    p.CommPort = m_commPort;
    p.DTREnable = m_dtrEnable;
    p.RTSEnable = m_rtsEnable;
    p.Settings = m_settings;
    p.kelvoDST = m_txDST;
    p.kelvoSRC = m_txSRC;
    p.kelvoCMD = m_txCMD;
    return p;
}

// ---- Send path -------------------------------------------------------------

bool KelvoComm::sendMessageBuffer(bool withLeadingDummies)
{
    KelvoEncoder::Command command;
    command.dst = m_txDST;
    command.src = m_txSRC;
    command.routing = m_txRouting;
    command.adr = m_txADR;
    command.cmd = m_txCMD;
    command.data = m_msgBufferTx.Value(0).left(m_msgBufferTx.Count());
    const std::optional<QByteArray> body = KelvoEncoder::buildCommandBody(command);
    if (!body) {
        if (m_services.trace)
            m_services.trace->debugPrintF(
                "sendMessageBuffer: overflow (DST %1 SRC %2 ADR %3 CMD %4), nothing sent\\r\\n",
                m_txDST, m_txSRC, m_txADR, m_txCMD);
        return false;
    }
    m_transmitBuffer.AppendBytes(*body, true);
    return sendTransmitBuffer(withLeadingDummies);
}

bool KelvoComm::SendMessageP(int CMD, const QList<int> &byteArray)
{
    if (!isByte(CMD))
        return false;
    QByteArray data;
    for (int v : byteArray) {
        if (v == -1)
            continue;
        if (!isByte(v))
            return false;
        data.append(char(v));
    }
    setTxCMD(CMD);
    m_msgBufferTx.AppendBytes(data, true);
    return sendMessageBuffer(true);
}

bool KelvoComm::sendTransmitBuffer(bool withLeadingDummies)
{
    m_wireBuffer.Clear();
    if (m_transmitBuffer.Count() == 0)
        return true;
    const QByteArray body = m_transmitBuffer.Value(0).left(m_transmitBuffer.Count());
    m_txCRC = KelvoCrc::compute(body);
    KelvoEncoder::Options options;
    options.leadingDummies = withLeadingDummies;
    const QByteArray wire = KelvoEncoder::encodeBody(body, options);

    if (m_txMode == 0) {
        // Every byte goes out by itself, the moment it is produced.
        for (char c : wire)
            txByte(quint8(c));
        return true;
    }
    m_wireBuffer.AppendBytes(wire);
    txBytes(wire);
    // The line is made from this frame's own bytes: a write may run events
    // (a serial write waits for the port, the loopback raises the own frame),
    // and a frame sent from one of them refills wireBuffer before we log.
    logSentFrame(wire, withLeadingDummies);
    return true;
}

void KelvoComm::logSentFrame(QByteArrayView wire, bool withLeadingDummies)
{
    KelvoSendLog *log = m_services.log;
    if (!log || !log->autoLogOn() || !(log->logFlags() & KelvoSendLog::LogSentMessages))
        return;
    if (withLeadingDummies && (log->logFlags() & KelvoSendLog::NoLeadingDummies))
        wire = wire.sliced(qMin<qsizetype>(2, wire.size()));
    // The marker leads, as RxMarker does on received-frame lines, so sent and
    // received lines line up in the log.
    log->logData(log->txMarker() + utl::bytesToHexDelimited(wire, log->byteDelimiter()), false);
}

// ---- Receive path ----------------------------------------------------------

void KelvoComm::onLinkBytes(KelvoLink *from, const QByteArray &bytes)
{
    // The bridge client gets the bytes first: decoding may run handlers that
    // wait for a while, and the client must not wait for our windows.
    if (from != &m_loopback)
        emit transportBytesReceived(bytes);
    if (bytes.isEmpty())
        return;
    // With nothing waiting the read is taken over as it is, without a copy.
    if (m_inputPos >= m_input.size()) {
        m_input = bytes;
        m_inputPos = 0;
    } else {
        m_input.append(bytes);
    }
    pumpInput(PumpBound::ReceiveEvent);
}

void KelvoComm::receiveBytes(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    m_input.append(bytes);
    pumpInput();
}

void KelvoComm::receiveByte(quint8 b)
{
    m_input.append(char(b));
    pumpInput();
}

// Takes waiting input into the decoder, in stream order. Re-entered from
// handlers (a handler that waits lets more input arrive): the inner call goes
// on where the outer one stopped, so every byte is decoded exactly once and in
// order. While a reply is held back the input only waits.
void KelvoComm::pumpInput(PumpBound bound)
{
    const bool bounded = bound == PumpBound::ReceiveEvent;
    const qint64 start = bounded ? receiveNowMs() : 0;
    int frames = 0;
    while (!m_holding && m_inputPos < m_input.size()) {
        // The clock is read every ReceiveClockFrames frames, so an event
        // takes at least that many and the input always moves on.
        if (bounded && frames >= ReceiveClockFrames) {
            if (receiveNowMs() - start >= ReceiveEventMs) {
                postPump();
                return;
            }
            frames = 0;
        }
        if (m_listenersStale)
            refreshListeners();
        if (m_byteListeners) {
            if (processByte(quint8(m_input.at(m_inputPos++))))
                ++frames;
            continue;
        }
        // Nobody watches single bytes: the decoder runs through the quiet
        // ones in one go and stops after the first with something to report.
        // Its handlers may re-enter this pump, so the position moves on
        // before they run.
        KelvoDecoder::Step step = KelvoDecoder::Step::Ignored;
        m_inputPos += m_decoder.pushUntilReported(QByteArrayView(m_input).sliced(m_inputPos), step,
                                                  m_shiftListeners);
        if (step == KelvoDecoder::Step::Frame) {
            ++frames;
            decodeFrame(KelvoFrame::decode(m_decoder.frame(), taggedDecoding()));
        } else {
            reportStep(step, m_decoder.lastValue());
        }
    }
    if (m_inputPos >= m_input.size()) {
        // Our own storage is kept for the next bytes; a read taken over
        // goes back to its owner.
        if (m_input.isDetached())
            m_input.resize(0);
        else
            m_input.clear();
        m_inputPos = 0;
        // Everything decoded: the link reads on.
        if (m_link)
            m_link->setInputHeld(false);
    }
}

void KelvoComm::postPump()
{
    if (m_link)
        m_link->setInputHeld(true);
    if (m_pumpPosted)
        return;
    m_pumpPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_pumpPosted = false;
            // A handler of a frame decoded here that waits for a further
            // reply runs an event loop, which runs this first: the hold ends
            // and the reply comes in. Without such a wait it runs after this
            // event, where a hold taken again for the next one stays.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_link && !m_pumpPosted)
                        m_link->setInputHeld(false);
                },
                Qt::QueuedConnection);
            pumpInput(PumpBound::ReceiveEvent);
        },
        Qt::QueuedConnection);
}

qint64 KelvoComm::receiveNowMs() const
{
    return m_services.receiveClock ? m_services.receiveClock->nowMs() : m_receiveTimer.elapsed();
}

bool KelvoComm::taggedDecoding() const
{
    return m_services.numbering && m_services.numbering->handlerEnabled();
}

bool KelvoComm::processByte(quint8 b)
{
    // The decoder's state moves on before any signal runs: a handler that
    // lets more input in must find the stream where this byte left it, and
    // a frame is taken out of the decoder before the next byte replaces it.
    const bool wasInMessage = m_decoder.inFrame();
    const KelvoDecoder::Step step = m_decoder.push(b);
    if (step == KelvoDecoder::Step::Frame) {
        KelvoFrame frame = KelvoFrame::decode(m_decoder.frame(), taggedDecoding());
        emit ByteReceived(b, wasInMessage);
        decodeFrame(std::move(frame));
        return true;
    }
    const quint8 value = m_decoder.lastValue();
    emit ByteReceived(b, wasInMessage);
    reportStep(step, value);
    return false;
}

void KelvoComm::reportStep(KelvoDecoder::Step step, quint8 value)
{
    switch (step) {
    case KelvoDecoder::Step::Unescaped:
        emit ShiftSequenceReceived(value, true);
        break;
    case KelvoDecoder::Step::CrcError:
        if (m_deliveryDepth == 0) {
            m_receiveBuffer.Clear();
            m_shownSerial = 0;
        }
        emit CrcError();
        break;
    case KelvoDecoder::Step::TooShort:
        // Discarded without an event; like any decode it clears the fields,
        // unless a delivery is reading them.
        if (m_deliveryDepth == 0) {
            detachShownFrame();
            m_current.fields = KelvoRxFields();
            m_current.raw.clear();
            m_receiveBuffer.Clear();
            m_shownSerial = 0;
        }
        break;
    case KelvoDecoder::Step::Oversized:
        if (m_services.trace)
            m_services.trace->debugPrintF("%1: frame longer than %2 bytes dropped\\r\\n",
                                          m_angezeigterName, m_decoder.options().maxFrameBytes);
        break;
    default:
        break;
    }
}

// The monitor listens to single bytes while it is attached; without a
// listener the per-byte signals cost more than decoding the bytes.
void KelvoComm::refreshListeners()
{
    // Asked at the next byte, not in disconnectNotify: Qt holds its
    // connection lock there, and asking under it would deadlock.
    m_byteListeners = isSignalConnected(QMetaMethod::fromSignal(&KelvoComm::ByteReceived));
    m_shiftListeners =
        isSignalConnected(QMetaMethod::fromSignal(&KelvoComm::ShiftSequenceReceived));
    m_listenersStale = false;
}

void KelvoComm::connectNotify(const QMetaMethod &signal)
{
    if (signal == QMetaMethod::fromSignal(&KelvoComm::ByteReceived))
        m_byteListeners = true;
    else if (signal == QMetaMethod::fromSignal(&KelvoComm::ShiftSequenceReceived))
        m_shiftListeners = true;
}

void KelvoComm::disconnectNotify(const QMetaMethod &signal)
{
    // An invalid method: a disconnect of everything.
    if (!signal.isValid() || signal == QMetaMethod::fromSignal(&KelvoComm::ByteReceived) ||
        signal == QMetaMethod::fromSignal(&KelvoComm::ShiftSequenceReceived))
        m_listenersStale = true;
}

void KelvoComm::showFrame(const KelvoFrame &frame, quint64 serial)
{
    if (serial == m_shownSerial)
        return;
    if (&frame == &m_latest) {
        m_showsLatest = true;
    } else {
        m_current = frame;
        m_showsLatest = false;
    }
    m_receiveBuffer.AppendBytes(frame.raw, true);
    m_msgBufferRx.AppendBytes(frame.data, true);
    m_shownSerial = serial;
}

void KelvoComm::detachShownFrame()
{
    if (!m_showsLatest)
        return;
    m_current = m_latest;
    m_showsLatest = false;
}

void KelvoComm::decodeFrame(KelvoFrame frame)
{
    // The frame is moved in once and shown where it is; a delivery that is
    // running keeps its own frame shown.
    if (m_deliveryDepth > 0)
        detachShownFrame();
    m_latest = std::move(frame);
    const quint64 serial = ++m_latestSerial;
    if (m_deliveryDepth == 0)
        showFrame(m_latest, serial);

    if (m_latest.layout == KelvoFrame::Layout::Tagged && m_services.numbering &&
        m_services.numbering->checkMessageNumber(m_latest.fields))
        return; // out of order: dropped without an event

    if (!m_latest.isCommand() && m_services.replyFlags &&
        m_services.replyFlags->msgReceivedBusy()) {
        // Frames that come during the hold replace the newest one.
        const KelvoFrame held = m_latest;
        holdWhileBusy();
        deliver(held, serial);
        return;
    }
    deliver(m_latest, serial);
}

void KelvoComm::holdWhileBusy()
{
    m_holding = true;
    waitFor(kBusyHoldMs, m_services.cancelRequested, m_services.clock);
    m_holding = false;
    // Input that came during the hold is taken by the running pump once this
    // delivery returns, or earlier by any event loop a handler runs.
    if (m_inputPos < m_input.size())
        QTimer::singleShot(0, this, [this] { pumpInput(PumpBound::ReceiveEvent); });
}

void KelvoComm::deliver(const KelvoFrame &frame, quint64 serial)
{
    // A nested delivery keeps the frame of the one around it, to show it
    // again afterwards; at rest the newest frame is shown. `frame` may be
    // the newest frame itself, which a nested delivery replaces: it is read
    // only before the signal runs.
    const bool nested = m_deliveryDepth > 0;
    const KelvoFrame outer = nested ? shownFrame() : KelvoFrame();
    const quint64 outerSerial = m_shownSerial;
    showFrame(frame, serial);
    const bool command = frame.isCommand();
    const int msg = command ? frame.fields.rxMSG : frame.fields.rxCMD;
    {
        DepthGuard depth(m_deliveryDepth);
        if (command)
            emit CommandReceived(msg);
        else
            emit MessageReceived(msg);
    }
    // The handler that runs around this delivery reads its own frame again;
    // at rest the fields show the newest frame.
    if (nested)
        showFrame(outer, outerSerial);
    else
        showFrame(m_latest, m_latestSerial);
}
