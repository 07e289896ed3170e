// Received bytes through Stelvane's bus link and the device node's reply
// checks: the receiver, the reply wait and the readers of identify, address,
// configuration-identity and routed replies must take any byte stream.
// The first byte picks the command; the rest is what the port receives.

#include "AddressStrings.h"
#include "CBusLink.h"
#include "CBusNode.h"
#include "CSearchNode.h"
#include "CommPortApi.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

class SteppedClock : public BusClock
{
public:
    quint64 nowMs() const override { return now; }
    quint64 now = 0;
};

// Hands out the input; a wait without input moves the clock instead of
// sleeping.
class InputPort : public CommPortApi
{
public:
    InputPort(const uint8_t *data, size_t size, SteppedClock &clock)
        : m_data(data)
        , m_size(size)
        , m_clock(clock)
    {}

    bool Write(const quint8 *, int) override { return true; }
    int ReadByte() override { return m_pos < m_size ? m_data[m_pos++] : -1; }
    void FlushInput() override {}
    bool WaitForData(quint32 ms) override
    {
        if (m_pos < m_size)
            return true;
        m_clock.now += ms ? ms : 1;
        return false;
    }
    bool WaitSendComplete(quint32) override { return true; }
    bool SetBaudRate(quint32, char, int, int) override { return true; }
    bool IsSerial() const override { return true; }
    quint32 GetBaudRate() const override { return 9600; }
    QString GetPortName() const override { return QStringLiteral("COM1"); }
    bool IsRunning() const override { return true; }
    bool IsConnected() const override { return true; }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
    SteppedClock &m_clock;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    SteppedClock clock;
    InputPort port(data + 1, size - 1, clock);
    BusAddressing addressing;
    CBusLink link(&port, &addressing, &clock);
    CBusNode node(&link, data[0] & 0x0F ? 0x21 : 0);
    switch (data[0] >> 4) {
    case 0:
        node.IdentifyRetry(200, 3);
        break;
    case 1:
        node.ChangeAddress(0x35);
        break;
    case 2: {
        quint32 a, b, c;
        node.ReadInfoIds(&a, &b, &c);
        break;
    }
    case 3: {
        CSearchNode router(&link, 0x30);
        CBusNode inner(&router, 0x21);
        inner.IdentifyRetry(300, 2);
        break;
    }
    case 4:
        node.ChangeBaudRate(38400);
        break;
    default:
        while (link.WaitReply(200) == 0) {
            link.ReadU32();
            link.TakeRest(2);
        }
        break;
    }
    // The address-string readers that need no name lookup.
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data),
                                             qsizetype(std::min<size_t>(size, 256)));
    addressstrings::SkipAddressPrefixes(text);
    addressstrings::IsComPortName(text);
    addressstrings::GetIpAddress(text);
    addressstrings::GetMacAddress(text);
    addressstrings::GetPathPart(text);
    addressstrings::IsPortSuffix(text);
    return 0;
}
