/*
 * Turns the result of an export build into a report in two forms: a list of plain text lines, and
 * named values for the TForm12 layout. Both walk the build's blocks in order, one per own account
 * with its orders. They share helpers that format amounts, accounts, addresses and the extra
 * details for US files and ZUS orders. The flags in DaneRaportuEksportu choose the optional parts:
 * the PA suffix, the transfer direction wording, the address, the title lines and the file
 * signature.
 */
#include "reports/export_report.h"

#include "core/brumo_tools.h"
#include "core/records.h"
#include "platform/amount.h"
#include "platform/pl_locale.h"

#include <algorithm>
#include <cstdio>

namespace {

// The rule printed above and below each block's orders.
const std::string kKreski(92, '-');

std::string doLewej(std::string_view s, size_t n)
{
    // Cuts to n bytes, then pads with blanks, like %-n.ns: "abc" with n = 5 gives "abc  ".
    std::string t(s.substr(0, std::min(s.size(), n)));
    t.resize(n, ' ');
    return t;
}

std::string doPrawej(const std::string& s, size_t n)
{
    // Pads on the left to n; a longer string is returned whole and never cut.
    return s.size() >= n ? s : std::string(n - s.size(), ' ') + s;
}

// "    %-70.70s"
std::string linia70(std::string_view s)
{
    return "    " + doLewej(s, 70);
}

std::string przytnij(std::string_view s)
{
    size_t a = 0, b = s.size();
    // The cast stops Windows-1250 letters above 127 from counting as blanks where char is signed.
    while (a < b && static_cast<unsigned char>(s[a]) <= ' ')
        ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ')
        --b;
    return std::string(s.substr(a, b - a));
}

std::string dwieCyfry(int n)
{
    char b[8];
    std::snprintf(b, sizeof b, "%02d", n);
    return b;
}

} // namespace

std::string KwotaRaportu(int64_t grosze)
{
    // Two decimals, padded on the left to 16 characters and followed by the currency suffix, so
    // amounts line up in one column.
    return doPrawej(pl::formatNumber(Amount::fromGrosze(grosze), 2), 16) + " z\xB3";
}

std::string TekstRachunkuWlasnego(const WartosciRachunku& r, bool opcjaPA)
{
    std::string t = FormatujRachunek(r.Nr_rach);
    // The PA is added only with the option on and a non-empty PA; the bracketed description is
    // always added, as " ()" when it is empty.
    if (opcjaPA && !r.PA.empty())
        t += " par. " + r.PA;
    return t + " (" + r.Opis + ")";
}

std::string TekstRachunkuOdbiorcy(const WartosciZlecenia& w, bool opcjaPA)
{
    std::string t = FormatujRachunek(w.ID);
    if (opcjaPA && !w.PA.empty())
        t += " (" + w.PA + ")";
    return t;
}

std::string TekstAdresu(const WartosciZlecenia& w)
{
    // Both empty gives an empty text rather than a lone blank; if only one is empty, a blank is
    // left at one end before UsunZnakiSpecjalne runs.
    if (w.UL.empty() && w.PT.empty())
        return {};
    return UsunZnakiSpecjalne(w.UL + " " + w.PT);
}

std::string TekstSzczegolow(const WartosciZlecenia& w, bool plikUS)
{
    // A part is added only for a non-empty value, so a missing field leaves no label behind.
    auto dodaj = [](std::string& t, const char* etykieta, const std::string& v) {
        if (!v.empty())
            t += etykieta + v;
    };
    std::string t;
    // A US file always yields at least "US:". A ZUS order starts with a blank and each of its
    // parts brings its own leading blank. Any other order gives an empty text.
    if (plikUS) {
        t = "US:";
        dodaj(t, " Typ dok.: ", w.TD);
        dodaj(t, " nr dok.: ", w.ND);
        dodaj(t, " okres: ", w.OK);
        dodaj(t, " Symb. ", w.SY);
    } else if (w.SO == kZUS) {
        t = " ";
        dodaj(t, " NIP: ", w.NP);
        dodaj(t, " Typ dok.: ", w.TD);
        dodaj(t, " nr dok.: ", w.ND);
        dodaj(t,
              " typ wp\xB3"
              "aty: ",
              w.TW);
        dodaj(t, " Dekl. ", w.D1);
        dodaj(t, " ", w.D2);
        dodaj(t, " Nr: ", w.D3);
    }
    return t;
}

