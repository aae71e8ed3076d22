// Error numbers in the Windows Sockets numbering and their English texts.
#include "update/net/net_errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <netdb.h>

namespace {

// A row pairs an error number with the exact English text NetSocketErrorDesc returns for it; name
// labels the test.
struct DescCase
{
    const char* name;
    int code;
    const char* text;
};

class ErrorDesc : public ::testing::TestWithParam<DescCase>
{
};

TEST_P(ErrorDesc, Text)
{
    // Each instantiation checks one code.
    EXPECT_EQ(NetSocketErrorDesc(GetParam().code), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ErrorDesc,
    ::testing::Values(
        DescCase{"NoError", 0, "No Error"}, DescCase{"Interrupted", 10004, "Interrupted system call"},
        DescCase{"BadFile", 10009, "Bad file number"}, DescCase{"WouldBlock", 10035, "Operation would block"},
        DescCase{"AddrFamily", 10047, "Address family not supported by protocol family"},
        DescCase{"InUse", 10048, "Address already in use"}, DescCase{"NotAvail", 10049, "Address not available"},
        DescCase{"Reset", 10054, "Connection reset by peer"},
        DescCase{"NotConnected", 10057, "Socket is not connected"},
        DescCase{"AfterShutdown", 10058, "Can't send after socket shutdown"},
        DescCase{"Splice", 10059, "Too many references: can't splice"},
        DescCase{"Refused", 10061, "Connection refused"},
        DescCase{"RemotePath", 10071, "Too many levels of remote in path"},
        DescCase{"Unusable", 10091, "Network sub-system is unusable"},
        DescCase{"Dll", 10092, "WinSock DLL cannot support this application"},
        DescCase{"NotInit", 10093, "WinSock not initialized"}, DescCase{"HostNotFound", 11001, "Host not found"},
        DescCase{"NonAuthoritative", 11002, "Non-authoritative host not found"},
        DescCase{"NonRecoverable", 11003, "Non-recoverable error"}, DescCase{"NoData", 11004, "No Data"},
        DescCase{"GapInTable", 10010, "Not a WinSock error"}, DescCase{"Negative", -1, "Not a WinSock error"},
        DescCase{"BeyondTable", 30000 + ENODEV, "Not a WinSock error"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ErrorText, MessageCarriesTheNumber)
{
    // The message is the description followed by the number, prefixed with a hash, in parentheses.
    // Numbers without an entry get the fallback text in the same form.
    EXPECT_EQ(NetSocketErrorMsgFromCode(10061), "Connection refused (#10061)");
    EXPECT_EQ(NetSocketErrorMsgFromCode(10010), "Not a WinSock error (#10010)");
    // English whatever the user's locale.
    EXPECT_EQ(SysErrorMsgFromCode(ENOENT), "No such file or directory (#2)");
}

// A row pairs an errno value with the Windows Sockets number NetErrorFromErrno returns.
struct ErrnoCase
{
    const char* name;
    int err;
    int code;
};

class ErrnoMap : public ::testing::TestWithParam<ErrnoCase>
{
};

TEST_P(ErrnoMap, BsdNumbering)
{
    // EPIPE and ECONNRESET both give 10054, EPERM gives 10013, and ENODEV, which has no entry,
    // comes back as 30000 + ENODEV.
    EXPECT_EQ(NetErrorFromErrno(GetParam().err), GetParam().code);
}

// The numbers are 10000 + the BSD errno, not the Linux one.
INSTANTIATE_TEST_SUITE_P(
    Table, ErrnoMap,
    ::testing::Values(ErrnoCase{"Again", EAGAIN, 10035}, ErrnoCase{"InProgress", EINPROGRESS, 10036},
                      ErrnoCase{"NotSock", ENOTSOCK, 10038}, ErrnoCase{"AddrInUse", EADDRINUSE, 10048},
                      ErrnoCase{"AddrNotAvail", EADDRNOTAVAIL, 10049}, ErrnoCase{"NetUnreach", ENETUNREACH, 10051},
                      ErrnoCase{"ConnAborted", ECONNABORTED, 10053}, ErrnoCase{"ConnReset", ECONNRESET, 10054},
                      ErrnoCase{"PipeIsReset", EPIPE, 10054}, ErrnoCase{"NotConn", ENOTCONN, 10057},
                      ErrnoCase{"TimedOut", ETIMEDOUT, 10060}, ErrnoCase{"Refused", ECONNREFUSED, 10061},
                      ErrnoCase{"HostUnreach", EHOSTUNREACH, 10065}, ErrnoCase{"Perm", EPERM, 10013},
                      ErrnoCase{"Unmapped", ENODEV, 30000 + ENODEV}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ErrnoMap, ResolverResults)
{
    // Resolver failures map onto the host-lookup numbers 11001 to 11004, and EAI_MEMORY onto
    // 10055. EAI_SYSTEM instead passes its second argument through the errno mapping, so
    // ECONNREFUSED gives 10061.
    EXPECT_EQ(NetErrorFromGai(EAI_NONAME, 0), 11001);
    EXPECT_EQ(NetErrorFromGai(EAI_AGAIN, 0), 11002);
    EXPECT_EQ(NetErrorFromGai(EAI_FAIL, 0), 11003);
    EXPECT_EQ(NetErrorFromGai(EAI_NODATA, 0), 11004);
    EXPECT_EQ(NetErrorFromGai(EAI_MEMORY, 0), 10055);
    EXPECT_EQ(NetErrorFromGai(EAI_SYSTEM, ECONNREFUSED), 10061);
}

} // namespace
