#include "LoopbackPeer.h"
#include "ScopedRadioList.h"
#include "TestSupport.h"
#include "V7wLib.h"
#include "V7wLibLocate.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Loaded the way the programs load it: by its file name, in the places
// V7wLibLocate.h lists.
void *openLibrary()
{
    static void *handle = [] {
        for (const std::string &path :
             v7wlib::candidatePaths(QCoreApplication::applicationDirPath().toStdString()))
            if (void *h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
                return h;
        return static_cast<void *>(nullptr);
    }();
    return handle;
}

template <typename Fn>
Fn entry(const char *name)
{
    return reinterpret_cast<Fn>(dlsym(openLibrary(), name));
}

} // namespace

// A program looks for the library in its own folder only: no folder of the
// build, no search path of the loader (whoever could write one could put
// code into the program).
TEST(V7wLibLoad, IsLookedForInTheProgramFolderOnly)
{
    EXPECT_EQ(v7wlib::candidatePaths("/opt/tavro"),
              std::vector<std::string>{"/opt/tavro/libv7wlib.so"});
    EXPECT_TRUE(v7wlib::candidatePaths("").empty());
    EXPECT_EQ(v7wlib::candidatePaths(QCoreApplication::applicationDirPath().toStdString()),
              std::vector<std::string>{
                  (QCoreApplication::applicationDirPath() + "/libv7wlib.so").toStdString()});
}

TEST(V7wLibLoad, LoadsByNameAndResolvesEveryEntryPoint)
{
    ASSERT_NE(openLibrary(), nullptr) << dlerror();
    for (const char *name :
         {"V7wLib_Init", "V7wLib_Close", "V7wLib_GetVersion", "V7wLib_AttachedRadios",
          "V7wLib_AttachedRadioIds", "V7wLib_SelRadio", "V7wLib_OpenRadio", "V7wLib_CloseRadio",
          "V7wLib_EnumerateRadio", "V7wLib_EnumerateRadioId", "V7wLib_SendData",
          "V7wLib_NewDataAvailable", "V7wLib_ReceiveData", "V7wLib_GetRegister",
          "V7wLib_SetRegister"})
        EXPECT_NE(dlsym(openLibrary(), name), nullptr) << name;
    // Only the entry points leave the library.
    EXPECT_EQ(dlsym(openLibrary(), "_ZN8usbradio8RadioHub4initEv"), nullptr);
}

// The library's configuration comes from the environment or the user's config
// folder; the test main points XDG_CONFIG_HOME at an empty scratch folder.
TEST(V7wLibLoad, NoConfigurationMeansNoRadioThenAConfiguredRadioCarriesBytes)
{
    ASSERT_NE(openLibrary(), nullptr) << dlerror();
    auto init = entry<V7wLib_VoidFn>("V7wLib_Init");
    auto closeLib = entry<V7wLib_VoidFn>("V7wLib_Close");
    auto attachedRadios = entry<V7wLib_IntPtrFn>("V7wLib_AttachedRadios");
    auto selRadio = entry<V7wLib_IndexFn>("V7wLib_SelRadio");
    auto sendData = entry<V7wLib_SendFn>("V7wLib_SendData");
    auto available = entry<V7wLib_IntPtrFn>("V7wLib_NewDataAvailable");
    auto receiveData = entry<V7wLib_ReceiveFn>("V7wLib_ReceiveData");

    ScopedRadioList radios;
    radios.clear();
    unsetenv("V7WLIB_CONFIG");
    closeLib();
    init();
    int32_t count = -1;
    EXPECT_EQ(attachedRadios(&count), V7W_OK);
    EXPECT_EQ(count, 0);

    LoopbackPeer peer;
    radios.set(ScopedRadioList::radio("E1", "Echo", peer.port()));
    init();
    ASSERT_EQ(attachedRadios(&count), V7W_OK);
    ASSERT_EQ(count, 1);
    ASSERT_EQ(selRadio(0), V7W_OK);
    const uint8_t bytes[] = {0xFD, 0x01, 0x02, 0xFE};
    ASSERT_EQ(sendData(bytes, 4), 4);
    int32_t waiting = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (waiting < 4 && std::chrono::steady_clock::now() < end) {
        ASSERT_EQ(available(&waiting), V7W_OK);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    uint8_t got[4] = {};
    ASSERT_EQ(receiveData(got, 4), 4);
    EXPECT_EQ(0, std::memcmp(got, bytes, 4));
    closeLib();
}