std::string MD5WGrupach(const std::string& md5)
{
    std::string t;
    // Puts a blank before every fourth character except the first: 32 characters become 8 groups,
    // 39 characters in all.
    for (size_t i = 0; i < md5.size(); ++i) {
        if (i > 0 && i % 4 == 0)
            t += ' ';
        t += md5[i];
    }
    return t;
}

std::vector<std::string> RaportTekstowyEksportu(const WynikEksportu& w, const DaneRaportuEksportu& d)
{
    std::vector<std::string> l;
    const QDate& db = d.dataBudowy;
    l.push_back(std::string("Raport z programu ") + kProduktRaportu + " " + kWersjaRaportu + " (" + kDataWersjiRaportu
                + ")   data: " + std::to_string(db.year()) + "-" + dwieCyfry(db.month()) + "-" + dwieCyfry(db.day()));
    // Two blank lines, the payer's name, street and town, then two more blank lines.
    l.insert(l.end(), {"", "", d.platnik.NA, d.platnik.UL, d.platnik.PT, "", ""});

    for (const BlokEksportu& b : w.bloki) {
        // A block with no orders prints nothing, not even its header.
        if (b.zlecenia.empty())
            continue;
        const std::string rach = TekstRachunkuWlasnego(b.r, d.OpcjaPA);
        l.push_back(d.OpcjaKVD ? "Przelew na rachunek " + rach + " z rachunku:"
                               : "Przelew z rachunku " + rach + " na rachunek:");
        l.push_back(kKreski);
        int nr = 0;
        for (const ZlecenieEksportu& z : b.zlecenia) {
            char numer[16];
            // The counter restarts at 1 in each block and is right-aligned in three columns: 7
            // gives "  7".
            std::snprintf(numer, sizeof numer, "%3d", ++nr);
            l.push_back(std::string(numer) + " Rachunek: " + doLewej(TekstRachunkuOdbiorcy(z.w, d.OpcjaPA), 58) + " "
                        + KwotaRaportu(z.w.KO));
            l.push_back(linia70(z.w.NA));
            if (!d.DaneAdres)
                l.push_back(linia70(TekstAdresu(z.w)));
            if (d.TytulNaWydruku) {
                l.push_back(linia70(z.w.TO));
                // A title longer than 70 bytes continues on a second line, which is cut at 70 too,
                // so a 150-byte title prints as 70 and 70.
                if (z.w.TO.size() > 70)
                    l.push_back(linia70(std::string_view(z.w.TO).substr(70)));
                if (!z.referencja.empty())
                    l.push_back("    " + doLewej(z.referencja, 35));
                // przytnij removes the leading blanks that ZUS details start with; details made
                // only of blanks give no line.
                const std::string s = przytnij(TekstSzczegolow(z.w, w.plikUS));
                if (!s.empty())
                    l.push_back(linia70(s));
            }
        }
        l.push_back(kKreski);
        // 57 + 4 + 12 = 73 puts the sum at column 73, where each order's amount starts (3 + 11 +
        // 58 + 1).
        l.push_back(std::string(57, ' ') + "Suma" + std::string(12, ' ') + KwotaRaportu(b.sumaGroszy));
        l.push_back("");
    }

    // Although added last, these lines go in at index 1, after the heading and before the payer.
    // Their second entry holds a line feed.
    if (d.podpisZnany)
        l.insert(l.begin() + 1,
                 {"", "dla pliku o nazwie oryginalnej: \n" + d.nazwaPliku + " rozmiar " + std::to_string(d.rozmiar), "",
                  "podpis MD5: " + MD5WGrupach(d.md5)});
    return l;
}

