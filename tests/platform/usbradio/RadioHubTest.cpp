/*
 * Checks a hub that offers listed network endpoints as attached radios, passes bytes to and from
 * the selected one and answers with status codes. Tests set the list text, select a radio, which
 * links to a LoopbackPeer, and then send or poll. The list is read on first use, or by init while
 * nothing is selected, so a test sets it before its first call on the hub. A radio's absence after
 * a reset runs on the fixture's clock, which the test moves by hand; bytes and connections arrive
 * in real time, so waits for them have a time limit.
 */
#include "RadioHub.h"
#include "LoopbackPeer.h"
#include "TestFrames.h"
#include "V7wLib.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

using usbradio::ConfigText;
using usbradio::RadioHub;
using Bytes = std::vector<uint8_t>;

namespace {

// A hub on a list the test sets and a clock it steps. Socket waits stay in
// real time; only the radio's drop-out follows the test's clock.
struct HubFixture : ::testing::Test
{
    // list and now come before hub so that they are built first and destroyed last: the hub's two
    // callbacks read them through this.
    std::string list;
    int64_t now = 1000;
    RadioHub hub{[this] { return ConfigText{list, "test", {}}; }, [this] { return now; }};

    static std::string radio(const std::string &serial, uint16_t port,
                             const std::string &extra = {})
    {
        return "serial=" + serial + ";name=Radio " + serial +
               ";endpoint=127.0.0.1:" + std::to_string(port) + (extra.empty() ? "" : ";" + extra) +
               "\n";
    }

    int attached()
    {
        int32_t n = -1;
        EXPECT_EQ(hub.attachedRadios(&n), V7W_OK);
        return n;
    }

