// ASCII reader replies through the assembler and its parsers (version,
// configuration, status) with fakes behind them. Input: the device type selector and the fakes'
// option bits (one byte each), then the received characters, cut into chunks at every 0xFF byte
// (which is itself dropped).

#include "AsciiReplies.h"
#include "ConfigReplies.h"
#include "ReaderState.h"
#include "ReaderStatusPanel.h"
#include "ReplyClock.h"
#include "ReplyFuzzHost.h"
#include "ReplyParserSet.h"
#include "ReplySettings.h"
#include "StatusFuzzHost.h"
#include "StatusReplies.h"
#include "VersionReply.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Wires an ASCII reply assembler to a version handler and to configuration and status parsers,
// then feeds it the received characters chunk by chunk. One ReaderState is shared by the clock,
// the assembler and the parsers, so a chunk can be affected by what earlier chunks left there. The
// services are set before the first chunk arrives. Everything mutable is local, so no state passes
// from one input to the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The lower bound covers both leading bytes and keeps size - 2 from wrapping; a size of
    // exactly 2 leaves empty input.
    if (size < 2 || size > 8192)
        return 0;
    static const qint32 types[] = {0x2026, 0x2036, 0x20D5, 0x203C};
    ReaderState state;
    state.busMode = false;
    // The modulus must match the length of types. A first byte of 6 gives index 2, hence 0x20D5.
    state.identity.deviceType = types[data[0] % 4];
    // One byte drives several switches that overlap: 0x88 turns showAscii on, reaches the host
    // whole, and reaches the diagnostics fake as 0x11 after the shift by 3.
    const unsigned options = data[1];
    ReplySettings settings;
    settings.showAscii = options & 128;
    ReplyClock clock(state);
    ReplyFuzzHost host(options);
    VersionReply version(state, settings);
    version.setServices({.host = &host,
                         .statusLine = &host,
                         .trace = &host.trace,
                         .broadcaster = &host.broadcaster,
                         .rules = &host,
                         .windows = &host,
                         .statusWindow = &host,
                         .hob = &host,
                         .regionStep = &host,
                         .devices = &host,
                         .readerConfig = &host,
                         .uhf = &host});
    AsciiReplies ascii(state, clock, settings);
    // Without a configuration window: the configuration reply only
    // acknowledges.
    ConfigReplies configReplies(state);
    configReplies.setServices({.trace = &host.trace,
                               .statusLine = &host,
                               .hob = &host,
                               .data = &host,
                               .devices = &host,
                               .readerConfig = &host,
                               .uhf = &host,
                               .diagnosticsAndEpc = &host});
    StatusFuzzHost diagnostics(options >> 3);
    ReaderStatusPanel panel;
    StatusReplies statusReplies(state);
    statusReplies.setServices({.windows = &diagnostics,
                               .data = &host,
                               .statusLine = &host,
                               .panel = &panel,
                               .diagnosticsAndEpc = &host});
    ReplyParserSet parsers({&configReplies, &statusReplies, nullptr});
    ascii.setServices({.replyHost = &host,
                       .trace = &host.trace,
                       .statusLine = &host,
                       .parsers = &parsers,
                       .version = &version,
                       .data = &host,
                       .readerConfig = &host});

    const QByteArray input(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    // Adjacent 0xFF bytes yield an empty chunk, which is passed on as well, so the assembler must
    // accept a call without characters.
    for (const QByteArray &chunk : input.split('\xFF'))
        ascii.assembleAsciiFrame(chunk);
    // Checked once, after the last chunk. An unfinished reply may remain in the buffer, but not
    // one longer than MaxReplyLength.
    if (host.unexpected != 0 || ascii.buffer().size() > AsciiReplies::MaxReplyLength)
        std::abort();
    return 0;
}