std::string TekstRaportuEksportu(const std::vector<std::string>& linie)
{
    std::string t;
    for (size_t i = 0; i < linie.size(); ++i) {
        if (i > 0)
            t += '\n';
        t += linie[i];
    }
    return t;
}

void WypelnijRaportEksportu(TAlReport& r, const WynikEksportu& w, const DaneRaportuEksportu& d, const QDate& dzis)
{
    r.AddNamedValue("AlField1", d.platnik.NA);
    r.AddNamedValue("AlField2", d.platnik.UL);
    r.AddNamedValue("AlField3", d.platnik.PT);
    r.AddNamedValue("WerStopka", "Velorn");
    r.AddNamedValue("tytul",
                    std::string("RAPORT Z PROGRAMU ") + DuzeLitery(kProduktRaportu) + " " + kWersjaRaportu + " ");
    r.AddNamedValue("suma_wszz", "zeroo");
    r.AddNamedValue("AlField4", d.OpcjaKVD ? "Przelew na rachunek:" : "Przelew z rachunku:");
    r.AddNamedValue("AlField5", d.OpcjaKVD ? "z rachunku:" : "na rachunek:");

    for (const BlokEksportu& b : w.bloki) {
        const std::string rach = TekstRachunkuWlasnego(b.r, d.OpcjaPA);
        // The running total restarts for each block: orders of 100 and 250 grosze give suma_wsz
        // 100, then 350.
        int64_t narastajaco = 0;
        int nr = 0;
        for (const ZlecenieEksportu& z : b.zlecenia) {
            narastajaco += z.w.KO;
            // Every order of a block gets the same key, the account's number, which is what the
            // layout's detail link groups by.
            r.AddNamedValue("idd_rach", std::to_string(b.r.Nr_r));
            r.AddNamedValue("suma_wsz", KwotaRaportu(narastajaco));
            r.AddNamedValue("rachh", rach);
            r.AddNamedValue("rach", rach);
            r.AddNamedValue("l_porz", std::to_string(++nr));
            r.AddNamedValue("rach_prac", TekstRachunkuOdbiorcy(z.w, d.OpcjaPA));
            r.AddNamedValue("kwota", KwotaRaportu(z.w.KO));
            // Builds the wrapped detail text: the name, the address unless DaneAdres is set, a
            // line feed, the title, then the reference in brackets or one blank, and the untrimmed
            // details.
            std::string n = z.w.NA;
            if (!d.DaneAdres)
                n += " " + TekstAdresu(z.w);
            n += "\n" + z.w.TO;
            n += z.referencja.empty() ? std::string(" ") : " (Ref." + z.referencja + ") ";
            n += TekstSzczegolow(z.w, w.plikUS);
            r.AddNamedValue("nazwisko", n);
        }
    }

    // Without a known signature, the file, MD5 and printing date fields are not set at all.
    if (d.podpisZnany) {
        r.AddNamedValue("opis_plik", d.nazwaPliku + " rozmiar " + std::to_string(d.rozmiar) + " bajt\xF3w");
        r.AddNamedValue("opis_plik1", MD5WGrupach(d.md5));
        r.AddNamedValue("liczba_MD5", d.md5);
        r.AddNamedValue("liczba_MD51", d.md5);
        r.AddNamedValue("data_druku",
                        dwieCyfry(dzis.day()) + "." + dwieCyfry(dzis.month()) + "." + std::to_string(dzis.year()));
    }
}

std::string TytulWydrukuTekstowego()
{
    return std::string("Wydruk raportu z programu ") + kProduktRaportu + " " + kWersjaRaportu + " "
        + kDataWersjiRaportu;
}
