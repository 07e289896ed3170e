// Arbitrary bytes as a simulator configuration: the reader must refuse with
// an error or hand back a configuration within its bounds, never crash.

#include "FuzzCheck.h"
#include "SimConfigReader.h"

#include <QByteArray>
#include <QSet>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Walks the device tree depth first and returns how many devices it holds, nested ones included: a
// router with two plain routed devices gives 3. The one set of names goes through the whole
// recursion, so a routed device may not repeat a name used at any other level.
int countDevices(const std::vector<kelvosim::DeviceConfig> &devices, QSet<QString> &names)
{
    int n = 0;
    for (const kelvosim::DeviceConfig &d : devices) {
        check(!d.name.isEmpty() && !names.contains(d.name));
        names.insert(d.name);
        check(d.address != 0 && d.modelText.size() <= 8);
        // Only a router may have devices behind it; a router with none is accepted.
        check(d.routedDevices.empty() || d.router);
        if (d.concentrator) {
            check(d.concentrator->burstLength >= 1 && d.concentrator->burstLength <= 255);
            check(int(d.concentrator->messages.size()) <= kelvosim::SimConfigReader::MaxMessages);
        }
        check(d.faults.noiseBytes >= 0 && d.faults.dummyBytes >= 0 && d.faults.delayMs >= 0);
        check(d.hfBlock.size() <= 103 && d.uhfImage.size() <= 117 && d.powerTable.size() <= 50);
        check(d.restartMs >= 0 && d.reportIntervalMs >= 1 && d.mifareNoCardMs >= 0);
        check(int(d.tags.size()) <= kelvosim::SimConfigReader::MaxTags);
        check(int(d.pollReplies.size()) <= kelvosim::SimConfigReader::MaxPollReplies);
        for (auto it = d.commandErrors.cbegin(); it != d.commandErrors.cend(); ++it)
            check(it.key() >= 0 && it.key() <= 255 && it.value() >= 0 && it.value() <= 255);
        // Started afresh for each device, so tag names must be unique within a device but may
        // recur on another one.
        QSet<QString> tagNames;
        for (const kelvosim::TagConfig &t : d.tags) {
            check(!t.name.isEmpty() && !tagNames.contains(t.name));
            tagNames.insert(t.name);
            check(!t.uid.isEmpty() && t.blockSize >= 1 && t.blockCount >= 0);
            // Memory may be shorter than the tag's capacity but not longer: 2 blocks of 4 bytes
            // allow up to 8 bytes, and no blocks allow none. The cast makes the product qsizetype,
            // so on 64-bit builds large sizes do not overflow int.
            check(t.memory.size() <= qsizetype(t.blockSize) * t.blockCount);
            // The qMax lets block 0 be listed even when blockCount is 0; with 4 blocks the range
            // is 0 to 3.
            for (int b : t.lockedBlocks)
                check(b >= 0 && b < qMax(1, t.blockCount));
            check(t.rssi.isEmpty() || t.rssi.size() == 2);
            // A leaveMs of -1 is accepted as well, the one negative time allowed here.
            check(t.enterMs >= 0 && t.leaveMs >= -1);
        }
        n += 1 + countDevices(d.routedDevices, names);
    }
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray json(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const std::optional<kelvosim::SimConfig> config =
        kelvosim::SimConfigReader::parse(json, &error);
    // A refusal must come with a message; an empty error text counts as a failure.
    if (!config) {
        check(!error.isEmpty());
        return 0;
    }
    QSet<QString> names;
    const int devices = countDevices(config->devices, names);
    // The count covers nested devices, so MaxDevices bounds the whole tree and not each list. At
    // least one device is required.
    check(devices >= 1 && devices <= kelvosim::SimConfigReader::MaxDevices);
    // A NaN fails both comparisons and infinity fails the second, so neither passes as a scale.
    check(config->timeScale >= 0.001 && config->timeScale <= 1e6);
    check(!config->links.empty() &&
          int(config->links.size()) <= kelvosim::SimConfigReader::MaxLinks);
    // Kept apart from the device names, so a link may share its name with a device.
    QSet<QString> linkNames;
    for (const kelvosim::LinkConfig &l : config->links) {
        check(!l.name.isEmpty() && !linkNames.contains(l.name));
        linkNames.insert(l.name);
        check(int(l.script.size()) <= kelvosim::SimConfigReader::MaxScriptItems);
        for (const kelvosim::ScriptItem &item : l.script)
            check(item.atMs >= 0 &&
                  item.bytes.size() <= 2 * kelvosim::SimConfigReader::MaxDataBytes + 16);
    }
    return 0;
}
