#include "convert/generic_converter.h"

#include "bankfiles/md5.h"
#include "bankfiles/qvtx.h"
#include "convert/byte_text.h"
#include "convert/input_encoding.h"
#include "convert/line_reader.h"
#include "convert/output_spool.h"
#include "convert/template_fields.h"
#include "core/brumo_tools.h"
#include "platform/clock.h"
#include "platform/codepage.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>

using namespace std::string_view_literals;

namespace {

// More digits than this cannot be a sum of grosze that fits.
constexpr size_t kMaksCyfr = 15;

using bajty::SameCyfry;

std::string_view wycinek(std::string_view s, size_t od, size_t n)
{
    return od < s.size() ? s.substr(od, n) : std::string_view();
}

// The bytes a bank text may not hold, each written as a blank: ":", the
// double quote and "|", the file's separators, and the control codes (a
// TAB, a NUL, the DOS end of file, DEL), which the bank takes for no text.
const std::array<bool, 256>& doWyczyszczenia()
{
    static const auto z = [] {
        std::array<bool, 256> t{};
        for (const char c : {':', '"', '|', '\x7F'})
            t[static_cast<unsigned char>(c)] = true;
        for (int b = 0; b < 32; ++b)
            t[static_cast<size_t>(b)] = true;
        return t;
    }();
    return z;
}

// Those bytes blanked in place, as WyczyscZnaki does with the three signs.
// Most texts hold none: eight bytes are tested at once.
void wyczysc(std::string& s)
{
    using bajty::Rowne;
    const auto& z = doWyczyszczenia();
    char* d = s.data();
    const size_t n = s.size();
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, d + i, 8);
        if (Rowne(w, ':') | Rowne(w, '"') | Rowne(w, '|') | Rowne(w, 0x7F) | bajty::Sterujace(w))
            for (size_t j = i; j < i + 8; ++j)
                if (z[static_cast<unsigned char>(d[j])])
                    d[j] = ' ';
    }
    for (; i < n; ++i)
        if (z[static_cast<unsigned char>(d[i])])
            d[i] = ' ';
}

// `UsunZnakiSpecjalne` that blanks the control codes too.
std::string czysty(std::string_view s)
{
    std::string w(s);
    wyczysc(w);
    return std::string(bajty::Przytniete(w));
}

bool maZnakSpecjalny(std::string_view t)
{
    const auto& z = doWyczyszczenia();
    bool jest = false;
    for (const char c : t)
        jest |= z[static_cast<unsigned char>(c)];
    return jest;
}

bool pusta(std::string_view l)
{
    for (char c : l)
        if (static_cast<unsigned char>(c) > 32)
            return false;
    return true;
}

using bajty::Przytniete;

// An operation code as the orders table keeps it: a whole decimal number
// its 32-bit integer holds, written without leading zeros. A sign, a blank,
// a letter or too many digits make no code the bank takes: false.
bool kodOperacji(std::string_view& kod)
{
    while (kod.size() > 1 && kod.front() == '0')
        kod.remove_prefix(1);
    return !kod.empty() && SameCyfry(kod) && (kod.size() < 10 || (kod.size() == 10 && kod <= "2147483647"));
}

// ":TAG" + value, only when the value is not empty.
void znacznik(std::string& linia, const char* tag, std::string_view wartosc)
{
    if (wartosc.empty())
        return;
    const char t[3] = {':', tag[0], tag[1]};
    linia.append(t, 3);
    linia += wartosc;
}

// The pieces of a line, copied into it at once.
class Kawalki
{
public:
    void dodaj(std::string_view a, std::string_view b = {})
    {
        m_k[m_n++] = {a.data(), a.size()};
        m_k[m_n++] = {b.data(), b.size()};
    }
    // ":TAG" + value, only when the value is not empty.
    void znacznik(std::string_view tag, std::string_view wartosc)
    {
        if (!wartosc.empty())
            dodaj(tag, wartosc);
    }
    void dopisz(std::string& cel) const
    {
        size_t dlugosc = 0;
        for (size_t i = 0; i < m_n; ++i)
            dlugosc += m_k[i].n;
        const size_t n = cel.size();
        cel.resize(n + dlugosc);
        char* d = cel.data() + n;
        for (size_t i = 0; i < m_n; ++i) {
            if (m_k[i].n)
                std::memcpy(d, m_k[i].dane, m_k[i].n);
            d += m_k[i].n;
        }
    }

private:
    // Left as they are until a piece is put in: nothing to fill for each line.
    struct Kawalek
    {
        const char* dane;
        size_t n;
    };
    Kawalek m_k[24];
    size_t m_n = 0;
};

void cytat(std::string& l, std::string_view s)
{
    l += '"';
    l += s;
    l += '"';
}

// An account is digits, blanks and the "-" and "/" of the older form; any
// other byte (a letter, a byte-order mark, a broken letter) is no account.
bool znakiRachunku(std::string_view id)
{
    static const auto dozwolone = [] {
        std::array<bool, 256> t{};
        for (const char c : std::string_view("0123456789 -/"))
            t[static_cast<unsigned char>(c)] = true;
        return t;
    }();
    bool ok = true;
    for (const char c : id)
        ok &= dozwolone[static_cast<unsigned char>(c)];
    return ok;
}

void dopiszLinie(std::string& bufor, std::string_view l)
{
    bufor += l;
    bufor += "\r\n";
}

void podziel(std::string_view bufor, std::vector<std::string>& linie)
{
    for (size_t p = 0; p < bufor.size();) {
        const size_t k = bufor.find("\r\n", p);
        linie.emplace_back(bufor.substr(p, k - p));
        p = k + 2;
    }
}

} // namespace

