/*
 * Sorts a byte stream into frames and ASCII lines and hands each finished item to the sink. Bytes
 * of an open line bypass the decoder; the others go through it, and its step tells whether m_wire
 * starts afresh, grows or is delivered. The state lives in members, so an item may span several
 * calls of feed.
 */
#include "StreamSplitter.h"

#include "AsciiLine.h"

namespace kelvosim {

void StreamSplitter::feed(QByteArrayView bytes, const std::function<void(const Item &)> &sink)
{
    using Step = KelvoDecoder::Step;
    for (char ch : bytes) {
        const quint8 b = quint8(ch);
        if (m_inLine) {
            // Inside an ASCII line every byte is text: its block check
            // character may well be 0xFB or 0xFD.
            m_line.append(ch);
            if (b == '\n') {
                m_inLine = false;
                sink(Item{Item::Type::Ascii, m_line, QByteArray(), true});
                m_line.clear();
            } else if (b == quint8(AsciiLine::Stx)) {
                // A second STX drops the unfinished text and starts the line again.
                m_line = QByteArray(1, ch);
            } else if (m_line.size() > AsciiLine::MaxLine) {
                // An overlong line is dropped without an item.
                m_inLine = false;
                m_line.clear();
            }
            continue;
        }
        // Inside a frame this byte value may be payload, so only an idle decoder lets it open a
        // line.
        if (!m_decoder.inFrame() && b == quint8(AsciiLine::Stx)) {
            m_inLine = true;
            m_line = QByteArray(1, ch);
            continue;
        }
        switch (m_decoder.push(b)) {
        case Step::Ignored:
            break;
        case Step::Started:
        case Step::Restarted:
            m_wire = QByteArray(1, ch);
            break;
        case Step::Stored:
        case Step::ShiftPending:
        case Step::Unescaped:
            m_wire.append(ch);
            break;
        case Step::Frame:
            m_wire.append(ch);
            sink(Item{Item::Type::Frame, m_wire, m_decoder.frame().toByteArray(), true});
            m_wire.clear();
            break;
        case Step::CrcError:
        case Step::TooShort:
        case Step::BadEscape:
            m_wire.append(ch);
            sink(Item{Item::Type::Frame, m_wire, QByteArray(), false});
            m_wire.clear();
            break;
        case Step::Oversized:
            m_wire.clear();
            break;
        }
    }
}

} // namespace kelvosim
