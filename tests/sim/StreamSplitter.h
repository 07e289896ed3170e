#pragma once

#include "KelvoDecoder.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

namespace kelvosim {

// Splits what one peer sends into Kelvo frames and ASCII lines. Frames are
// found by the bus codec's decoder; the splitter keeps each frame's wire bytes
// beside it, so the recording shows exactly what was sent. An STX outside a
// frame begins an ASCII line, which runs to LF.
class StreamSplitter
{
public:
    struct Item
    {
        enum class Type { Frame, Ascii };
        Type type = Type::Frame;
        // The wire bytes (a frame from its start byte through the stop byte).
        QByteArray wire;
        // Frames: unstuffed, start through stop byte; empty unless intact.
        QByteArray frame;
        bool intact = true;
    };

    void feed(QByteArrayView bytes, const std::function<void(const Item &)> &sink);

private:
    KelvoDecoder m_decoder;
    QByteArray m_wire;
    QByteArray m_line;
    bool m_inLine = false;
};

} // namespace kelvosim
