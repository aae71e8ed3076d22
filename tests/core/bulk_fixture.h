#pragma once
// A program folder with the three tables and a few hundred orders of every
// kind: valid and incomplete, marked and not, old-form and NRB accounts,
// three own accounts, names with Polish letters. Shared by the bulk tests
// and the main window's tests.
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/tables.h"
#include "platform/codepage.h"
#include "platform/paths.h"

namespace bulktest {

// Window-1250 bytes of a UTF-8 literal, so a wrong escape in the code
// cannot hide behind the same escape in a test.
inline std::string W(const char* utf8)
{
    return cp::utf8ToCp1250(utf8);
}

// Valid payee accounts (checked with python3-stdnum).
inline constexpr const char* kNrb = "60 1020 1026 0000 0422 7020 1111";
inline constexpr const char* kNrbWlasny = "03 1870 0006 0000 0000 1234 5678";

// "a" + number + "b", built with += (GCC 12 warns falsely on "literal" + string).
inline std::string zLiczba(const char* a, int n, const char* b = "")
{
    std::string s(a);
    s += std::to_string(n);
    s += b;
    return s;
}

inline const char* const kNazwiska[] = {"NOWAK ANNA",   "WIŚNIEWSKI PIOTR", "ŻÓŁKIEWSKA EWA", "ZIELIŃSKI ADAM",
                                        "KOWALSKI JAN", "ŁUCZAK MARIA",     "ŚLIWA TOMASZ",   "ADAMCZYK OLA"};

class Folder
{
    QTemporaryDir m_dir; // first in, last out: the tables close before it goes

public:
    explicit Folder(int zlecen = 300)
    {
        resetAppStateForTests();
        paths::setProgramFolder(m_dir.path());
        t = std::make_unique<Tabele>(m_dir.path());
        UtworzTabeleRach(*t);
        UtworzTabeleBazagl(*t);
        UtworzTabeleKontrah(*t);
        for (int i = 1; i <= 3; ++i)
            dodajRachunek(W(zLiczba("Rachunek główny ", i).c_str()));
        wypelnij(zlecen);
        t->Bazad.first();
        t->Rachunki.first();
    }
    ~Folder()
    {
        if (tabele() == t.get())
            ustawTabele(nullptr);
    }

    QString path() const { return m_dir.path(); }

    int dodajRachunek(const std::string& opis)
    {
        db::Table& r = t->Rachunki;
        r.append();
        TRachunekWlasny a;
        a.Nr_rach = kNrbWlasny;
        a.Opis = opis;
        a.Zapis = "T";
        a.PA = "brak";
        ZapiszRachunek(r, a);
        r.post();
        return static_cast<int>(r.bookmark());
    }

    db::Bookmark dodaj(const TPrzelew& p)
    {
        db::Table& b = t->Bazad;
        b.append();
        ZapiszPrzelew(b, p);
        b.post();
        return b.bookmark();
    }

    // Order i of the standard set.
    static TPrzelew zlecenie(int i)
    {
        TPrzelew p;
        p.Nr_r = 1 + i % 3;
        p.NA = W(kNazwiska[i % 8]);
        p.UL = zLiczba("ul. Polna ", i);
        p.PT = zLiczba("00-", 100 + i % 900, " Warszawa");
        p.ID = i % 10 == 0 ? zLiczba("12345678-111-", i) : kNrb;
        p.TO = zLiczba("Faktura ", i);
        p.SO = 43;
        if (i % 13 != 0) // every 13th order has no amount: incomplete
            p.KO = Amount::fromGrosze(100 * i + 5);
        p.Zapis = i % 7 == 0 ? "" : (i % 2 ? "T" : "N");
        return p;
    }

    void wypelnij(int n)
    {
        t->Bazad.disableControls();
        {
            db::Batch batch(t->Bazad);
            for (int i = 1; i <= n; ++i)
                m_klucze.push_back(dodaj(zlecenie(i)));
            batch.commit();
        }
        t->Bazad.enableControls();
    }

    // The key of order i (1-based) of the standard set.
    db::Bookmark klucz(int i) const { return m_klucze.at(static_cast<size_t>(i - 1)); }

    // A stored row read straight from the file by key, whatever the view.
    TPrzelew wiersz(db::Bookmark k)
    {
        TPrzelew p;
        const std::string filtr = t->Bazad.filter();
        const bool filtrowana = t->Bazad.filtered();
        const db::Bookmark b = t->Bazad.bookmark();
        t->Bazad.setFiltered(false);
        if (t->Bazad.gotoBookmark(k))
            p = CzytajPrzelew(t->Bazad);
        else
            p.Nr = -1;
        t->Bazad.setFilter(filtr);
        t->Bazad.setFiltered(filtrowana);
        t->Bazad.gotoBookmark(b);
        return p;
    }

    // Every stored order, in key order.
    std::vector<TPrzelew> wszystkie()
    {
        std::vector<TPrzelew> out;
        const bool filtrowana = t->Bazad.filtered();
        const std::string indeks = t->Bazad.indexName();
        const db::Bookmark b = t->Bazad.bookmark();
        t->Bazad.setFiltered(false);
        t->Bazad.setIndexName("");
        t->Bazad.scan(1, [&](const db::Row& r) {
            out.push_back(CzytajPrzelew(r));
            return true;
        });
        t->Bazad.setIndexName(indeks);
        t->Bazad.setFiltered(filtrowana);
        t->Bazad.gotoBookmark(b);
        return out;
    }

    std::unique_ptr<Tabele> t;

private:
    std::vector<db::Bookmark> m_klucze;
};

} // namespace bulktest
