/*
 * Turns a byte stream into unstuffed frames. Bytes enter one at a time through push, or in chunks
 * through feed and pushUntilReported; both ways work on the same state, buffer, length and running
 * CRC, so a frame may be split anywhere between calls. A start byte resets length and CRC, inside
 * bytes are stored and added to the CRC, and the stop byte has the result judged. The frame handed
 * over is a view into the buffer, which the next frame overwrites.
 */
#include "KelvoDecoder.h"

#include "KelvoCrc.h"

#include <algorithm>

KelvoDecoder::KelvoDecoder()
    : KelvoDecoder(Options())
{}

KelvoDecoder::KelvoDecoder(const Options &options)
    : m_options(options)
{
    // A bound of at least 1 gives begin room for the start byte, which it writes without a check.
    // The buffer's size is storage already allocated; m_length says how much of it belongs to the
    // frame.
    if (m_options.maxFrameBytes < 1)
        m_options.maxFrameBytes = 1;
    m_buffer.resize(qMin(256, m_options.maxFrameBytes + 1));
}

void KelvoDecoder::reset()
{
    m_state = State::Outside;
    m_length = 0;
    m_crc = 0;
}

// Writes over the buffer from index 0, so a partial frame is dropped simply by beginning again.
// The CRC starts from 0 and covers the start byte.
void KelvoDecoder::begin(quint8 start)
{
    m_state = State::Inside;
    m_buffer[0] = char(start);
    m_length = 1;
    m_crc = KelvoCrc::update(0, start);
}

// Stores one unstuffed byte; false when that would pass the bound.
inline bool KelvoDecoder::store(quint8 b)
{
    if (m_length >= m_options.maxFrameBytes)
        return false;
    // Storage doubles, 256 to 512 and so on, but stops at the bound plus one, the extra byte being
    // for the stop byte.
    if (m_length >= m_buffer.size())
        m_buffer.resize(qMin<qsizetype>(m_buffer.size() * 2, m_options.maxFrameBytes + 1));
    m_buffer.data()[m_length++] = char(b);
    m_crc = KelvoCrc::update(m_crc, b);
    m_lastValue = b;
    return true;
}

KelvoDecoder::Step KelvoDecoder::finish()
{
    m_state = State::Outside;
    // The CRC bytes were stored and run through the CRC like data, so an intact frame leaves 0
    // here and no separate comparison is needed.
    if (m_crc != 0) {
        ++m_counters.crcErrors;
        m_length = 0;
        return Step::CrcError;
    }
    // The stop byte is part of the handed-over frame; the buffer always keeps
    // room for it.
    if (m_length >= m_buffer.size())
        m_buffer.resize(m_length + 1);
    m_buffer.data()[m_length++] = char(kelvo::Stop);
    // The length compared includes the stop byte: FD 21 11 02 18 0A FE counts 7 and just meets the
    // default command minimum. On success m_length stays set, since frame() needs it until the
    // next push.
    const int minimum = quint8(m_buffer[0]) == kelvo::StartCommand ? m_options.minCommandFrame
                                                                   : m_options.minMessageFrame;
    if (m_length < minimum) {
        ++m_counters.tooShort;
        m_length = 0;
        return Step::TooShort;
    }
    ++m_counters.frames;
    return Step::Frame;
}

inline KelvoDecoder::Step KelvoDecoder::pushByte(quint8 b)
{
    switch (m_state) {
    case State::Outside:
        if (!kelvo::isStartByte(b))
            return Step::Ignored;
        begin(b);
        return Step::Started;

    // Handled before the switch on special values below, so that a start or stop byte value after
    // a shift byte is not taken as a frame boundary under the Literal policy.
    case State::Escape: {
        if (b > kelvo::EscStop && m_options.escapePolicy == EscapePolicy::DropFrame) {
            ++m_counters.badEscapes;
            // A frame cut off after its shift byte may be followed at once by
            // the next one: its start byte drops the broken frame and begins
            // the new one instead of being swallowed with it.
            if (kelvo::isStartByte(b)) {
                // Counted as a bad escape only; the restarts counter covers start bytes that
                // arrive without a pending shift.
                begin(b);
                return Step::Restarted;
            }
            reset();
            return Step::BadEscape;
        }
        m_state = State::Inside;
        if (!store(kelvo::unescape(b))) {
            ++m_counters.oversized;
            reset();
            return Step::Oversized;
        }
        return Step::Unescaped;
    }

    case State::Inside:
        break;
    }

    switch (b) {
    case kelvo::Shift:
        m_state = State::Escape;
        return Step::ShiftPending;
    case kelvo::StartCommand:
    case kelvo::StartMessage:
        ++m_counters.restarts;
        begin(b);
        return Step::Restarted;
    case kelvo::Stop:
        return finish();
    default:
        if (!store(b)) {
            ++m_counters.oversized;
            reset();
            return Step::Oversized;
        }
        return Step::Stored;
    }
}

KelvoDecoder::Step KelvoDecoder::push(quint8 b)
{
    return pushByte(b);
}

// Takes runs of plain bytes in a tight loop and leaves every other byte to pushByte. The fast loop
// must keep length, CRC, last value and step exactly as store would, or the two paths drift apart.
qsizetype KelvoDecoder::pushUntilReported(QByteArrayView bytes, Step &step, bool reportUnescaped)
{
    step = Step::Ignored;
    const auto *const data = reinterpret_cast<const quint8 *>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        if (m_state == State::Inside && data[i] < kelvo::Shift) {
            // A run of plain inside bytes (everything below the shift byte)
            // is stored in one go, as far as the storage reaches without
            // growing; what lies beyond goes byte by byte below.
            const qsizetype room =
                std::min<qsizetype>(m_options.maxFrameBytes, m_buffer.size()) - m_length;
            const qsizetype end = i + std::min(room, size - i);
            char *const buffer = m_buffer.data();
            qsizetype length = m_length;
            quint16 crc = m_crc;
            qsizetype j = i;
            for (; j < end && data[j] < kelvo::Shift; ++j) {
                buffer[length++] = char(data[j]);
                crc = KelvoCrc::update(crc, data[j]);
            }
            if (j > i) {
                m_length = length;
                m_crc = crc;
                m_lastValue = data[j - 1];
                step = Step::Stored;
                i = j;
                continue;
            }
        }
        step = pushByte(data[i++]);
        switch (step) {
        case Step::Ignored:
        case Step::Started:
        case Step::Restarted:
        case Step::Stored:
        case Step::ShiftPending:
            break;
        case Step::Unescaped:
            if (reportUnescaped)
                return i;
            break;
        // The remaining steps end or drop a frame. The reported byte is already counted in the
        // return value, so the caller resumes right after it.
        default:
            return i;
        }
    }
    return i;
}

qsizetype KelvoDecoder::feed(QByteArrayView chunk,
                             const std::function<void(QByteArrayView)> &onFrame)
{
    qsizetype frames = 0;
    while (!chunk.isEmpty()) {
        Step step = Step::Ignored;
        // A chunk that is not empty gives up at least one byte per call, so the loop ends. Dropped
        // frames also come back here and only show in the counters.
        chunk = chunk.sliced(pushUntilReported(chunk, step, false));
        if (step == Step::Frame) {
            ++frames;
            // Without a callback the frames are still counted. The callback must copy what it
            // wants to keep and must not push into this decoder, because the view points into its
            // buffer.
            if (onFrame)
                onFrame(frame());
        }
    }
    return frames;
}
