// The update's download names, in Polish, a server address the client cannot
// use, and goes nowhere with it.
#include "update/http_download.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace {

// One address: the URL passed to the download and the exact Polish message expected in blad.
struct AddressCase
{
    const char* name;
    const char* url;
    const char* message; // UTF-8
};

void PrintTo(const AddressCase& c, std::ostream* os)
{
    *os << c.name;
}

class UpdateDownloadAddress : public testing::TestWithParam<AddressCase>
{
};

// The download must refuse the address with the given message and write nothing to the target.
TEST_P(UpdateDownloadAddress, IsRefusedInPolish)
{
    QBuffer target;
    target.open(QIODevice::ReadWrite);
    const upd::WynikPobrania w = upd::PobieranieHttp().Pobierz(QString::fromLatin1(GetParam().url), target);
    EXPECT_EQ(w.blad, QString::fromUtf8(GetParam().message));
    EXPECT_EQ(target.size(), 0);
}

// The expected messages are compared in full. The file holds them as UTF-8 because they carry
// Polish letters.
const char* const kIpv6 = "adresy IPv6 nie są obsługiwane; proszę podać nazwę serwera albo adres IPv4";
const char* const kPort = "numer portu w adresie serwera jest błędny";

// 65616 is beyond 65535 and port 0 is refused as well. "18161x" is refused as a whole rather than
// read as 18161.
INSTANTIATE_TEST_SUITE_P(
    Urls, UpdateDownloadAddress,
    testing::Values(AddressCase{"Ipv6", "http://[::1]/WG2Akt.bin", kIpv6},
                    AddressCase{"Ipv6WithPort", "http://[2001:db8::1]:8080/systemy/WG2Akt.bin", kIpv6},
                    // Never the port of the digits before the junk.
                    AddressCase{"PortWithTrailingText", "http://127.0.0.1:18161x/systemy/WG2Akt.bin", kPort},
                    AddressCase{"PortBeyond16Bits", "http://127.0.0.1:65616/systemy/WG2Akt.bin", kPort},
                    AddressCase{"PortZero", "http://127.0.0.1:0/systemy/WG2Akt.bin", kPort}),
    [](const testing::TestParamInfo<AddressCase>& i) { return std::string(i.param.name); });

} // namespace