    // Polls the radio until `count` bytes have come, in real time.
    Bytes receive(size_t count, int timeoutMs = 2000)
    {
        Bytes got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (got.size() < count && std::chrono::steady_clock::now() < end) {
            int32_t n = 0;
            if (hub.newDataAvailable(&n) < 0)
                break;
            if (n == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            Bytes chunk(static_cast<size_t>(n));
            const int32_t r = hub.receiveData(chunk.data(), n);
            // The bytes counted by newDataAvailable must all be handed out by the next read.
            EXPECT_EQ(r, n);
            got.insert(got.end(), chunk.begin(), chunk.end());
        }
        return got;
    }

    int32_t send(const Bytes &b) { return hub.sendData(b.data(), static_cast<int32_t>(b.size())); }
};

} // namespace

TEST_F(HubFixture, NothingConfiguredMeansNoRadio)
{
    EXPECT_EQ(attached(), 0);
    int32_t ids[50];
    // The size is in bytes, so sizeof ids is 200 for 50 ids.
    EXPECT_EQ(hub.attachedRadioIds(ids, sizeof ids), 0);
    EXPECT_EQ(hub.selRadio(0), V7W_NO_SUCH_RADIO);
    EXPECT_EQ(send({1, 2}), V7W_INVALID_HANDLE);
    int32_t n = 0;
    EXPECT_EQ(hub.newDataAvailable(&n), V7W_INVALID_HANDLE);
    uint8_t record[V7W_RADIO_RECORD_SIZE];
    EXPECT_EQ(hub.enumerateRadio(record, sizeof record), V7W_INVALID_HANDLE);
    int32_t version[3] = {};
    EXPECT_EQ(hub.getVersion(version), V7W_OK);
    // The three parts are folded into one number, for example 1, 0, 7 into 100 + 0 + 7 = 107.
    EXPECT_EQ(version[0] * 100 + version[1] * 10 + version[2], 107);
}

TEST_F(HubFixture, RecordsAndIdLists)
{
    for (int i = 0; i < 55; ++i)
        list += radio("SN" + std::to_string(i), 9, i == 1 ? "converter=1" : "type=4660");
    EXPECT_EQ(attached(), 55);

    // The caller's list holds 50 ids: that many are written and reported.
    int32_t ids[51];
    ids[50] = -7;
    // 200 bytes hold 200 / 4 = 50 ids though 55 radios are attached. The array's 51st entry is a
    // sentinel that the call must leave at -7.
    ASSERT_EQ(hub.attachedRadioIds(ids, 200), 50);
    EXPECT_EQ(ids[50], -7);
    // Three bytes hold no whole id, so none is reported, and it is no error.
    EXPECT_EQ(hub.attachedRadioIds(ids, 3), 0);
    EXPECT_EQ(hub.attachedRadioIds(nullptr, 8), V7W_INVALID_PARAMETER);

    uint8_t record[V7W_RADIO_RECORD_SIZE + 4];
    std::memset(record, 0xAA, sizeof record);
    ASSERT_EQ(hub.enumerateRadioId(ids[1], record, V7W_RADIO_RECORD_SIZE), V7W_OK);
    // The 16-bit type is stored low byte first, at offset 6; the texts start at offsets 12 and
    // 272.
    EXPECT_EQ(record[6] | (record[7] << 8), V7W_DEVICE_TYPE_CONVERTER);
    EXPECT_STREQ(reinterpret_cast<char *>(record + 12), "SN1");
    EXPECT_STREQ(reinterpret_cast<char *>(record + 272), "Radio SN1");
    EXPECT_EQ(record[V7W_RADIO_RECORD_SIZE], 0xAA); // nothing written past the record
    int32_t id = 0;
    std::memcpy(&id, record, 4);
    EXPECT_EQ(id, ids[1]);

    EXPECT_EQ(hub.enumerateRadioId(ids[1], record, V7W_RADIO_RECORD_SIZE - 1),
              V7W_BUFFER_TOO_SMALL);
    EXPECT_EQ(hub.enumerateRadioId(-5, record, V7W_RADIO_RECORD_SIZE), V7W_NO_SUCH_RADIO);
}

TEST_F(HubFixture, BytesPassBothWaysThroughTheSelectedRadio)
{
    LoopbackPeer peer; // echo
    LoopbackPeer other;
    list = radio("A", other.port()) + radio("B", peer.port());
    ASSERT_EQ(hub.selRadio(1), V7W_OK);
    ASSERT_EQ(hub.selRadio(1), V7W_OK); // selected again: same link
    const Bytes bytes{0xFF, 0xFF, 0xFD, 0x21, 0x11, 0x02, 0x18, 0x0A, 0xFE};
    EXPECT_EQ(send(bytes), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(receive(bytes.size()), bytes);
    // Two selections and one connection: choosing the radio again kept the link. A was never
    // selected, so its peer saw none.
    EXPECT_EQ(peer.connections(), 1);
    EXPECT_EQ(other.connections(), 0);

    uint8_t record[V7W_RADIO_RECORD_SIZE];
    ASSERT_EQ(hub.enumerateRadio(record, sizeof record), V7W_OK);
    EXPECT_STREQ(reinterpret_cast<char *>(record + 12), "B");

    // Partial reads hand out the oldest bytes first.
    peer.push({1, 2, 3, 4, 5});
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int32_t waiting = 0;
    // The five bytes may arrive in pieces; the read of two below should start with all of them
    // waiting.
    while (waiting < 5 && std::chrono::steady_clock::now() < end) {
        ASSERT_EQ(hub.newDataAvailable(&waiting), V7W_OK);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(waiting, 5);
    uint8_t two[2];
    EXPECT_EQ(hub.receiveData(two, 2), 2);
    EXPECT_EQ(two[0], 1);
    EXPECT_EQ(receive(3), (Bytes{3, 4, 5}));

    // Opening makes the link anew; closing ends the selection.
    EXPECT_EQ(hub.openRadio(1), V7W_OK);
    EXPECT_TRUE(peer.waitConnections(2, 2000));
    EXPECT_EQ(hub.closeRadio(0), V7W_OK);
    // With nothing selected, the missing selection is reported before the arguments are looked at,
    // even for a null buffer. Once a radio is selected again, the same null call gives
    // V7W_INVALID_PARAMETER.
    EXPECT_EQ(send(bytes), V7W_INVALID_HANDLE);
    EXPECT_EQ(send({}), V7W_INVALID_HANDLE);
    EXPECT_EQ(hub.sendData(nullptr, 3), V7W_INVALID_HANDLE);
    ASSERT_EQ(hub.selRadio(1), V7W_OK);
    EXPECT_EQ(hub.sendData(nullptr, 3), V7W_INVALID_PARAMETER);
    EXPECT_EQ(hub.receiveData(nullptr, -1), V7W_INVALID_PARAMETER);
}

TEST_F(HubFixture, ConverterKeepsItsBaudRateInRegisterOne)
{
    LoopbackPeer peer;
    list = radio("C", peer.port(), "converter=1;baud=19200") + radio("P", peer.port());
    ASSERT_EQ(hub.selRadio(0), V7W_OK);
    int32_t baud = 0;
    ASSERT_EQ(hub.getRegister(1, &baud), V7W_OK);
    EXPECT_EQ(baud, 19200);
    struct Case
    {
        int32_t set;
        int32_t result;
        int32_t reads;
    };
    // The cases run in order on one register. 10000 is not kept as given and reads back as 9600,
    // 1000000 as 921600; 0 is refused, so the read still gives the 921600 of the case before.
    const Case cases[] = {
        {38400, V7W_OK, 38400},    {115200, V7W_OK, 115200},           {10000, V7W_OK, 9600},
        {1000000, V7W_OK, 921600}, {0, V7W_INVALID_PARAMETER, 921600},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(hub.setRegister(1, c.set), c.result) << c.set;
        ASSERT_EQ(hub.getRegister(1, &baud), V7W_OK);
        EXPECT_EQ(baud, c.reads) << c.set;
    }
    EXPECT_EQ(hub.setRegister(16, 1), V7W_OUT_OF_BOUNDS);
    EXPECT_EQ(hub.getRegister(-1, &baud), V7W_OUT_OF_BOUNDS);
    EXPECT_EQ(hub.getRegister(1, nullptr), V7W_INVALID_PARAMETER);

    // Any other radio keeps what is written.
    ASSERT_EQ(hub.selRadio(1), V7W_OK);
    EXPECT_EQ(hub.setRegister(1, 12345), V7W_OK);
    ASSERT_EQ(hub.getRegister(1, &baud), V7W_OK);
    EXPECT_EQ(baud, 12345);
}

TEST_F(HubFixture, ResetCommandMakesTheRadioDropOutForItsDelay)
{
    LoopbackPeer peer;
    LoopbackPeer still;
    list = radio("R", peer.port(), "resetDelay=2000") + radio("S", still.port());
    ASSERT_EQ(hub.selRadio(0), V7W_OK);
    // The hub passes the reset command on in full and also recognises it, which starts the radio's
    // absence.
    const Bytes reset = testframes::command(0x21, 0x11, 1);
    EXPECT_EQ(send(reset), static_cast<int32_t>(reset.size()));
    EXPECT_TRUE(peer.waitReceived(reset.size(), 2000)); // the device got it

    EXPECT_EQ(attached(), 1);
    int32_t ids[50];
    ASSERT_EQ(hub.attachedRadioIds(ids, sizeof ids), 1);
    // The radio is still selected, so the answer is that it is not present, and not an invalid
    // handle.
    EXPECT_EQ(send({1}), V7W_RADIO_NOT_PRESENT);
    int32_t n = 0;
    EXPECT_EQ(hub.newDataAvailable(&n), V7W_RADIO_NOT_PRESENT);

    // The drop-out began at 1000 on the test's clock and lasts 2000: at 2999 only S is attached,
    // at 3000 both are.
    now += 1999;
    EXPECT_EQ(attached(), 1);
    now += 1;
    EXPECT_EQ(attached(), 2);
    // Back again: the selection holds and the link is made anew.
    const Bytes hello{0x42};
    EXPECT_EQ(send(hello), 1);
    EXPECT_EQ(receive(1), hello);
    EXPECT_EQ(peer.connections(), 2);
}

TEST_F(HubFixture, EndpointClosingIsADeviceRestart)
{
    LoopbackPeer peer;
    list = radio("R", peer.port(), "resetDelay=500");
    ASSERT_EQ(hub.selRadio(0), V7W_OK);
    ASSERT_TRUE(peer.waitConnections(1, 2000));
    // No reset command is sent here: the peer ending the connection is enough to start the
    // absence, once the polling below notices it.
    peer.dropClient();
    // The loss shows on the next poll.
    int32_t n = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (hub.newDataAvailable(&n) == V7W_OK && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(attached(), 0);
    // The test's clock has stood at 1000 all through the real-time wait, so 500 is the whole
    // delay.
    now += 500;
    EXPECT_EQ(attached(), 1);
    EXPECT_EQ(send({7}), 1);
    EXPECT_TRUE(peer.waitConnections(2, 2000));
}

TEST_F(HubFixture, WithoutResetDelayTheRadioStays)
{
    LoopbackPeer peer;
    list = radio("R", peer.port(), "resetDelay=0");
    ASSERT_EQ(hub.selRadio(0), V7W_OK);
    const Bytes reset = testframes::command(0x21, 0x11, 1);
    EXPECT_EQ(send(reset), static_cast<int32_t>(reset.size()));
    EXPECT_EQ(attached(), 1);
    // The echo still comes back, so with a delay of 0 the reset command is passed on like other
    // bytes.
    EXPECT_EQ(receive(reset.size()), reset);
}

// A radio that stays while its endpoint goes away reports the lost link as a
// failure of the poll, never as a success with fewer bytes than it announced,
// and links again on the next call.
TEST_F(HubFixture, LostLinkWithoutResetDelayFailsThePollOnce)
{
    LoopbackPeer peer;
    list = radio("R", peer.port(), "resetDelay=0");
    ASSERT_EQ(hub.selRadio(0), V7W_OK);
    ASSERT_TRUE(peer.waitConnections(1, 2000));
    peer.dropClient();
    int32_t n = 0;
    int32_t r = V7W_OK;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while ((r = hub.newDataAvailable(&n)) == V7W_OK && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The loop keeps the result that ended it, so this sees the failing poll itself; another poll
    // would already link again.
    EXPECT_EQ(r, V7W_RADIO_NOT_RESPONDING);
    EXPECT_EQ(attached(), 1);
    EXPECT_EQ(send({7}), 1);
    EXPECT_TRUE(peer.waitConnections(2, 2000));
}

TEST_F(HubFixture, EndpointDownMeansNotResponding)
{
    uint16_t closedPort;
    {
        // The peer is destroyed at the end of the block, which leaves a port number with nobody
        // listening.
        LoopbackPeer gone;
        closedPort = gone.port();
    }
    list = radio("X", closedPort);
    EXPECT_EQ(attached(), 1); // the radio is there, its device is not
    EXPECT_EQ(hub.selRadio(0), V7W_RADIO_NOT_RESPONDING);
    EXPECT_EQ(send({1}), V7W_RADIO_NOT_RESPONDING);
}

TEST_F(HubFixture, InitReadsTheListAgainOnlyWhileNothingIsSelected)
{
    LoopbackPeer peer;
    list = radio("A", peer.port());
    ASSERT_EQ(hub.init(), V7W_OK);
    int32_t idA = 0;
    ASSERT_EQ(hub.attachedRadioIds(&idA, 4), 1);
    ASSERT_EQ(hub.selRadio(0), V7W_OK);

    list = radio("B", peer.port()) + radio("A", peer.port());
    hub.init();
    EXPECT_EQ(attached(), 1); // a radio is selected: the list stays

    // Closing drops the selection, so this init takes the new list.
    hub.close();
    hub.init();
    int32_t ids[2] = {};
    ASSERT_EQ(hub.attachedRadioIds(ids, sizeof ids), 2);
    EXPECT_EQ(ids[1], idA); // the same radio keeps its id
    EXPECT_NE(ids[0], idA);

    // An entry without an endpoint is an error and lists no radio; A beside it stays usable.
    list = "serial=bad\n" + radio("A", peer.port());
    hub.init();
    EXPECT_EQ(attached(), 1);
    EXPECT_EQ(hub.configErrors().size(), 1u);
}

// Stelvane calls from its port threads and worker at once.
TEST_F(HubFixture, CallsFromSeveralThreads)
{
    LoopbackPeer peer;
    list = radio("A", peer.port());
    ASSERT_EQ(hub.selRadio(0), V7W_OK);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is taken by value because the loop changes it while the threads run.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                int32_t n = 0;
                const uint8_t b = static_cast<uint8_t>(t);
                // Threads 1 and 3 poll, 0 and 2 send one byte per round, which makes 2 * 200 = 400
                // bytes for the peer.
                if ((t % 2 ? hub.newDataAvailable(&n) : hub.sendData(&b, 1)) < 0)
                    ++failures;
                if (hub.attachedRadios(&n) != V7W_OK || n != 1)
                    ++failures;
            }
        });
    }
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(peer.waitReceived(400, 2000));
}
