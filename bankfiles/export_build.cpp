/*
 * Turns the order table into the lines of an export file, ELIXIR or QVTX, plus what the caller
 * needs to report on and record it. BudujEksport groups the selected orders by own account through
 * WybraneDoEksportu and cleans each account and order with PrzygotujRachunek and
 * PrzygotujZlecenie. It then writes one block per marked account, in table order. QVTX files get a
 * header, collective lines, a footer with the line count and sum, and an MD5 line; ELIXIR files
 * get only order lines. The result's stan says whether ZapiszPlikEksportu should then write the
 * lines.
 */
#include "bankfiles/export_build.h"

#include "bankfiles/elixir.h"
#include "core/app_state.h"
#include "core/brumo_tools.h"
#include "core/validation.h"
#include "platform/atomic_file.h"

#include <cstdio>
#include <unordered_map>

namespace {

// "yyyymmdd" and "hhmm" of the build.
std::string tekstDaty(const QDate& d)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year(), d.month(), d.day());
    return buf;
}

std::string tekstCzasu(const QTime& t)
{
    // Only hours and minutes; seconds are dropped.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d%02d", t.hour(), t.minute());
    return buf;
}

} // namespace

void UstawPrzelaczniki(ParametryEksportu& p, const AppState& stan)
{
    p.OpcjaPA = stan.OpcjaPA;
    p.OpcjaKVD = stan.OpcjaKVD;
    p.OpcjaMR = stan.OpcjaMR;
    p.OpcjaNUSP = stan.OpcjaNUSP;
    p.BlokadaLimituLinii = stan.BlokadaLimituLinii;
}

int LimitLiniiDlaTypu(int typPliku)
{
    // Type 1 is the ELIXIR file as BudujEksport reads it; every other type gets 3000.
    return typPliku == 1 ? 5000 : 3000;
}

bool WybraneDoEksportu(const TPrzelew& z, bool plikUS)
{
    // An unmarked row (imported ones are) counts as marked, as the old
    // tables made no difference between an empty and a missing mark.
    if (z.Zapis == "N" || z.TO.empty() || z.NA.empty() || z.ID.empty())
        return false;
    // An amount the validation refuses (only another tool can store one)
    // never goes out: a negative or invalid one would be written as it is not.
    if (!z.KO || *z.KO <= Amount() || *z.KO > kKwotaMaksymalna)
        return false;
    // An order without a type counts as 0, not US, so each order fits exactly one of the two
    // files.
    const bool us = z.SO.value_or(0) == kUS;
    return plikUS == us;
}

std::string KodRozliczeniowyNaglowka(const std::vector<TRachunekWlasny>& rachunki)
{
    // Only the first account that is not "brak" decides. An empty one gives
    // NumerRozliczeniowyWlasny, a valid NRB its digits 3–10, and anything else its first eight
    // digits.
    for (const auto& r : rachunki) {
        if (r.Nr_rach == "brak")
            continue;
        if (r.Nr_rach.empty())
            return NumerRozliczeniowyWlasny;
        const std::string cyfry = TylkoCyfry(r.Nr_rach, false);
        if (SprawdzNRB(r.Nr_rach))
            return cyfry.size() > 2 ? cyfry.substr(2, 8) : std::string();
        return cyfry.substr(0, 8);
    }
    return {};
}

WartosciRachunku PrzygotujRachunek(const TRachunekWlasny& r)
{
    WartosciRachunku w;
    w.Nr_r = r.Nr_r;
    w.Nr_rach = NormalizujRachunek(UsunZnakiSpecjalne(UsunSpacje(r.Nr_rach)));
    w.Opis = UsunZnakiSpecjalne(r.Opis);
    w.PA = UsunZnakiSpecjalne(r.PA);
    if (w.PA == "brak")
        w.PA.clear();
    w.RF = UsunZnakiSpecjalne(r.RF);
    return w;
}

DanePlatnika PrzygotujPlatnika(const ParametryEksportu& p)
{
    return {UsunZnakiSpecjalne(p.NazwaZleceniodawcy), UsunZnakiSpecjalne(p.UlicaZleceniodawcy),
            UsunZnakiSpecjalne(p.MiejscowoscZleceniodawcy)};
}

