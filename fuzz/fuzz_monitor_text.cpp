// Received and sent bytes through the monitor's writers (bus bytes in and
// out of frames, ASCII echo, status annotations, a small MaxLen so trimming
// runs), then the tooltip's description at every index of the text. Checks
// that the display mapping stays consistent and nothing reads out of range.
//
// Input: byte 0 picks the settings (bits 0-1 MaxLen scale, bit 2 status in
// monitor, bit 3 time); then pairs of (kind, byte): kind % 5 = 0 sent bus
// byte, 1 received in frame, 2 received outside a frame, 3 ASCII character,
// 4 status annotation.

#include "FrameByteInfo.h"
#include "FuzzCheck.h"
#include "MonitorOutput.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    MonitorSettings settings;
    settings.maxLen = 64 << (data[0] & 3);
    settings.eraseLen = 1 + (data[0] >> 4);
    settings.showStatusInMonitor = data[0] & 4;
    settings.showTimeInMonitor = data[0] & 8;
    MonitorBuffer buffer;
    buffer.setJournalling(true);
    MonitorOutput out(buffer, settings);
    MonitorOutput::Services services;
    services.lastReplyTimeMs = [] { return qint64(7); };
    out.setServices(services);
    for (size_t i = 1; i + 1 < size; i += 2) {
        const quint8 b = data[i + 1];
        switch (data[i] % 5) {
        case 0:
            out.monitorAppendBusByte(b, true, false);
            break;
        case 1:
            out.monitorAppendBusByte(b, false, false);
            break;
        case 2:
            out.monitorAppendBusByte(b, false, true);
            break;
        case 3:
            out.monitorEchoAscii(QString(QChar(b)), b & 1);
            break;
        default:
            out.monitorAppendStatus(QStringLiteral("s"), MonitorOutput::StatusColour);
            break;
        }
        check(buffer.length() <= settings.maxLen + 64);
    }
    const QString &text = buffer.text();
    check(buffer.modelFromDisplay(buffer.displayLength()) == text.size());
    for (qsizetype i = -1; i <= text.size() + 1; ++i)
        (void)utl::monitorByteInfoAt(text, i);
    (void)buffer.takeJournal();
    return 0;
}
