#include "CfgDevice.h"
#include "CModelLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <thread>

TEST(CfgDevice, PrepareImageKeepsAFilesBytesAndClearsADevices)
{
    CfgDevice file;
    file.fileEntry = true;
    file.image.assign(200, 0x5A);
    file.imageDirty = false;
    EXPECT_TRUE(file.PrepareImage(100));
    EXPECT_EQ(file.image, std::vector<uint8_t>(200, 0x5A));
    EXPECT_FALSE(file.imageDirty);

    CfgDevice device;
    device.image.assign(200, 0x5A);
    device.imageDirty = false;
    device.imageValid = true;
    EXPECT_TRUE(device.PrepareImage(100));
    EXPECT_EQ(std::vector<uint8_t>(device.image.begin(), device.image.begin() + 100),
              std::vector<uint8_t>(100, 0));
    EXPECT_EQ(std::vector<uint8_t>(device.image.begin() + 100, device.image.end()),
              std::vector<uint8_t>(100, 0x5A));
    EXPECT_TRUE(device.imageDirty);
    EXPECT_FALSE(device.imageValid);
}

// The model's lock is the one counter of its users: a holder and a waiter
// both count, a refused try does not.
TEST(CModelLock, CountsHoldersAndWaitersOnly)
{
    CModelLock lock;
    EXPECT_EQ(lock.pendingUsers(), 0);
    lock.lock();
    lock.lock();
    EXPECT_EQ(lock.pendingUsers(), 2) << "re-entered";
    // A try counts while it tries, so the holder lets go only once the
    // refused try is over and the waiter counts.
    std::atomic<bool> refused{false};
    std::thread other([&] {
        EXPECT_FALSE(lock.try_lock());
        refused = true;
        ModelLockGuard guard(lock); // waits for the holder
    });
    while (!refused)
        std::this_thread::yield();
    while (lock.pendingUsers() < 3)
        std::this_thread::yield();
    lock.unlock();
    lock.unlock();
    other.join();
    EXPECT_EQ(lock.pendingUsers(), 0);
}