WartosciZlecenia PrzygotujZlecenie(const TPrzelew& z, const ParametryEksportu& p, bool zapisWnMa, bool* niezgodnyNRB)
{
    WartosciZlecenia w;
    w.Nr = z.Nr;
    // A missing amount becomes 0 grosze.
    w.KO = z.KO ? z.KO->toGrosze() : 0;
    w.ID = NormalizujRachunek(UsunZnakiSpecjalne(UsunSpacje(z.ID)));
    if (niezgodnyNRB)
        *niezgodnyNRB = !SprawdzRachunek(w.ID, false);
    w.NA = UsunZnakiSpecjalne(z.NA);
    w.UL = UsunZnakiSpecjalne(z.UL);
    w.PT = UsunZnakiSpecjalne(z.PT);
    w.TO = UsunZnakiSpecjalne(z.TO);
    // A type of 0, or none, becomes an ordinary transfer.
    w.SO = z.SO.value_or(0) == 0 ? kPrzelew : *z.SO;
    w.ZUS = z.ZS == "T";

    // The prefix can push the title past 140 characters, so it is cut back to 140.
    if (p.CBDopTytWynagr && w.SO == kWynagrodzenie) {
        w.TO = std::string(p.CBBDopTytWynagr == 1 ? "Pobory" : "Wynagrodzenie") + " " + w.TO;
        if (w.TO.size() > 140)
            w.TO.resize(140);
    }

    w.TD = UsunZnakiSpecjalne(z.TD);
    w.ND = UsunZnakiSpecjalne(z.ND);
    w.NP = UsunZnakiSpecjalne(z.NP);
    w.TW = UsunZnakiSpecjalne(z.TW);
    w.D1 = UsunZnakiSpecjalne(z.D1);
    w.D2 = UsunZnakiSpecjalne(z.D2);
    w.D3 = UsunZnakiSpecjalne(z.D3);
    w.OK = UsunZnakiSpecjalne(z.OK);
    w.SY = UsunZnakiSpecjalne(z.SY);
    w.PA = UsunZnakiSpecjalne(z.PA);

    // For ZUS orders whose document type is N, the document fields are dropped unless OpcjaNUSP
    // keeps them. For example, "032024" in D1 is turned into "202403" below.
    if (w.SO == kZUS && w.TD == "N" && !p.OpcjaNUSP) {
        w.TD.clear();
        w.ND.clear();
    }
    // MMRRRR -> RRRRMM
    if (p.OpcjaMR && w.D1.size() == 6)
        w.D1 = w.D1.substr(2) + w.D1.substr(0, 2);
    // DaneAdres always clears the street, and clears the town only for non-ZUS orders.
    if (p.DaneAdres) {
        w.UL.clear();
        if (!w.ZUS)
            w.PT.clear();
    }
    if (zapisWnMa)
        w.RF = UsunZnakiSpecjalne(z.RF);
    // This runs last, so the tests on kWynagrodzenie and kZUS above still see the order's own
    // type.
    if (p.OpcjaKVD && (w.SO == kPrzelew || w.SO == kWynagrodzenie))
        w.SO = kKodObciazenia;
    return w;
}

