// Addresses, ports and protocols from text.
#include "update/net/net_errors.h"
#include "update/net/net_resolve.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

namespace {

// One text and whether NetSocketIsDottedIP should accept it as an IPv4 address in dotted form.
struct DottedCase
{
    const char* name;
    const char* text;
    bool dotted;
};

class DottedIP : public ::testing::TestWithParam<DottedCase>
{
};

// Blanks around the text are allowed. It needs exactly four non-empty parts, each at most 255, and
// nothing else. A leading zero ("010") is still accepted here.
TEST_P(DottedIP, Recognised)
{
    EXPECT_EQ(NetSocketIsDottedIP(GetParam().text), GetParam().dotted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DottedIP,
    ::testing::Values(DottedCase{"Plain", "10.0.0.1", true}, DottedCase{"BlanksAround", "  10.0.0.1  ", true},
                      DottedCase{"LeadingDot", ".10.0.0.1", false}, DottedCase{"PartAbove255", "256.1.1.1", false},
                      DottedCase{"LastAbove255", "1.1.1.256", false}, DottedCase{"EmptyPart", "1..2.3", false},
                      DottedCase{"TrailingDot", "1.2.3.", false}, DottedCase{"FiveParts", "1.2.3.4.5", false},
                      DottedCase{"ThreeParts", "1.2.3", false}, DottedCase{"Letters", "1.2.3.4x", false},
                      DottedCase{"Broadcast", "255.255.255.255", true}, DottedCase{"Octal", "010.0.0.1", true}),
    [](const auto& row) { return std::string(row.param.name); });

int fakeResolver(const std::string& name, std::vector<uint32_t>& addrs)
{
    if (name == "256.1.1.1" || name == "bank.test") {
        addrs.push_back(inet_addr("10.1.2.3"));
        addrs.push_back(inet_addr("10.1.2.4"));
        return 0;
    }
    return name == "again.test" ? 11002 : 11001;
}

struct HostCase
{
    const char* name;
    const char* text;
    const char* address; // nullptr: fails with `error`
    const char* error;
};

class ResolveHost : public ::testing::TestWithParam<HostCase>
{
protected:
    // Restored to nullptr afterwards, so later tests do not meet this resolver.
    void SetUp() override { SetNetHostResolver(&fakeResolver); }
    void TearDown() override { SetNetHostResolver(nullptr); }
};

TEST_P(ResolveHost, AddressOrText)
{
    const auto& c = GetParam();
    if (c.address) {
        // The result is compared as text through NetInetNtoa. A name with several addresses yields
        // the first, 10.1.2.3.
        EXPECT_EQ(NetInetNtoa(NetSocketResolveHost(c.text)), c.address);
        return;
    }
    try {
        NetSocketResolveHost(c.text);
        FAIL();
    } catch (const ESocketException& e) {
        EXPECT_STREQ(e.what(), c.error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveHost,
    ::testing::Values(HostCase{"Dotted", " 127.0.0.1 ", "127.0.0.1", nullptr},
                      HostCase{"OctalPart", "010.0.0.1", "8.0.0.1", nullptr},
                      HostCase{"Broadcast", "255.255.255.255", "255.255.255.255", nullptr},
                      HostCase{"NotDottedGoesToResolverFirstAddress", "256.1.1.1", "10.1.2.3", nullptr},
                      HostCase{"Name", "bank.test", "10.1.2.3", nullptr},
                      HostCase{"Empty", "  ", nullptr, "Winsock Resolve Host: '' Invalid Hostname."},
                      HostCase{"Unknown", "nowhere.test", nullptr,
                               "Winsock Resolve Host: Cannot convert host "
                               "address 'nowhere.test' - Host not found "
                               "(#11001)"},
                      HostCase{"TryAgain", "again.test", nullptr,
                               "Winsock Resolve Host: Cannot convert host "
                               "address 'again.test' - Non-authoritative "
                               "host not found (#11002)"}),
    [](const auto& row) { return std::string(row.param.name); });

// A port text and protocol, with either the expected number or, when `value` is -1, the exception
// text.
struct PortCase
{
    const char* name;
    const char* port;
    const char* proto;
    int value; // -1: fails with `error`
    const char* error;
};

class ResolvePort : public ::testing::TestWithParam<PortCase>
{
};

// Ports are read from text, as a number or as a service name, and any failure is thrown as
// ESocketException.
TEST_P(ResolvePort, NumberOrText)
{
    const auto& c = GetParam();
    if (c.value >= 0) {
        EXPECT_EQ(NetSocketResolvePort(c.port, c.proto), c.value);
        return;
    }
    try {
        NetSocketResolvePort(c.port, c.proto);
        FAIL();
    } catch (const ESocketException& e) {
        EXPECT_STREQ(e.what(), c.error);
    }
}

// Leading digits are read and trailing letters ignored, so "80x" gives 80. A name such as "http"
// is looked up for the protocol. 65616 is 65536 + 80, above the 16-bit range. A blank protocol is
// rejected before the port is looked at.
INSTANTIATE_TEST_SUITE_P(Cases, ResolvePort,
                         ::testing::Values(PortCase{"Number", "80", "tcp", 80, nullptr},
                                           PortCase{"TrailingLetter", "80x", "tcp", 80, nullptr},
                                           PortCase{"Service", "http", "tcp", 80, nullptr},
                                           PortCase{"Blanks", " 8080 ", "tcp", 8080, nullptr},
                                           PortCase{"Largest", "65535", "tcp", 65535, nullptr},
                                           // would wrap to 80 and reach another service
                                           PortCase{"Beyond16Bits", "65616", "tcp", -1,
                                                    "Winsock Resolve Port: Invalid Port."},
                                           PortCase{"Empty", "", "tcp", -1, "Winsock Resolve Port: Invalid Port."},
                                           PortCase{"NoProto", "80", " ", -1, "Winsock Resolve Port: Invalid Proto."},
                                           PortCase{"UnknownService", "no-such-service", "tcp", -1,
                                                    "Winsock Resolve Port: Cannot convert port "
                                                    "'no-such-service' - No Data (#11004)"}),
                         [](const auto& row) { return std::string(row.param.name); });

// Numbers are taken as they are; names are trimmed and matched regardless of case. Empty text and
// unknown names fail with different messages, the latter carrying 11004.
TEST(ResolveProto, NamesAndNumbers)
{
    EXPECT_EQ(NetSocketResolveProto("6"), 6);
    EXPECT_EQ(NetSocketResolveProto("tcp"), 6);
    EXPECT_EQ(NetSocketResolveProto(" TCP "), 6);
    EXPECT_EQ(NetSocketResolveProto("udp"), 17);
    EXPECT_EQ(NetSocketResolveProto("raw"), 255);
    EXPECT_EQ(NetSocketResolveProto("icmp"), 1);
    try {
        NetSocketResolveProto("");
        FAIL();
    } catch (const ESocketException& e) {
        EXPECT_STREQ(e.what(), "Winsock Resolve Proto: Invalid Protocol.");
    }
    try {
        NetSocketResolveProto("nonsense");
        FAIL();
    } catch (const ESocketException& e) {
        EXPECT_STREQ(e.what(),
                     "Winsock Resolve Proto: Cannot convert protocol "
                     "'nonsense' - No Data (#11004)");
    }
}

// Every address listed must be dotted and must not start with "127.".
TEST(LocalHost, NameAndAddresses)
{
    EXPECT_FALSE(LocalHostName().empty());
    // Loopback is no address of this machine another one could use.
    for (const auto& a : LocalIPList()) {
        EXPECT_TRUE(NetSocketIsDottedIP(a)) << a;
        EXPECT_NE(a.rfind("127.", 0), 0u) << a;
    }
}

} // namespace
