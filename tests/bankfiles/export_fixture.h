#pragma once
// A payer, two own accounts and four orders with Polish letters, as the
// tables hold them (Windows-1250), for the bank-file tests and benchmarks.
#include "bankfiles/export_build.h"
#include "core/records.h"

#include <QDateTime>
#include <string>
#include <vector>

namespace efx {

// 12 March 2015, 14:03:27.
inline QDateTime chwila()
{
    return QDateTime(QDate(2015, 3, 12), QTime(14, 3, 27));
}

inline ParametryEksportu parametry()
{
    ParametryEksportu p;
    p.NazwaZleceniodawcy = "\x8Clusarnia \x8F"
                           "d\x9F"
                           "b\xB3o Sp. z o.o."; // Ślusarnia Źdźbło Sp. z o.o.
    p.UlicaZleceniodawcy = "ul. W\xB9ska 7"; // ul. Wąska 7
    p.MiejscowoscZleceniodawcy = "00-950 \xA3\xF3"
                                 "d\x9F"; // 00-950 Łódź
    return p;
}

inline TRachunekWlasny rachunek()
{
    TRachunekWlasny r;
    r.Nr_r = 1;
    r.Nr_rach = "46 9901 0001 1234 5678 9012 3456";
    r.Opis = "Rachunek bie\xBF\xB9"
             "cy"; // Rachunek bieżący
    r.Zapis = "T";
    r.PA = "brak";
    r.RF = "ZLEC/2015/03";
    return r;
}

inline Amount kwota(const char* text)
{
    return *Amount::parse(text);
}

// An ordinary transfer: colon in the title, Polish letters everywhere.
inline TPrzelew przelew()
{
    TPrzelew z;
    z.Nr = 11;
    z.Nr_r = 1;
    z.NA = "Hurtownia Ogrodnicza Ziele\xF1 Sp\xF3\xB3ka Cywilna Nowak i W\xB9s";
    z.ID = "35 9870 0044 0000 1234 5678 9012";
    z.UL = "ul. Kwiatowa 3/5";
    z.PT = "30-001 Krak\xF3w";
    z.TO = "Faktura FV/12/2015: cz\xEA\x9C"
           "ci zamienne"; // części
    z.SO = 43;
    z.KO = kwota("12,34");
    z.Zapis = "T";
    return z;
}

// A salary with no export mark at all (as imported rows are).
inline TPrzelew wynagrodzenie()
{
    TPrzelew z;
    z.Nr = 12;
    z.Nr_r = 1;
    z.NA = "Kowalski Jan";
    z.ID = "56987000440000987654321098";
    z.UL = "ul. Polna 1";
    z.PT = "31-100 Krak\xF3w";
    z.TO = "za marzec 2015";
    z.SO = 60;
    z.KO = kwota("0,66");
    return z;
}

// A social-insurance contribution; period month then year.
inline TPrzelew zus()
{
    TPrzelew z;
    z.Nr = 13;
    z.Nr_r = 1;
    z.NA = "Zak\xB3"
           "ad Ubezpiecze\xF1 Spo\xB3"
           "ecznych";
    z.ID = "83 10101023 0000261395100000";
    z.PT = "Warszawa";
    z.TO = "Przelew na ZUS";
    z.SO = 340;
    z.KO = kwota("1500,00");
    z.ZS = "T";
    z.TD = "R";
    z.ND = "123456785";
    z.NP = "1234563218";
    z.TW = "S";
    z.D1 = "032015";
    z.D2 = "01";
    z.Zapis = "T";
    return z;
}

// A tax-office payment.
inline TPrzelew podatek()
{
    TPrzelew z;
    z.Nr = 14;
    z.Nr_r = 1;
    z.NA = "Urz\xB9"
           "d Skarbowy Krak\xF3w-Podg\xF3rze";
    z.ID = "29 1010 0071 2223 0000 0000 0000";
    z.UL = "ul. Wadowicka 10";
    z.PT = "30-415 Krak\xF3w";
    z.TO = "PIT-4R za 2014";
    z.SO = 342;
    z.KO = kwota("250,5");
    z.ZS = "U";
    z.TD = "N";
    z.ND = "6792694219";
    z.OK = "14R";
    z.SY = "PIT4R";
    z.RF = "US/1";
    z.Zapis = "T";
    return z;
}

inline std::vector<TPrzelew> zlecenia()
{
    return {przelew(), wynagrodzenie(), zus(), podatek()};
}

// The payer's values as they stand in a file (ISO-8859-2).
inline const std::string kPlatnikIso = "NA\xA6lusarnia \xAC"
                                       "d\xBC"
                                       "b\xB3o Sp. z o.o.:ULul. W\xB1ska 7:PT00-950 \xA3\xF3"
                                       "d\xBC:";

// Many ordinary orders on one account, for the limit and the benchmark.
inline std::vector<TPrzelew> wieleZlecen(int n)
{
    std::vector<TPrzelew> v;
    v.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        TPrzelew z = przelew();
        z.Nr = 1000 + i;
        z.KO = Amount::fromGrosze(100 + i);
        v.push_back(std::move(z));
    }
    return v;
}

} // namespace efx