KwotaLinii KwotaSzablonu(bool wJednymPolu, std::string_view calosc, std::string_view zlote, std::string_view ulamek,
                         std::string_view separator, std::string_view miejscPoPrzecinku)
{
    // The usual amount, digits and at most two decimals after the separator,
    // read without copies; the same result as the general way below.
    if (wJednymPolu && !separator.empty()) {
        const size_t p = calosc.find(separator);
        if (p != std::string_view::npos) {
            std::string_view zl = calosc.substr(0, p);
            const std::string_view fr = calosc.substr(p + separator.size());
            while (!zl.empty() && zl.front() == '0')
                zl.remove_prefix(1);
            if (fr.size() <= 2 && zl.size() + 2 <= kMaksCyfr && SameCyfry(zl) && SameCyfry(fr)) {
                const int64_t g = bajty::Grosze(zl, fr);
                KwotaLinii k;
                k.ok = g > 0;
                k.grosze = g;
                k.tekst = std::to_string(g);
                return k;
            }
        }
    }
    std::string zl, fr;
    bool wGroszach = false;
    if (!wJednymPolu) {
        zl = zlote;
        fr = ulamek;
    } else if (const size_t p = separator.empty() ? std::string_view::npos : calosc.find(separator);
               p != std::string_view::npos) {
        zl = calosc.substr(0, p);
        fr = calosc.substr(p + separator.size());
    } else if (const int d = LiczbaZTekstu(miejscPoPrzecinku);
               d >= 0 && TekstNaLiczbe(Przytnij(miejscPoPrzecinku)).has_value()) {
        // A short text is padded on the left first: "5" with two decimals is 5 grosze.
        std::string t(calosc);
        if (t.size() < static_cast<size_t>(d))
            t.insert(0, static_cast<size_t>(d) - t.size(), '0');
        zl = t.substr(0, t.size() - static_cast<size_t>(d));
        fr = t.substr(t.size() - static_cast<size_t>(d));
    } else {
        zl = calosc;
        wGroszach = true;
    }

    KwotaLinii k;
    // The sign is settled before any carry, so "-0,999" stays negative.
    const bool minus = !zl.empty() && zl[0] == '-';
    std::string zlCyfry = minus ? zl.substr(1) : zl;
    if (!wGroszach) {
        if (fr.size() < 2) {
            fr.append(2 - fr.size(), '0');
        } else if (fr.size() > 2 && SameCyfry(fr) && SameCyfry(zlCyfry)) {
            const bool wGore = fr[2] >= '5';
            fr.resize(2);
            if (wGore) {
                // Decimal carry through the fraction into the złoty part.
                std::string t = zlCyfry + fr;
                int i = static_cast<int>(t.size()) - 1;
                for (; i >= 0 && t[static_cast<size_t>(i)] == '9'; --i)
                    t[static_cast<size_t>(i)] = '0';
                if (i < 0)
                    t.insert(0, 1, '1');
                else
                    ++t[static_cast<size_t>(i)];
                zlCyfry = t.substr(0, t.size() - 2);
                fr = t.substr(t.size() - 2);
            }
        }
    }
    const std::string cale = UsunWiodaceZera(zlCyfry + fr);
    // No number at all: the report shows the text as it was read.
    if (!SameCyfry(cale))
        k.tekst = wJednymPolu ? std::string(calosc) : std::string(zlote) + "," + std::string(ulamek);
    else
        k.tekst = (minus ? "-" : "") + cale;
    k.ok = !minus && SameCyfry(cale) && cale != "0" && cale.size() <= kMaksCyfr;
    if (k.ok)
        k.grosze = std::stoll(cale);
    return k;
}