WynikEksportu BudujEksport(const std::vector<TRachunekWlasny>& rachunki, const std::vector<TPrzelew>& zlecenia,
                           const ParametryEksportu& p, bool plikUS, const QDateTime& chwila)
{
    WynikEksportu wynik;
    wynik.elixir = p.TypPliku == 1;
    wynik.plikUS = plikUS;
    // A US file is always written in pairs, whatever ParamiWNMA says.
    wynik.zapisWnMa = p.ParamiWNMA || plikUS;
    wynik.limitLinii = LimitLiniiDlaTypu(p.TypPliku);
    wynik.data = tekstDaty(chwila.date());
    wynik.czas = tekstCzasu(chwila.time());

    const bool elixir = wynik.elixir;
    const bool parami = wynik.zapisWnMa;
    const DanePlatnika platnik = PrzygotujPlatnika(p);
    auto& linie = wynik.linie;
    linie.reserve(zlecenia.size() * 2 + 4);

    if (!elixir)
        linie.push_back(NaglowekQVTX(plikUS, KodRozliczeniowyNaglowka(rachunki), wynik.data, wynik.czas));

    // The selection of each own account, in the orders' own order.
    std::unordered_map<int64_t, std::vector<size_t>> wybrane;
    for (size_t i = 0; i < zlecenia.size(); ++i)
        if (zlecenia[i].Nr_r && WybraneDoEksportu(zlecenia[i], plikUS))
            wybrane[*zlecenia[i].Nr_r].push_back(i);

    int64_t liczbaLinii = 0;
    int64_t sumaLinii = 0;
    for (size_t ir = 0; ir < rachunki.size(); ++ir) {
        const TRachunekWlasny& rach = rachunki[ir];
        // Only accounts marked "T" are written, in the accounts' table order.
        if (rach.Zapis != "T")
            continue;
        const auto it = wybrane.find(rach.Nr_r);
        if (it == wybrane.end())
            continue;

        BlokEksportu blok;
        blok.indeksRachunku = ir;
        blok.r = PrzygotujRachunek(rach);
        const WartosciRachunku& r = blok.r;
        if (!SprawdzRachunek(r.Nr_rach, false))
            ++wynik.niezgodneNRB;

        std::vector<std::string> linieBloku;
        std::vector<std::string> paryZUS;
        int64_t sumaZbiorcza = 0;
        for (size_t iz : it->second) {
            bool niezgodny = false;
            ZlecenieEksportu ze;
            ze.indeks = iz;
            ze.w = PrzygotujZlecenie(zlecenia[iz], p, parami, &niezgodny);
            const WartosciZlecenia& w = ze.w;
            if (niezgodny)
                ++wynik.niezgodneNRB;
            // In pair mode the order's own RF is the reference; otherwise the account's RF is
            // used.
            ze.referencja = parami ? w.RF : r.RF;

            if (elixir) {
                linieBloku.push_back(LiniaELIXIR(w, r, platnik, ze.referencja, wynik.data));
                ++liczbaLinii;
            } else if (parami) {
                linieBloku.push_back(LiniaWnQVTX(w, r, platnik, KodLiniiWn(w, plikUS, p.OpcjaKVD), p.OpcjaPA, true));
                linieBloku.push_back(LiniaUznaniaQVTX(w, plikUS, p.OpcjaPA));
                liczbaLinii += 2;
                sumaLinii += 2 * w.KO;
            } else if (w.ZUS) {
                paryZUS.push_back(LiniaWnQVTX(w, r, platnik, kKodObciazeniaZUS, p.OpcjaPA, false));
                paryZUS.push_back(LiniaUznaniaZUSQVTX(w, p.OpcjaPA));
                liczbaLinii += 2;
                sumaLinii += 2 * w.KO;
            } else {
                linieBloku.push_back(LiniaPrzelewuQVTX(w, p.OpcjaPA));
                sumaZbiorcza += w.KO;
                ++liczbaLinii;
                sumaLinii += w.KO;
            }
            blok.sumaGroszy += w.KO;
            wynik.zapisaneZlecenia.push_back(w.Nr);
            blok.zlecenia.push_back(std::move(ze));
        }
        // The collective line goes straight into linie, ahead of the block's own lines, and is
        // left out when the sum is zero.
        if (!elixir && !parami && sumaZbiorcza != 0) {
            linie.push_back(LiniaZbiorczaQVTX(r, platnik, sumaZbiorcza, p.OpcjaKVD));
            ++liczbaLinii;
            sumaLinii += sumaZbiorcza;
        }
        for (auto& l : linieBloku)
            linie.push_back(std::move(l));
        for (auto& l : paryZUS)
            linie.push_back(std::move(l));
        wynik.sumaGroszy += blok.sumaGroszy;
        wynik.bloki.push_back(std::move(blok));
    }

    if (!elixir)
        linie.push_back(StopkaQVTX(liczbaLinii, sumaLinii));
    wynik.liczbaLinii = liczbaLinii;

    // The limit is checked before the signature. Clearing zapisaneZlecenia keeps any order from
    // being recorded as written.
    if (p.BlokadaLimituLinii && liczbaLinii > wynik.limitLinii) {
        wynik.stan = StanEksportu::PrzekroczonyLimit;
        wynik.zapisaneZlecenia.clear();
        return wynik;
    }

    // Without md55, the date and time line goes into the signature as well.
    if (p.md55)
        wynik.md5 = PodpisMD5(linie);
    else
        wynik.md5 = PodpisMD5(linie, LiniaDatyCzasu(wynik.data, wynik.czas));
    // Only QVTX files carry the MD5 line; for ELIXIR it stays in the result.
    if (!elixir)
        linie.push_back(wynik.md5);

    // A zero total, as when no order was selected, leaves nothing to write.
    if (wynik.sumaGroszy == 0) {
        wynik.stan = StanEksportu::BrakOperacji;
        wynik.zapisaneZlecenia.clear();
        return wynik;
    }
    wynik.stan = StanEksportu::Gotowy;
    return wynik;
}

std::string ProponowanaNazwaPliku(const QDateTime& chwila)
{
    const QDate d = chwila.date();
    const QTime t = chwila.time();
    char buf[40];
    // The time becomes one number with no leading zeros: 07:05:09 on 3 March gives A0303INT.70509.
    std::snprintf(buf, sizeof buf, "A%02d%02dINT.%d", d.month(), d.day(),
                  t.hour() * 10000 + t.minute() * 100 + t.second());
    return buf;
}

QString SciezkaPlikuEksportu(const QString& katalog, const QString& nazwa)
{
    // An empty folder gives the bare name, and a slash is added only when missing.
    if (katalog.isEmpty() || katalog.endsWith(QLatin1Char('/')))
        return katalog + nazwa;
    return katalog + QLatin1Char('/') + nazwa;
}

bool ZapiszPlikEksportu(const QString& sciezka, const std::vector<std::string>& linie, QString* blad)
{
    // The result and any error text in blad come straight from atomicfile::write.
    return atomicfile::write(sciezka, TekstLinii(linie), blad);
}
