// Arbitrary bus replies through the reply dispatcher, the version reply,
// the tag-data, configuration, status and programming-information replies
// with fakes behind them. Input: the device type (two
// bytes), the option bits of the fakes and the settings (one byte), then the
// unstuffed frame as the bus control decodes it.

#include "BusReply.h"
#include "BusReplyDispatcher.h"
#include "ConfigReplies.h"
#include "ConfigReplyHost.h"
#include "KelvoFrame.h"
#include "MimicTable.h"
#include "ReaderState.h"
#include "ReaderStatusPanel.h"
#include "ReplyClock.h"
#include "ReplyFuzzHost.h"
#include "ReplyParserSet.h"
#include "ReplySettings.h"
#include "StatusFuzzHost.h"
#include "StatusReplies.h"
#include "TagReplies.h"
#include "VersionReply.h"
#include "modGetReadersProgramming.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Drives the bus reply dispatcher with one frame, decoded once untagged and once tagged.
// FuzzConfig takes the place of the configuration window: it answers from an option bit and checks
// the channel text it is handed. The dispatcher reaches the version and tag handlers directly and
// the configuration, status and programming parsers through the parser set. All of them work on
// one ReaderState, so the tagged pass starts from whatever the untagged pass left behind.
class FuzzConfig : public ConfigReplyHost
{
public:
    explicit FuzzConfig(unsigned options)
        : m_options(options)
    {}
    bool readerStatusWindowOption() const override { return m_options & 1; }
    void showFreeChannels(const QString &text) override
    {
        // The free-channel text must take exactly three characters per channel, whatever the reply
        // contained; any other length ends the run.
        if (text.size() != ConfigReplies::ChannelCount * 3)
            std::abort();
    }

private:
    unsigned m_options;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Three bytes of header come before the frame, so a size of 3 is accepted and decodes an empty
    // frame.
    if (size < 3 || size > 4096)
        return 0;
    const unsigned options = data[2];
    const QByteArray frame(reinterpret_cast<const char *>(data + 3), qsizetype(size - 3));

    ReaderState state;
    // High byte first: 0x20 followed by 0xD5 gives 0x20D5. Any 16-bit type can occur here, known
    // to the handlers or not.
    state.identity.deviceType = data[0] << 8 | data[1];
    ReplySettings settings;
    settings.showAscii = options & 128;
    // Inverted, and fed by the same bit as readerStatusWindowOption, so the two are never both
    // true. Options of 0x83 give showAscii on, this off, requestRegionCode on and the window
    // option on.
    settings.dataType0Like1 = !(options & 1);
    settings.requestRegionCode = options & 2;
    ReplyClock clock(state);
    ReplyFuzzHost host(options);
    MimicTable mimic;
    mimic.set(0x4711, 0x20D5);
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
                         .mimic = &mimic,
                         .devices = &host,
                         .readerConfig = &host,
                         .uhf = &host});
    TagReplies tags(state, settings);
    tags.setServices({.data = &host, .statusLine = &host, .diagnosticsAndEpc = &host});
    // Has to exist before the configuration parser gets its services, because the error-code
    // callback there captures it by reference. Its own services are set last, since they need the
    // finished parser set.
    BusReplyDispatcher dispatcher(state, clock, settings);
    FuzzConfig config(options);
    ConfigReplies configReplies(state);
    configReplies.setServices(
        {.config = &config,
         .trace = &host.trace,
         .statusLine = &host,
         .showErrorCode = [&](int code) { dispatcher.showErrorCode({}, code); },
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
    // The programming-information request runs for odd device types.
    modGetReadersProgramming programming(state);
    programming.progInfoActive = data[1] & 1;
    ReplyParserSet parsers({&configReplies, &statusReplies, &programming});
    dispatcher.setServices({.host = &host,
                            .statusLine = &host,
                            .log = &host,
                            .stressTest = &host,
                            .plot = &host,
                            .parsers = &parsers,
                            .tags = &tags,
                            .version = &version,
                            .data = &host,
                            .devices = &host,
                            .diagnosticsAndEpc = &host});

    // Both readings of the same bytes are tried because the flag changes only how the frame is
    // decoded, not which handlers may see it.
    for (bool tagged : {false, true}) {
        const KelvoFrame decoded = KelvoFrame::decode(frame, tagged);
        dispatcher.handleMessage(BusReply{decoded.fields.rxCMD, decoded});
        // Tested after each pass, so a busy flag left set by the untagged message is caught before
        // the tagged one could clear it.
        if (state.replyActivity.handlerBusy)
            std::abort();
    }
    // Nothing these handlers read can be too short: the reads are bounded.
    if (host.unexpected != 0)
        std::abort();
    return 0;
}
