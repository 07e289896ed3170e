// Arbitrary bytes as a simulator configuration: the reader must refuse with
// an error or hand back a configuration within its bounds, never crash.

#include "SimConfigReader.h"

#include <QByteArray>
#include <QSet>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

int countDevices(const std::vector<kelvosim::DeviceConfig> &devices, QSet<QString> &names)
{
    int n = 0;
    for (const kelvosim::DeviceConfig &d : devices) {
        check(!d.name.isEmpty() && !names.contains(d.name));
        names.insert(d.name);
        check(d.address != 0 && d.modelText.size() <= 8);
        check(d.routedDevices.empty() || d.router);
        if (d.concentrator) {
            check(d.concentrator->burstLength >= 1 && d.concentrator->burstLength <= 255);
            check(int(d.concentrator->messages.size()) <= kelvosim::SimConfigReader::MaxMessages);
        }
        check(d.faults.noiseBytes >= 0 && d.faults.dummyBytes >= 0 && d.faults.delayMs >= 0);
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
    if (!config) {
        check(!error.isEmpty());
        return 0;
    }
    QSet<QString> names;
    const int devices = countDevices(config->devices, names);
    check(devices >= 1 && devices <= kelvosim::SimConfigReader::MaxDevices);
    check(!config->links.empty() &&
          int(config->links.size()) <= kelvosim::SimConfigReader::MaxLinks);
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