KonwerterSzablonu::KonwerterSzablonu(const Szablon& s, const UstawieniaKonwersji& u, const QDate& dzisiaj)
    : m_u(u)
    , m_strona(u.kodowanie)
{
    // Only ELIXIR is ELIXIR; no type at all writes QVTX.
    m_elixir = s.indeks("TypPliku") == 1;
    m_separator = s.zaznaczone("CzySeparator");
    m_jedenDoJednego = !m_elixir && s.zaznaczone("Zapisz1_1");
    m_rachW1Polu = s.zaznaczone("CzyRachW1Polu");
    m_kontoW1Polu = s.zaznaczone("CzyKontoW1Polu");
    m_kwotaW1Polu = s.zaznaczone("CzyKwotaW1Polu");
    m_limit = m_elixir ? 5000 : 3000;
    m_data = dzisiaj.toString(QStringLiteral("yyyyMMdd")).toStdString();

    // The template's values are typed in Windows-1250, whatever the input's
    // page: they go to the bank in its page, as the lines' do.
    const auto doIso = [&](const char* klucz) { return NaStrone(cp::q(s.tekst(klucz)), cp::Page::Iso88592); };
    m_rachunekWinienTyp = s.tekst("RachunekWinien");
    // Typed in groups of four as often as not: the bank takes the account
    // without blanks, as the register writes its own.
    m_rachunekWinien = UsunSpacje(czysty(doIso("RachunekWinien")));
    m_soWnTyp = s.tekst("SO_WN");
    m_soWn = czysty(doIso("SO_WN"));
    if (m_soWn.empty())
        m_soWn = "593";
    if (std::string_view kod = m_soWn; kodOperacji(kod))
        m_soWn.erase(0, m_soWn.size() - kod.size());
    else
        m_zlyKodWn = true;
    m_naWn = doIso("NA_WN");
    m_ulWn = doIso("UL_WN");
    m_ptWn = doIso("PT_WN");
    m_toWn = doIso("TO_WN");
    m_rfWn = doIso("RF_WN");
    m_nagNrod = doIso("NAG_NROD");
    m_domNo = Przytnij(doIso("DOMYSLNA_ID_NO"));
    m_domKo = Przytnij(doIso("DOMYSLNA_ID_KO"));
    // The defaults stand for a line's cleaned texts: cleaned once here.
    m_domTo = Przytnij(doIso("DOMYSLNA_TO"));
    wyczysc(m_domTo);
    m_domSo = Przytnij(doIso("DOMYSLNA_SO_MA"));
    wyczysc(m_domSo);
    m_sepKo = doIso("SEP_KO");
    m_miejsc = doIso("KO_miejsc_po_przec");

    // What is sought in a line is sought in the line's own page: a text the
    // page cannot hold occurs in no line.
    m_sep = m_strona.zWin(s.tekst("Separator")).value_or(std::string());
    m_kwal = m_strona.zWin(s.tekst("Cudzyslow")).value_or(std::string());

    static const char* const kody[kKodow]
        = {"ID",    "ID_LK", "ID_NO", "ID_RA", "ID_KO", "ID_SU", "ID_LO", "ID_WA", "KO",
           "KO_CA", "KO_UL", "NA",    "NA_CD", "UL",    "PT",    "TO",    "SO_MA"};
    for (int k = 0; k < kKodow; ++k) {
        const std::string kod(kody[k]);
        m_miejsca[k] = {s.liczba("NP_" + kod), s.liczba("OD_" + kod), s.liczba("DO_" + kod)};
        if (m_miejsca[k].nr > 0)
            m_maksNr = std::max(m_maksNr, static_cast<size_t>(m_miejsca[k].nr));
    }
    for (const auto& w : s.PomijajLinie) {
        const std::optional<std::string> T = m_strona.zWin(w[3]);
        if (w[3].empty() || !T)
            continue;
        m_pomin.push_back({LiczbaZTekstu(w[0]), LiczbaZTekstu(w[1]), LiczbaZTekstu(w[2]), *T, {}});
    }
    for (const auto& w : s.ZamianaZnakow) {
        if (w[3] == w[4] || w[3].empty())
            continue;
        const std::optional<std::string> F = m_strona.zWin(w[3]);
        if (!F)
            continue;
        m_zamien.push_back(
            {LiczbaZTekstu(w[0]), LiczbaZTekstu(w[1]), LiczbaZTekstu(w[2]), *F, *m_strona.zWin(w[4], false)});
    }
    for (const auto* reguly : {&m_pomin, &m_zamien})
        for (const auto& r : *reguly)
            if (m_separator && r.nr > 0)
                m_maksNr = std::max(m_maksNr, static_cast<size_t>(r.nr));
    m_isoNaWin = &TablicaStron(cp::Page::Iso88592, cp::Page::Cp1250);

    // What every line repeats of the template: the debit line of 1-1 output
    // and the payer's part of ELIXIR lines.
    m_wnPoczatek = "ID" + m_rachunekWinien + ":SO" + m_soWn + ":KO";
    znacznik(m_wnDane, "NA", czysty(wycinek(m_naWn, 0, 70)));
    znacznik(m_wnDane, "UL", czysty(wycinek(m_ulWn, 0, 35)));
    znacznik(m_wnDane, "PT", czysty(wycinek(m_ptWn, 0, 35)));
    znacznik(m_wnRf, "RF", czysty(wycinek(m_rfWn, 0, 35)));
    m_elixirPlatnik = ",";
    // The payer's sort code from the account's digits, not as typed.
    m_elixirPlatnik += KopiujZnaki(TylkoCyfry(m_rachunekWinien, false), 3, 10);
    m_elixirPlatnik += ",0,";
    cytat(m_elixirPlatnik, m_rachunekWinien);
    m_elixirPlatnik += ',';
    m_elixirNadawca = ",";
    cytat(
        m_elixirNadawca,
        czesciElixir(wycinek(m_naWn, 0, 35), wycinek(m_naWn, 35, 35), wycinek(m_ulWn, 0, 35), wycinek(m_ptWn, 0, 35)));
    m_elixirNadawca += ',';
    cytat(m_elixirReferencja, czysty(wycinek(m_rfWn, 0, 35)));
}

bool KonwerterSzablonu::sprawdzRachunekWinien(std::string& blad) const
{
    const std::string r = UsunSpacje(m_rachunekWinienTyp);
    const size_t p = r.find(NumerBankuWlasnego);
    if (p == 0 || p == 2)
        return true;
    blad = "Nie mo\xBFna robi\xE6 przelew\xF3w z innych bank\xF3w ni\xBF Velorn!";
    return false;
}

bool KonwerterSzablonu::sprawdzKodWinien(std::string& blad) const
{
    // Only a QVTX file carries the debit side's code.
    if (m_elixir || !m_zlyKodWn)
        return true;
    blad = "B\xB3\xEA"
           "dny symbol operacji obci\xB9\xBF"
           "eniowej w szablonie: "
        + m_soWnTyp + "\nSymbol operacji musi by\xE6 liczb\xB9 ca\xB3kowit\xB9, np. 593.";
    return false;
}

void KonwerterSzablonu::przygotujLinie(std::string_view l)
{
    m_linia = l;
    m_polaGotowe = false;
    m_znakiGotowe = false;
    m_isoGotowa = false;
    m_ascii = !m_strona.utf8() || cp::isAscii(l);
}

void KonwerterSzablonu::przygotujIso()
{
    // A one-byte page keeps every byte where it stands: the whole line is
    // converted once and its fields are found at their own places (UTF-8
    // fields are converted one by one).
    m_isoBufor.clear();
    m_strona.naIso(m_linia, m_isoBufor);
    m_iso = m_isoBufor;
    m_isoGotowa = true;
}

const std::vector<PolozeniePola>& KonwerterSzablonu::pola()
{
    if (!m_polaGotowe) {
        PolozeniaPol(m_linia, m_sep, m_kwal, m_maksNr, m_pola);
        m_polaGotowe = true;
    }
    return m_pola;
}

size_t KonwerterSzablonu::kolumna(size_t bajt)
{
    if (m_ascii)
        return bajt;
    if (!m_znakiGotowe) {
        PoczatkiZnakow(m_linia, m_znaki);
        m_znakiGotowe = true;
    }
    return static_cast<size_t>(std::lower_bound(m_znaki.begin(), m_znaki.end() - 1, bajt) - m_znaki.begin());
}

size_t KonwerterSzablonu::bajtKolumny(size_t k)
{
    if (m_ascii)
        return std::min(k, m_linia.size());
    if (!m_znakiGotowe) {
        PoczatkiZnakow(m_linia, m_znaki);
        m_znakiGotowe = true;
    }
    return m_znaki[std::min(k, m_znaki.size() - 1)];
}

