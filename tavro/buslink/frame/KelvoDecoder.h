#pragma once

#include "KelvoBytes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <functional>

// Finds Kelvo frames in a byte stream: an explicit state machine that takes
// the stream one byte at a time, in any chunking, removes the stuffing, runs
// the CRC and hands over each intact frame unstuffed, from the start byte
// through the stop byte.
//
// States: outside a frame, inside a frame, inside after a shift byte (0xF8).
// - Outside, only 0xFB and 0xFD matter: they open a frame. Everything else
//   (dummy bytes, noise) is ignored.
// - Inside, a start byte restarts the frame (what was collected is dropped),
//   0xF8 announces an escape, 0xFE ends the frame, any other byte is stored.
// - After 0xF8 the byte is an escape index: 0..3 stand for 0xF8, 0xFB, 0xFD,
//   0xFE; what a higher index means is a policy (below). Even a start or stop
//   byte is data here.
// - At the stop byte the CRC over the start byte and every unstuffed inside
//   byte (CRC bytes included) must be 0 and the frame must be long enough.
//
// The two programs differ only in the parameters of Options; the defaults are
// Tavro's bus control, Options::stelvane() the configuration program's.
//
// Memory is bounded: a frame that grows past Options::maxFrameBytes unstuffed
// bytes (default kelvo::MaxFrameBytes) is dropped and counted, and the decoder
// waits for the next start byte.
class KelvoDecoder
{
public:
    enum class EscapePolicy {
        // An index above 3 stands for itself (0xF8 0x07 is read as 0x07).
        Literal,
        // An index above 3 (two shift bytes in a row included) drops the frame;
        // when that byte is a start byte it begins the next frame.
        DropFrame,
    };

    struct Options
    {
        EscapePolicy escapePolicy = EscapePolicy::Literal;
        // Smallest accepted frame, start through stop byte: a command frame
        // (0xFD) has no error byte, so it needs one byte less.
        int minCommandFrame = 7;
        int minMessageFrame = 8;
        // Largest frame collected, unstuffed, start byte through CRC.
        int maxFrameBytes = kelvo::MaxFrameBytes;

        // The configuration program's receiver: escapes above 3 drop the frame,
        // any frame with start, DST, SRC and CMD before the CRC is accepted.
        static Options stelvane()
        {
            Options o;
            o.escapePolicy = EscapePolicy::DropFrame;
            o.minMessageFrame = 7;
            return o;
        }
    };

    // What one byte did.
    enum class Step : quint8 {
        Ignored,      // outside a frame, not a start byte
        Started,      // a start byte opened a frame
        Restarted,    // a start byte inside a frame (or after a shift byte under
                      // EscapePolicy::DropFrame): the partial frame is dropped
        Stored,       // an inside byte was stored
        ShiftPending, // 0xF8: the next byte is an escape index
        Unescaped,    // an escape pair completed; lastValue() is what it stood for
        Frame,        // stop byte of an intact frame; frame() holds it
        CrcError,     // stop byte, CRC not 0: the frame is dropped
        TooShort,     // stop byte, CRC 0, frame below the minimum: dropped
        Oversized,    // the frame grew past the bound: dropped
        BadEscape,    // escape index above 3 under EscapePolicy::DropFrame: dropped
    };

    // Frames and drops since construction or resetCounters().
    struct Counters
    {
        quint64 frames = 0;
        quint64 crcErrors = 0;
        quint64 tooShort = 0;
        quint64 oversized = 0;
        quint64 badEscapes = 0;
        quint64 restarts = 0;
    };

    KelvoDecoder();
    explicit KelvoDecoder(const Options &options);

    // One step of the state machine.
    Step push(quint8 b);

    // Pushes the bytes of `bytes` up to and including the first whose step
    // has something to report, or all of them. Quiet steps are Ignored,
    // Started, Restarted, Stored, ShiftPending and, unless
    // `reportUnescaped`, Unescaped. Returns how many bytes were taken;
    // `step` is the last taken byte's step (Ignored when none was taken).
    // The same states, frames and counters as pushing byte by byte.
    qsizetype pushUntilReported(QByteArrayView bytes, Step &step, bool reportUnescaped);

    // Pushes every byte of `chunk`; calls `onFrame` with each intact frame
    // (valid only during the call). Returns the number of frames.
    qsizetype feed(QByteArrayView chunk, const std::function<void(QByteArrayView)> &onFrame);

    // After Step::Frame, until the next push: the frame, unstuffed, from the
    // start byte through the stop byte.
    QByteArrayView frame() const { return QByteArrayView(m_buffer.constData(), m_length); }

    // After Step::Unescaped or Step::Stored: the byte that was stored.
    quint8 lastValue() const { return m_lastValue; }

    // Inside a frame (a start byte came and its frame has not ended).
    bool inFrame() const { return m_state != State::Outside; }
    bool shiftPending() const { return m_state == State::Escape; }
    // The running CRC of the frame being collected.
    quint16 crc() const { return m_crc; }

    // Back to "outside a frame"; the counters stay.
    void reset();
    const Counters &counters() const { return m_counters; }
    void resetCounters() { m_counters = Counters(); }
    const Options &options() const { return m_options; }

private:
    enum class State : quint8 { Outside, Inside, Escape };

    void begin(quint8 start);
    bool store(quint8 b);
    Step finish();
    Step pushByte(quint8 b);

    Options m_options;
    State m_state = State::Outside;
    quint16 m_crc = 0;
    quint8 m_lastValue = 0;
    QByteArray m_buffer; // capacity grows on demand, up to the bound + stop byte
    qsizetype m_length = 0;
    Counters m_counters;
};
