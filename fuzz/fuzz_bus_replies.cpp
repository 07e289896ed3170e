// Arbitrary bus replies through the reply dispatcher, the version reply and
// the tag-data replies with fakes behind them. Input: the device type (two
// bytes), the option bits of the fakes and the settings (one byte), then the
// unstuffed frame as the bus control decodes it.

#include "BusReply.h"
#include "BusReplyDispatcher.h"
#include "KelvoFrame.h"
#include "MimicTable.h"
#include "ReaderState.h"
#include "ReplyClock.h"
#include "ReplyFuzzHost.h"
#include "ReplySettings.h"
#include "TagReplies.h"
#include "VersionReply.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3 || size > 4096)
        return 0;
    const unsigned options = data[2];
    const QByteArray frame(reinterpret_cast<const char *>(data + 3), qsizetype(size - 3));

    ReaderState state;
    state.identity.deviceType = data[0] << 8 | data[1];
    ReplySettings settings;
    settings.showAscii = options & 128;
    settings.dataType0Like1 = !(options & 1);
    settings.requestRegionCode = options & 2;
    ReplyClock clock(state);
    ReplyFuzzHost host(options);
    MimicTable mimic;
    mimic.set(0x4711, 0x20D5);
    VersionReply version(state, settings);
    version.setServices({&host, &host, &mimic, nullptr, nullptr, nullptr});
    TagReplies tags(state, settings);
    tags.setServices({&host, &host});
    BusReplyDispatcher dispatcher(state, clock, settings);
    dispatcher.setServices({&host, &host, nullptr, &tags, &version});

    for (bool tagged : {false, true}) {
        const KelvoFrame decoded = KelvoFrame::decode(frame, tagged);
        dispatcher.handleMessage(BusReply{decoded.fields.rxCMD, decoded});
        if (state.replyActivity.handlerBusy)
            std::abort();
    }
    // Nothing these handlers read can be too short: the reads are bounded.
    if (host.unexpected != 0)
        std::abort();
    return 0;
}
