// Selecting a network node named by a host name decides the connection's
// kind from the text: the resolver is never asked on the user-interface
// thread. The resolver of this test binary counts its calls and answers
// every name of the "stub" domain with "no such name" at once.

#include "AddressStrings.h"
#include "CDeviceList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include <dlfcn.h>
#include <netdb.h>

namespace {

std::atomic<int> g_lookups{0};
constexpr const char *StubDomain = ".stub";

bool inStubDomain(const char *node)
{
    if (!node)
        return false;
    const size_t length = std::strlen(node);
    const size_t suffix = std::strlen(StubDomain);
    return length > suffix && std::strcmp(node + length - suffix, StubDomain) == 0;
}

} // namespace

extern "C" int getaddrinfo(const char *node, const char *service, const struct addrinfo *hints,
                           struct addrinfo **result)
{
    ++g_lookups;
    if (inStubDomain(node))
        return EAI_NONAME;
    using Resolver =
        int (*)(const char *, const char *, const struct addrinfo *, struct addrinfo **);
    static const auto next = reinterpret_cast<Resolver>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return next ? next(node, service, hints, result) : EAI_FAIL;
}

TEST(CDeviceList, SelectingANodeNamedByAHostNameLooksNothingUp)
{
    // The stub answers when it is asked.
    g_lookups = 0;
    addressstrings::HostPort parsed;
    EXPECT_FALSE(
        addressstrings::ParseHostPort(QStringLiteral("reader-7.plant.stub:10001"), &parsed));
    ASSERT_EQ(g_lookups.load(), 1);

    CDeviceList list;
    auto *node = new CDeviceInfo(0x21, QStringLiteral("reader-7.plant.stub"), 0);
    node->m_serial = 7;
    node->m_type = 0x2046;
    node->m_kind = CDeviceInfo::KindApplication;
    CDeviceInfo *kept = list.Merge(node);
    if (kept != node)
        delete node;
    g_lookups = 0;
    list.SetSelected(kept);
    EXPECT_EQ(g_lookups.load(), 0);
    // The host name is the connection's port: a network address.
    QString port;
    quint8 address = 0;
    list.GetConnection(&address, &port, nullptr);
    EXPECT_EQ(port, QStringLiteral("reader-7.plant.stub"));
    EXPECT_EQ(address, 0x21);
    EXPECT_EQ(g_lookups.load(), 0);
}
