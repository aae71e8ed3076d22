/*
 * Builds the export results and report data that the report tests share. wynik numbers orders with
 * one counter across all blocks, so amounts keep rising from block to block. It adds each order's
 * amount in grosze both to its block's sum and to the overall sum. dane supplies fixed payer, file
 * and signature details, with the signature marked as known.
 */
#pragma once
// Export build results made by hand for the report tests: `liczby[i]`
// orders on own account i + 1, amounts 1,00 zł, 2,00 zł, ...
#include "bankfiles/export_build.h"
#include "reports/export_report.h"

#include <string>
#include <vector>

namespace testy {

inline const char* const kRachunekWlasny = "45102055581111222233334444"; // "45 1020 5558 1111 2222 3333 4444"
inline const char* const kRachunekOdbiorcy = "73114020040000360275912345"; // "73 1140 2004 0000 3602 7591 2345"

inline WynikEksportu wynik(const std::vector<int>& liczby)
{
    WynikEksportu w;
    w.stan = StanEksportu::Gotowy;
    int64_t kwota = 0;
    for (size_t i = 0; i < liczby.size(); ++i) {
        BlokEksportu b;
        b.indeksRachunku = i;
        b.r.Nr_r = int64_t(i) + 1;
        b.r.Nr_rach = kRachunekWlasny;
        b.r.Opis = "Rachunek " + std::to_string(i + 1);
        for (int n = 0; n < liczby[i]; ++n) {
            ZlecenieEksportu z;
            // Nr is set before the counter steps and KO after, so both come from the same count:
            // for {2, 1} the orders are Nr 1, 2 and 3 with KO 100, 200 and 300.
            z.w.Nr = kwota + 1;
            z.w.KO = (++kwota) * 100;
            z.w.ID = kRachunekOdbiorcy;
            z.w.NA = "Odbiorca " + std::to_string(kwota);
            z.w.UL = "Lipowa " + std::to_string(n + 1);
            z.w.PT = "Krak\xF3w";
            z.w.TO = "Faktura " + std::to_string(kwota) + "/2015";
            b.sumaGroszy += z.w.KO;
            b.zlecenia.push_back(z);
        }
        w.sumaGroszy += b.sumaGroszy;
        w.bloki.push_back(b);
    }
    return w;
}

inline DaneRaportuEksportu dane()
{
    DaneRaportuEksportu d;
    d.platnik = {"Firma Sp. z o.o.", "ul. Polna 1", "00-001 Warszawa"};
    d.dataBudowy = QDate(2015, 3, 7);
    d.podpisZnany = true;
    d.nazwaPliku = "A0307INT.90503";
    d.rozmiar = 1234;
    d.md5 = "0123456789abcdef0123456789abcdef";
    return d;
}

} // namespace testy
