// The update's download names, in Polish, a server address the client cannot use.
#include "update/http_download.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace {

TEST(UpdateDownload, Ipv6AddressIsRefusedInPolish)
{
    for (const char* url : {"http://[::1]/WG2Akt.bin", "http://[2001:db8::1]:8080/systemy/WG2Akt.bin"}) {
        QBuffer target;
        target.open(QIODevice::ReadWrite);
        const upd::WynikPobrania w = upd::PobieranieHttp().Pobierz(QString::fromLatin1(url), target);
        EXPECT_EQ(w.blad, QStringLiteral("adresy IPv6 nie są obsługiwane; proszę podać nazwę serwera albo adres IPv4"))
            << url;
        EXPECT_EQ(target.size(), 0) << url;
    }
}

} // namespace