std::string_view KonwerterSzablonu::surowe(Kod k)
{
    const Miejsce& m = m_miejsca[k];
    if (m_separator) {
        if (m.nr < 1 || static_cast<size_t>(m.nr) > pola().size())
            return {};
        const PolozeniePola& p = m_pola[static_cast<size_t>(m.nr - 1)];
        return m_linia.substr(p.start, p.koniec - p.start);
    }
    // Columns count characters: one a byte in a one-byte page.
    if (m.od < 1 || m.dO <= m.od)
        return {};
    const size_t s = bajtKolumny(static_cast<size_t>(m.od - 1));
    const size_t e = bajtKolumny(static_cast<size_t>(m.dO));
    return s < e ? m_linia.substr(s, e - s) : std::string_view();
}

std::string_view KonwerterSzablonu::pole(Kod k, std::string& bufor, char brak)
{
    const std::string_view t = surowe(k);
    if (t.empty())
        return {};
    // Plain ASCII has no character to want a sign for.
    if (!m_strona.utf8() && (brak == ' ' || cp::isAscii(t))) {
        if (!m_isoGotowa)
            przygotujIso();
        return Przytniete(m_iso.substr(static_cast<size_t>(t.data() - m_linia.data()), t.size()));
    }
    bufor.clear();
    m_strona.naIso(Przytniete(t), bufor, brak);
    return Przytniete(bufor);
}

std::string KonwerterSzablonu::pole(Kod k, char brak)
{
    std::string w;
    return std::string(pole(k, w, brak));
}

std::string_view KonwerterSzablonu::tekst(Kod k, std::string& bufor)
{
    const std::string_view t = pole(k, bufor);
    if (t.empty())
        return {};
    const bool wBuforze = t.data() >= bufor.data() && t.data() < bufor.data() + bufor.size();
    // Most texts hold nothing to clean: they stay where they are.
    if (!maZnakSpecjalny(t))
        return t;
    if (!wBuforze)
        bufor.assign(t);
    // Cut out on its own, or copied out of the line: cleaned there.
    wyczysc(bufor);
    return wBuforze ? t : std::string_view(bufor);
}

bool KonwerterSzablonu::pomin(std::string_view linia)
{
    for (const Regula& r : m_pomin) {
        // A rule naming a field decides by that field alone.
        if (m_separator && r.nr >= 1) {
            if (static_cast<size_t>(r.nr) <= pola().size()) {
                const PolozeniePola& p = m_pola[static_cast<size_t>(r.nr - 1)];
                if (linia.substr(p.start, p.koniec - p.start).find(r.tekst) != std::string_view::npos)
                    return true;
            }
            continue;
        }
        const size_t p = linia.find(r.tekst);
        if (p == std::string_view::npos)
            continue;
        if (r.od < 1 || r.dO < 1)
            return true;
        if (static_cast<int64_t>(kolumna(p)) + 1 >= r.od && static_cast<int64_t>(kolumna(p + r.tekst.size())) <= r.dO)
            return true;
    }
    return false;
}

std::string_view KonwerterSzablonu::zamien(std::string_view linia)
{
    const auto znacznikiW = [&](std::string_view t) {
        return (!m_sep.empty() && t.find(m_sep[0]) != std::string_view::npos)
            || (!m_kwal.empty() && t.find(m_kwal[0]) != std::string_view::npos);
    };
    std::string_view l = linia;
    for (const Regula& r : m_zamien) {
        size_t s = 0, e = l.size();
        if (m_separator && r.nr >= 1) {
            if (static_cast<size_t>(r.nr) > pola().size())
                continue;
            const PolozeniePola& p = m_pola[static_cast<size_t>(r.nr - 1)];
            if (p.koniec <= p.start)
                continue;
            s = p.start;
            e = p.koniec;
        } else if (r.od >= 1 && r.dO > r.od) {
            // Most rules find nothing in most lines.
            if (l.find(r.tekst) == std::string_view::npos || static_cast<size_t>(r.od) > kolumna(l.size()))
                continue;
            s = bajtKolumny(static_cast<size_t>(r.od - 1));
            e = bajtKolumny(static_cast<size_t>(r.dO));
        }
        const std::string_view w = l.substr(s, e - s);
        if (w.find(r.tekst) == std::string_view::npos)
            continue;
        std::string& nowa = l.data() == m_zamieniona.data() ? m_zamieniona2 : m_zamieniona;
        nowa.assign(l.data(), s);
        if (r.na.size() >= r.tekst.size()) {
            // Nothing to search again: one pass, as ZamienWszystko makes it.
            size_t p = 0;
            for (size_t z; (z = w.find(r.tekst, p)) != std::string_view::npos; p = z + r.tekst.size()) {
                nowa.append(w.data() + p, z - p);
                nowa += r.na;
            }
            nowa.append(w.data() + p, w.size() - p);
        } else {
            nowa += ZamienWszystko(r.tekst, r.na, w);
        }
        const size_t dlugosc = nowa.size() - s;
        const bool czysta = !znacznikiW(std::string_view(nowa).substr(s));
        nowa.append(l.data() + e, l.size() - e);
        // A field's text changed without a separator or qualifier in or out:
        // the fields behind it only move.
        const bool przesun = m_separator && r.nr >= 1 && m_polaGotowe && m_sep.size() <= 1 && m_kwal.size() <= 1
            && czysta && !znacznikiW(w);
        l = nowa;
        if (przesun) {
            const size_t nr = static_cast<size_t>(r.nr - 1);
            const auto o = [&](size_t x) { return x + dlugosc - w.size(); };
            m_pola[nr].koniec = o(m_pola[nr].koniec);
            for (size_t j = nr + 1; j < m_pola.size(); ++j)
                m_pola[j] = {o(m_pola[j].start), o(m_pola[j].koniec)};
            m_linia = l;
            m_znakiGotowe = false;
            m_isoGotowa = false;
            m_ascii = !m_strona.utf8() || cp::isAscii(l);
        } else {
            przygotujLinie(l);
        }
    }
    return l;
}

