// Device address paths from the command line and from device records: the
// worker's route parser and the device list's path look-ups and merge must
// take any text. The input is split at newlines: the first line is parsed as
// a route, every line is merged into a list as a device path and looked up.

#include "CBusWorker.h"
#include "CDeviceList.h"
#include "CommPortControl.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace {

class NoPort : public CommPortControl
{
public:
    bool Open(const QString &, quint32) override { return false; }
    bool Start() override { return false; }
    bool Stop() override { return true; }
    QString GetPortName() const override { return QString(); }
    quint32 GetBaudRate() const override { return 0; }
    bool IsRunning() const override { return false; }
    void ResetSentCount() override {}
    bool SignalSendComplete() override { return true; }
    CommPortApi *api() override { return nullptr; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Paths are short; a bound keeps every run quick.
    if (size > 1024)
        return 0;
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = text.split(QLatin1Char('\n')).mid(0, 32);
    static NoPort port;
    static CDeviceList scratch;
    static CBusWorker worker(port, scratch, nullptr);
    worker.ParseRoute(lines.value(0), 0);
    worker.ParseRoute(lines.value(0), 0x21);

    CDeviceList list;
    quint8 address = 1;
    for (const QString &line : lines) {
        auto *node = new CDeviceInfo(address++, line, 9600);
        node->m_serial = address;
        node->m_type = 0x10;
        if (list.Merge(node) != node)
            delete node;
        CDeviceInfo *root = list.Lock();
        FindByAddressPath(line, root);
        FindDevice(root, line, 9600, 0x21);
        list.Unlock();
        list.SetConnection(0x21, line, 19200);
    }
    return 0;
}