void KonwerterSzablonu::rachunek(std::string& id)
{
    // An account's characters the bank's page has no sign for stay
    // visible, so that such an account is refused.
    const auto bezSpacji = [](std::string& t) {
        t.erase(std::remove_if(t.begin(), t.end(), [](char c) { return c == ' ' || c == '\xA0'; }), t.end());
    };
    if (m_rachW1Polu) {
        id.assign(pole(ID, m_bufor, '?'));
        bezSpacji(id);
        return;
    }
    const std::string czLK = TylkoCyfry(pole(ID_LK, '?'), false);
    const std::string czNO = m_domNo.empty() ? pole(ID_NO, '?') : m_domNo;
    const std::string czRA = pole(ID_RA, '?');
    const std::string czKO = m_domKo.empty() ? pole(ID_KO, '?') : m_domKo;
    const std::string czSU = m_kontoW1Polu ? std::string() : pole(ID_SU, '?');
    const std::string czLO = m_kontoW1Polu ? std::string() : pole(ID_LO, '?');
    const std::string czWA = m_kontoW1Polu ? std::string() : pole(ID_WA, '?');

    const std::string lk = Przytnij(czLK);
    if (!lk.empty() && lk != "0" && lk != "00") {
        const std::string czesc[7] = {czLK, czNO, czRA, czKO, czSU, czWA, czLO};
        auto zlacz = [&](int n) {
            id.clear();
            for (int i = 0; i < n; ++i)
                id += czesc[i];
            bezSpacji(id);
        };
        auto dobry = [&] { return SprawdzNRB(id) || SprawdzNumerBanku(KopiujZnaki(id, 3, 10), true); };
        int n = 7;
        zlacz(n);
        while (!dobry() && n > 3)
            zlacz(--n);
        if (dobry())
            return;
    }
    id = UsunWiodaceZera(czNO) + "-" + UsunWiodaceZera(czRA) + "-" + UsunWiodaceZera(czKO);
    if (!m_kontoW1Polu)
        id += "-" + UsunWiodaceZera(czSU) + "-" + UsunWiodaceZera(czWA) + "/" + UsunWiodaceZera(czLO);
}

void KonwerterSzablonu::doRaportu(std::string_view iso, std::string& raport) const
{
    Przeloz(iso, *m_isoNaWin, raport);
}

void KonwerterSzablonu::linia(std::string_view wejscie, std::vector<std::string>& wyjscie,
                              std::vector<std::string>& raport)
{
    std::string w, r;
    linia(wejscie, w, r);
    podziel(w, wyjscie);
    podziel(r, raport);
}

void KonwerterSzablonu::linia(std::string_view wejscie, std::string& wyjscie, std::string& raport)
{
    // A blank line (as at the end of many exports) is no order.
    if (PustaLinia(wejscie))
        return;
    przygotujLinie(wejscie);
    if (!m_pomin.empty() && pomin(wejscie))
        return;
    const std::string_view l = m_zamien.empty() ? wejscie : zamien(wejscie);
    bool blad = false;

    std::string& id = m_id;
    rachunek(id);
    const auto bladRachunku = [&](const char* tekst) {
        raport += '"';
        doRaportu(id, raport);
        raport += '"';
        raport += tekst;
        raport += "\r\n"sv;
        blad = true;
    };
    if (!znakiRachunku(id)) {
        bladRachunku(" - niedozwolone znaki w numerze rachunku");
    } else if (m_u.WymaganyNRB && !SprawdzRachunek(id, false)) {
        bladRachunku(" - b\xB3\xEA"
                     "dna liczba kontrolna rachunku NRB");
        dopiszLinie(raport, "lub rachunek niezgodny ze standardem NRB");
    } else {
        switch (KodBleduRachunku(id)) {
        case 1:
            bladRachunku(" - b\xB3\xEA"
                         "dna liczba kontrolna rachunku");
            break;
        case 2:
            bladRachunku(" - b\xB3\xEA"
                         "dny numer banku");
            break;
        case 3:
            bladRachunku(" - b\xB3\xEA"
                         "dny numer starego rachunku Velorn");
            break;
        default:
            break;
        }
    }

    const KwotaLinii kwota = m_kwotaW1Polu
        ? KwotaSzablonu(true, pole(KO, m_bufor), {}, {}, m_sepKo, m_miejsc)
        : KwotaSzablonu(false, {}, pole(KO_CA, m_bufor), pole(KO_UL, m_bufor2), m_sepKo, m_miejsc);
    if (!kwota.ok) {
        raport += " - b\xB3\xEA"
                  "dna kwota: ";
        doRaportu(kwota.tekst, raport);
        raport += " \r\n"sv;
        blad = true;
    }

    // A name that cleaning leaves empty names nobody.
    std::string& nazwa = m_nazwa;
    nazwa.assign(tekst(NA, m_bufor));
    if (const std::string_view cd = tekst(NA_CD, m_bufor2); !cd.empty()) {
        if (!nazwa.empty())
            nazwa += ' ';
        nazwa += cd;
    }
    if (pusta(nazwa)) {
        dopiszLinie(raport, " - brak nazwy odbiorcy");
        blad = true;
    }

    // The template's default code stands for every line's.
    std::string_view kod = m_domSo.empty() ? tekst(SO_MA, m_bufor4) : std::string_view(m_domSo);
    if (kod.empty())
        kod = "60";
    if (std::string_view k = kod; kodOperacji(k)) {
        kod = k;
    } else {
        raport += " - b\xB3\xEA"
                  "dny kod operacji: "sv;
        doRaportu(kod, raport);
        raport += "\r\n"sv;
        blad = true;
    }

    if (blad) {
        raport += "w linii: "sv;
        m_strona.naWin(l, raport);
        raport += "\r\n"sv;
        ++m_bledne;
        return;
    }

    const std::string_view ulica = tekst(UL, m_bufor);
    const std::string_view miasto = tekst(PT, m_bufor2);
    const std::string_view tytul = m_domTo.empty() ? tekst(TO, m_bufor3) : std::string_view(m_domTo);
    // A good account and amount hold nothing cleaning would change.
    const std::string& grosze = kwota.tekst;

    if (m_elixir) {
        ++m_liczba;
        m_suma += kwota.grosze;
        dopiszElixir(wyjscie, id, grosze, nazwa, ulica, miasto, tytul);
        return;
    }

    if (m_jedenDoJednego) {
        // The debit line's texts are the template's, cut and cleaned once.
        wyjscie += m_wnPoczatek;
        wyjscie += grosze;
        wyjscie += ":ELT"sv;
        wyjscie += m_wnDane;
        if (!m_toWn.empty())
            znacznik(wyjscie, "TO", Przytniete(wycinek(tytul, 0, 140)));
        wyjscie += m_wnRf;
        wyjscie += ":\r\n"sv;
        m_liczba += 2;
        m_suma += 2 * kwota.grosze;
    } else {
        ++m_liczba;
        m_suma += kwota.grosze;
    }
    Kawalki linia;
    linia.dodaj("ID"sv, id);
    linia.dodaj(":SO"sv, kod);
    linia.dodaj(":KO"sv, grosze);
    linia.dodaj(":ELT"sv);
    linia.znacznik(":NA"sv, wycinek(nazwa, 0, 70));
    linia.znacznik(":UL"sv, wycinek(ulica, 0, 35));
    linia.znacznik(":PT"sv, wycinek(miasto, 0, 35));
    linia.znacznik(":TO"sv, wycinek(tytul, 0, 140));
    linia.dodaj(":\r\n"sv);
    linia.dopisz(wyjscie);
}

void KonwerterSzablonu::dopiszElixir(std::string& s, std::string_view rachunekMa, std::string_view grosze,
                                     std::string_view nazwaMa, std::string_view ulica, std::string_view miasto,
                                     std::string_view tytulMa) const
{
    const std::string id = czysty(rachunekMa);
    const std::string nazwa = czysty(nazwaMa);
    const std::string tytul = czysty(tytulMa);
    const std::string ul = czysty(ulica), pt = czysty(miasto);
    s += "110,"sv;
    s += m_data;
    s += ',';
    s += grosze;
    s += m_elixirPlatnik;
    cytat(s, id);
    s += m_elixirNadawca;
    cytat(s, czesciElixir(wycinek(nazwa, 0, 35), wycinek(nazwa, 35, 35), wycinek(ul, 0, 35), wycinek(pt, 0, 35)));
    s += ",0,"sv;
    s += KopiujZnaki(id, 3, 10);
    s += ',';
    cytat(s,
          czesciElixir(wycinek(tytul, 0, 35), wycinek(tytul, 35, 35), wycinek(tytul, 70, 35), wycinek(tytul, 105, 35)));
    s += ",\"\",\"\",51,"sv;
    s += m_elixirReferencja;
    s += "\r\n"sv;
}

std::string KonwerterSzablonu::czesciElixir(std::string_view a, std::string_view b, std::string_view c,
                                            std::string_view d) const
{
    // Four 35-character parts of a text, joined by "|".
    std::string w;
    const std::string_view t[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            w += '|';
        w += czysty(t[i]);
    }
    return w;
}

std::vector<std::string> KonwerterSzablonu::glowa(const QDateTime& koniec) const
{
    if (m_elixir)
        return {};
    std::string kod = Przytnij(m_nagNrod);
    if (kod.empty()) {
        const std::string c = TylkoCyfry(m_rachunekWinienTyp, false);
        kod = SprawdzNRB(m_rachunekWinienTyp) ? KopiujZnaki(c, 3, 10) : KopiujZnaki(c, 1, 8);
    }
    std::vector<std::string> out;
    out.push_back(NaglowekQVTX(false, czysty(kod), koniec.date().toString(QStringLiteral("yyyyMMdd")).toStdString(),
                               koniec.time().toString(QStringLiteral("HHmm")).toStdString(), "wirgos.exe"));
    if (!m_jedenDoJednego) {
        std::string wn = "ID" + m_rachunekWinien + ":SO" + m_soWn + ":KO" + std::to_string(m_suma) + ":ELT";
        znacznik(wn, "NA", czysty(m_naWn));
        znacznik(wn, "UL", czysty(m_ulWn));
        znacznik(wn, "PT", czysty(m_ptWn));
        znacznik(wn, "TO", czysty(m_toWn));
        znacznik(wn, "RF", czysty(wycinek(m_rfWn, 0, 35)));
        wn += ':';
        out.push_back(std::move(wn));
    }
    return out;
}

std::vector<std::string> KonwerterSzablonu::stopka() const
{
    if (m_elixir)
        return {};
    if (m_jedenDoJednego)
        return {StopkaQVTX(m_liczba, m_suma)};
    return {StopkaQVTX(m_liczba + 1, 2 * m_suma)};
}

std::vector<std::string> KonwerterSzablonu::koniecRaportu() const
{
    std::vector<std::string> out;
    if (m_liczba > m_limit && m_u.BlokadaLimituLinii)
        out.push_back("Uwaga! Przekroczona zosta\xB3"
                      "a maksymalna liczba linii w pliku wynikowym (>"
                      + std::to_string(m_limit) + ")");
    const std::string gwiazdki(62, '*');
    out.push_back(gwiazdki);
    char buf[128];
    std::snprintf(buf, sizeof buf, "* Przelewy z rachunku : %-36.36s *", m_rachunekWinienTyp.c_str());
    out.push_back(buf);
    std::snprintf(buf, sizeof buf, "*               ilo\x9C\xE6 : %-21.21lld                *",
                  static_cast<long long>(m_liczba));
    out.push_back(buf);
    const std::string suma
        = std::to_string(m_suma / 100) + "," + (m_suma % 100 < 10 ? "0" : "") + std::to_string(m_suma % 100);
    std::snprintf(buf, sizeof buf, "*           suma kwot : %-21s                *", suma.c_str());
    out.push_back(buf);
    out.push_back(gwiazdki);
    return out;
}

QString NazwaPlikuWyjsciowego(const QString& wejscie, const std::string& sciezka)
{
    if (sciezka.empty())
        return wejscie + QStringLiteral(".wgs");
    QString folder = cp::q(sciezka);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QFileInfo(wejscie).fileName() + QStringLiteral(".wgs");
}

QString NazwaPlikuRaportu(const QString& wejscie)
{
    return wejscie + QStringLiteral(".rap");
}

bool CzytajLinie(const QString& sciezka, const std::function<void(std::string_view)>& linia, QString* blad)
{
    QFile f(sciezka);
    if (!f.open(QIODevice::ReadOnly)) {
        if (blad)
            *blad = f.errorString();
        return false;
    }
    CzytnikLinii czytnik(f);
    for (std::string_view l; czytnik.nastepna(l);)
        linia(l);
    if (czytnik.blad()) {
        if (blad)
            *blad = czytnik.bladTekst();
        return false;
    }
    return true;
}

namespace {

// An output file being written in large pieces, hashed as it goes.
class Zapis
{
public:
    explicit Zapis(QIODevice& d, MD5Context* md5 = nullptr)
        : m_d(d)
        , m_md5(md5)
    {
    }
    // One line, with CR LF.
    void operator()(std::string_view l)
    {
        m_bufor += l;
        m_bufor += "\r\n";
        if (m_bufor.size() >= kPorcja)
            oproznij();
    }
    // Lines already ended by CR LF; `linie` is left empty.
    void dopisz(std::string& linie)
    {
        if (m_bufor.empty() && linie.size() >= kPorcja) {
            zapisz(linie);
        } else {
            m_bufor += linie;
            if (m_bufor.size() >= kPorcja)
                oproznij();
        }
        linie.clear();
    }
    void oproznij()
    {
        zapisz(m_bufor);
        m_bufor.clear();
    }
    bool blad() const { return m_blad; }

private:
    static constexpr size_t kPorcja = 1 << 18;

    void zapisz(const std::string& b)
    {
        if (b.empty())
            return;
        if (m_md5)
            MD5Update(*m_md5, b.data(), b.size());
        if (m_d.write(b.data(), static_cast<qint64>(b.size())) != static_cast<qint64>(b.size()))
            m_blad = true;
        WyslijNaDysk(m_d, m_wyslane);
    }

    QIODevice& m_d;
    MD5Context* m_md5;
    std::string m_bufor;
    int64_t m_wyslane = 0;
    bool m_blad = false;
};

// The lines waiting in `z` after what `cel` holds, hashed on the way.
bool przepiszZPodpisem(QFile& z, QIODevice& cel, MD5Context& md5)
{
    if (!z.seek(0))
        return false;
    std::string kawalek(1 << 18, '\0');
    int64_t wyslane = 0;
    for (;;) {
        const qint64 n = z.read(kawalek.data(), static_cast<qint64>(kawalek.size()));
        if (n <= 0)
            return n == 0;
        MD5Update(md5, kawalek.data(), static_cast<size_t>(n));
        if (cel.write(kawalek.data(), n) != n)
            return false;
        WyslijNaDysk(cel, wyslane);
    }
}

std::string bladPliku(const char* co, const QString& plik, const QString& tekst)
{
    return std::string(co) + cp::w(plik) + "\n" + cp::w(tekst);
}

} // namespace

WynikKonwersji KonwertujSzablonem(const Szablon& s, const QString& wejscie, const UstawieniaKonwersji& u,
                                  const PostepKonwersji& postep)
{
    WynikKonwersji w;
    const QDateTime start = clk::now();
    UstawieniaKonwersji uw = u;
    if (PlikZBOM(wejscie))
        uw.kodowanie = kUTF8;
    KonwerterSzablonu k(s, uw, start.date());
    w.LimitLinii = k.LimitLinii();
    w.plikWynikowy = NazwaPlikuWyjsciowego(wejscie, s.tekst("Sciezka"));
    w.plikRaportu = NazwaPlikuRaportu(wejscie);
    if (!k.sprawdzRachunekWinien(w.blad) || !k.sprawdzKodWinien(w.blad))
        return w;

    // Both files are opened before the input is read, so a folder that
    // cannot be written stops the conversion before anything is written.
    QSaveFile raport(w.plikRaportu);
    if (!raport.open(QIODevice::WriteOnly)) {
        w.blad = bladPliku("Nie mo\xBFna zapisa\xE6 raportu z konwersji ", w.plikRaportu, raport.errorString());
        return w;
    }
    QSaveFile wynik(w.plikWynikowy);
    if (!wynik.open(QIODevice::WriteOnly)) {
        w.blad = bladPliku("Nie mo\xBFna zapisa\xE6 pliku wynikowego ", w.plikWynikowy, wynik.errorString());
        return w;
    }
    // QVTX order lines wait here until the head (which holds the sum) is
    // known; ELIXIR has no head, so its lines go straight to the output.
    QTemporaryFile bufor(QFileInfo(w.plikWynikowy).absolutePath() + QStringLiteral("/.wgs-XXXXXX"));
    if (!k.elixir() && !bufor.open()) {
        w.blad = bladPliku("Nie mo\xBFna zapisa\xE6 pliku wynikowego ", w.plikWynikowy, bufor.errorString());
        return w;
    }

    QFile plikWejscia(wejscie);
    if (!plikWejscia.open(QIODevice::ReadOnly)) {
        w.blad = bladPliku("Nie mo\xBFna odczyta\xE6 pliku ", wejscie, plikWejscia.errorString());
        raport.cancelWriting();
        wynik.cancelWriting();
        return w;
    }
    const qint64 rozmiar = plikWejscia.size();
    MD5Context md5;
    MD5Init(md5);
    Zapis linieRaportu(raport);
    Zapis linieWyniku(wynik, &md5);
    Zapis linieBufora(bufor);
    Zapis& linieZlecen = k.elixir() ? linieWyniku : linieBufora;
    std::string wy, rap;
    CzytnikLinii czytnik(plikWejscia);
    qint64 zgloszone = -1;
    for (std::string_view l;;) {
        // Asked once per piece read, so a window can paint and stop us.
        if (czytnik.przeczytane() != zgloszone) {
            zgloszone = czytnik.przeczytane();
            linieZlecen.dopisz(wy);
            linieRaportu.dopisz(rap);
            if (postep && !postep(zgloszone, rozmiar)) {
                w.anulowano = true;
                raport.cancelWriting();
                wynik.cancelWriting();
                return w;
            }
        }
        if (!czytnik.nastepna(l))
            break;
        k.linia(l, wy, rap);
    }
    linieZlecen.dopisz(wy);
    linieRaportu.dopisz(rap);
    if (czytnik.blad()) {
        w.blad = bladPliku("Nie mo\xBFna odczyta\xE6 pliku ", wejscie, czytnik.bladTekst());
        raport.cancelWriting();
        wynik.cancelWriting();
        return w;
    }
    linieZlecen.oproznij();
    for (const auto& x : k.koniecRaportu())
        linieRaportu(x);
    linieRaportu.oproznij();

    // No order passed: a bank file of a debit of nothing is no payment,
    // so only the report is written.
    if (k.liczba() == 0) {
        wynik.cancelWriting();
        if (linieRaportu.blad() || !raport.commit()) {
            w.blad = bladPliku("Nie mo\xBFna zapisa\xE6 raportu z konwersji ", w.plikRaportu, raport.errorString());
            return w;
        }
        w.plikWynikowy.clear();
        w.ok = true;
        w.bledne = k.bledne();
        return w;
    }

    bool kopiaOk = true;
    if (!k.elixir()) {
        for (const auto& x : k.glowa(clk::now()))
            linieWyniku(x);
        linieWyniku.oproznij();
        kopiaOk = przepiszZPodpisem(bufor, wynik, md5);
        for (const auto& x : k.stopka())
            linieWyniku(x);
        linieWyniku.oproznij();
    }
    // The salt is signed, never written.
    if (!u.md55) {
        const std::string sol = std::string(kSolSzablonu) + "\r\n";
        MD5Update(md5, sol.data(), sol.size());
    }
    MD5Digest d;
    MD5Final(d, md5);
    w.md5 = MD5Hex(d);
    if (!k.elixir()) {
        Zapis ostatnia(wynik);
        ostatnia(w.md5);
        ostatnia.oproznij();
        if (ostatnia.blad())
            kopiaOk = false;
    }

    if (!kopiaOk || linieWyniku.blad() || linieBufora.blad() || !wynik.commit()) {
        w.blad = bladPliku("Nie mo\xBFna zapisa\xE6 pliku wynikowego ", w.plikWynikowy,
                           wynik.error() != QFileDevice::NoError ? wynik.errorString() : bufor.errorString());
        raport.cancelWriting();
        return w;
    }
    if (linieRaportu.blad() || !raport.commit()) {
        // The signed output is in place; say that its report is not.
        w.blad = bladPliku("Nie mo\xBFna zapisa\xE6 raportu z konwersji ", w.plikRaportu, raport.errorString());
        return w;
    }
    w.ok = true;
    w.liczba = k.liczba();
    w.suma = k.suma();
    w.bledne = k.bledne();
    return w;
}

namespace {

std::vector<const char*> PowodBrakuPliku(BrakPliku powod)
{
    switch (powod) {
    case BrakPliku::NazwaZleceniodawcy:
        return {"W szablonie brak nazwy zleceniodawcy.",
                "Uzupe\xB3nij pole \"Nazwa zleceniodawcy\", zapisz szablon przyciskiem \"Zapisz\"",
                "i powt\xF3rz konwersj\xEA."};
    case BrakPliku::ZlyPlik:
        return {"Plik wej\x9C"
                "ciowy jest uszkodzony albo nie jest plikiem tego formatu.",
                "Wybierz w\xB3"
                "a\x9C"
                "ciwy plik lub szablon i powt\xF3rz konwersj\xEA (szczeg\xF3\xB3y w raporcie)."};
    case BrakPliku::BladPliku:
        return {"Nie uda\xB3o si\xEA odczyta\xE6 albo zapisa\xE6 pliku (szczeg\xF3\xB3y w komunikacie i raporcie)."};
    case BrakPliku::Nie:
    case BrakPliku::BrakPrzelewow:
        break;
    }
    return {"Plik nie zawiera \xBF"
            "adnego poprawnego przelewu.",
            "Popraw b\xB3\xEA"
            "dy wymienione w raporcie (w pliku lub w szablonie) i powt\xF3rz konwersj\xEA."};
}

} // namespace

std::vector<std::string> PodsumowanieKonwersji(const QString& plikWynikowy, const std::string& md5,
                                               const QString& plikUS, const std::string& md5US,
                                               const QString& plikRaportu, BrakPliku powod)
{
    std::vector<std::string> out;
    if (plikWynikowy.isEmpty() && plikUS.isEmpty()) {
        out.push_back("NIE UTWORZONO PLIKU WYNIKOWEGO");
        out.push_back("");
        for (const char* l : PowodBrakuPliku(powod))
            out.push_back(l);
        out.push_back("");
        out.push_back("Raport z konwersji: " + cp::w(plikRaportu));
        return out;
    }
    out.push_back("ZAKO\xD1"
                  "CZONO KONWERSJ\xCA");
    out.push_back("");
    if (!plikWynikowy.isEmpty()) {
        out.push_back("Zbi\xF3r wynikowy    : " + cp::w(plikWynikowy));
        // A digest in groups of four; any other text (a built-in ELIXIR
        // file's "brak (typ pliku ELIXIR)") as it stands.
        const bool skrot = md5.size() == 32
            && std::all_of(md5.begin(), md5.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
        out.push_back("Liczba MD5        : " + (skrot ? GrupujPoCztery(md5) : md5));
    }
    if (!plikUS.isEmpty()) {
        out.push_back("Zbi\xF3r wynikowy US : " + cp::w(plikUS));
        out.push_back("Liczba MD5        : " + md5US);
    }
    out.push_back("");
    out.push_back("Raport z konwersji: " + cp::w(plikRaportu));
    return out;
}
