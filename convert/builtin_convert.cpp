#include "convert/builtin_convert.h"

#include "bankfiles/qvtx.h"
#include "convert/builtin_input.h"
#include "convert/byte_text.h"
#include "convert/dbf.h"
#include "convert/generic_converter.h"
#include "convert/input_encoding.h"
#include "convert/output_spool.h"
#include "core/app_state.h"
#include "core/brumo_tools.h"
#include "platform/clock.h"
#include "platform/codepage.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <unordered_map>

namespace {

// Messages are written here in UTF-8 and kept as Windows-1250, the report's text.
std::string w1250(const char* utf8)
{
    return cp::utf8ToCp1250(utf8);
}

// The same for the messages of records, converted once each: they are
// literals, known by where they lie.
const std::string& w1250Raz(const char* utf8)
{
    static std::unordered_map<const char*, std::string> gotowe;
    auto it = gotowe.find(utf8);
    if (it == gotowe.end())
        it = gotowe.emplace(utf8, w1250(utf8)).first;
    return it->second;
}

std::string trim32(std::string_view s)
{
    return std::string(bajty::Przytniete(s));
}

using bajty::SameCyfry;

const std::string& pole(const std::vector<std::string>& pola, int n)
{
    static const std::string empty;
    return n >= 1 && size_t(n) <= pola.size() ? pola[size_t(n - 1)] : empty;
}

std::string_view pole(const PolaRekordu& pola, int n)
{
    return n >= 1 && size_t(n) <= pola.size() ? pola[size_t(n - 1)] : std::string_view();
}

// A decimal number with a decimal comma: blanks around, a sign, digits.
struct Liczba
{
    bool ujemna = false;
    std::string calosc, ulamek; // digits
};

std::optional<Liczba> czytajLiczbe(std::string_view s)
{
    const std::string t = trim32(s);
    std::string_view v(t);
    Liczba l;
    if (!v.empty() && (v[0] == '-' || v[0] == '+')) {
        l.ujemna = v[0] == '-';
        v.remove_prefix(1);
    }
    const size_t c = v.find(',');
    l.calosc = std::string(v.substr(0, c));
    if (c != std::string_view::npos)
        l.ulamek = std::string(v.substr(c + 1));
    if ((l.calosc.empty() && l.ulamek.empty()) || !SameCyfry(l.calosc) || !SameCyfry(l.ulamek))
        return std::nullopt;
    return l;
}

std::string bezZerWiodacych(std::string s)
{
    const size_t p = s.find_first_not_of('0');
    return p == std::string::npos ? std::string() : s.substr(p);
}

// Adds one to a string of digits.
std::string plusJeden(std::string s)
{
    for (size_t i = s.size(); i-- > 0;) {
        if (s[i] != '9') {
            ++s[i];
            return s;
        }
        s[i] = '0';
    }
    return "1" + s;
}

// Rounds a digit string to `n` digits, half up; sets `przeniesienie` when
// the result grew by a digit.
std::string zaokraglij(const std::string& d, size_t n, bool& przeniesienie)
{
    przeniesienie = false;
    if (d.size() <= n)
        return d;
    std::string r = d.substr(0, n);
    if (d[n] >= '5') {
        const std::string p = plusJeden(r);
        przeniesienie = p.size() > r.size();
        r = przeniesienie ? p.substr(0, n) : p;
    }
    return r;
}

std::string bezZerKoncowych(std::string s)
{
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    return s;
}

// General format with 15 significant digits, as a number shows in text.
std::string tekstOgolny(std::string calosc, std::string ulamek, bool ujemna)
{
    calosc = bezZerWiodacych(calosc);
    ulamek = bezZerKoncowych(ulamek);
    std::string s;
    if (calosc.empty() && ulamek.empty())
        return "0";
    if (calosc.size() <= 15) {
        bool carry = false;
        const size_t sig = calosc.size() + ulamek.size();
        if (sig > 15 && !calosc.empty()) {
            std::string d = zaokraglij(calosc + ulamek, 15, carry);
            if (carry)
                d = "1" + d;
            const size_t nc = calosc.size() + (carry ? 1 : 0);
            calosc = d.substr(0, nc);
            ulamek = bezZerKoncowych(d.substr(nc));
        }
        if (calosc.size() <= 15) {
            s = (calosc.empty() ? "0" : calosc) + (ulamek.empty() ? "" : "," + ulamek);
            return (ujemna ? "-" : "") + s;
        }
    }
    bool carry = false;
    const std::string all = calosc + ulamek;
    std::string m = bezZerKoncowych(zaokraglij(all, 15, carry));
    const size_t e = calosc.size() - 1 + (carry ? 1 : 0);
    if (carry)
        m = "1";
    s = m.substr(0, 1) + (m.size() > 1 ? "," + m.substr(1) : "") + "E" + std::to_string(e);
    return (ujemna ? "-" : "") + s;
}

std::string nazwaPliku(const QString& sciezka)
{
    return cp::w(QFileInfo(sciezka).fileName());
}

std::string katalog(const QString& sciezka)
{
    QString k = QFileInfo(sciezka).absolutePath();
    if (!k.endsWith(QLatin1Char('/')))
        k += QLatin1Char('/');
    return cp::w(k);
}

// A QVTX line written straight into the block of lines it joins: its tags
// gathered, then copied at once.
class Linia
{
public:
    explicit Linia(std::string& s)
        : m_s(s)
    {
    }
    Linia& tag(const char* kod, std::string_view v)
    {
        m_tagi[m_ile++] = {{kod[0], kod[1]}, v.data(), v.size()};
        return *this;
    }
    Linia& opcja(const char* kod, std::string_view v)
    {
        if (!v.empty())
            tag(kod, v);
        return *this;
    }
    void koniec()
    {
        size_t dlugosc = 2;
        for (size_t i = 0; i < m_ile; ++i)
            dlugosc += 3 + m_tagi[i].n;
        const size_t n = m_s.size();
        m_s.resize(n + dlugosc);
        char* d = m_s.data() + n;
        for (size_t i = 0; i < m_ile; ++i) {
            const Tag& t = m_tagi[i];
            d[0] = t.kod[0];
            d[1] = t.kod[1];
            if (t.n)
                std::memcpy(d + 2, t.dane, t.n);
            d += 2 + t.n;
            *d++ = ':';
        }
        d[0] = '\r';
        d[1] = '\n';
    }

private:
    // Left as they are until a tag is put in: nothing to fill for each line.
    struct Tag
    {
        char kod[2];
        const char* dane;
        size_t n;
    };
    std::string& m_s;
    // The most a line holds: a social-insurance order's credit line.
    Tag m_tagi[24];
    size_t m_ile = 0;
};

struct Przebieg
{
    explicit Przebieg(const UstawieniaKonwersjiWbudowanej& ustawienia)
        : u(ustawienia)
    {
    }
    const UstawieniaKonwersjiWbudowanej& u;
    DaneSzablonu szablon;
    int strona = 0;
    // What the records give, each line ended by CR LF: report, main and
    // tax-office lines, and how many of each.
    std::string raport, glowne, urzad;
    int64_t liniiRaportu = 0, liniiGlownych = 0, liniiUrzedu = 0;
    int64_t ileGl = 0, sumaGl = 0, ileUS = 0, sumaUS = 0;
    // Kept from record to record, so that reading one allocates little.
    std::string rek, dWn, dMa;
    std::string ostatniWn; // the payer account of `dWn`, `dobryWn` and `wlasnyWn`
    bool maWn = false, dobryWn = false, wlasnyWn = false;
    PolaRekordu pola, polaSurowe;
    // UTF-8 records: the ASCII format's separator in UTF-8, and where each
    // converted field begins in `rek`.
    std::string separatorUtf8;
    std::vector<size_t> poczatki;
    PozycjaKonwersji p;
    // The page's letters in ISO-8859-2, byte for byte.
    TablicaBajtow naIso{};

    void ustawStrone(int kodowanie);
    // A value of a record (ISO-8859-2 by now) as the report shows it, in
    // Windows-1250, so that it is quoted with its own letters.
    static std::string doRaportu(std::string_view iso);
    void dodajRaport(std::string_view a, std::string_view b = {}, std::string_view c = {}, std::string_view d = {});
    int przeczytane = 0;
    std::string kodNaglowka;
    bool flaga = true;
    std::string data; // yyyymmdd

    void rekord(int numer, std::string_view surowy);
    std::string liniaElixir(const PozycjaKonwersji& p) const;
};

// The usual amount: up to 13 digits, a comma or point and two digits, and
// nothing else. Such a text is no `BlednaKwota`, and `KwotaRazy100` reads
// it as these grosze.
bool zwyklaKwota(std::string_view a, int64_t& grosze)
{
    if (a.size() < 4 || a.size() > 16 || (a[a.size() - 3] != ',' && a[a.size() - 3] != '.'))
        return false;
    int64_t g = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (i == a.size() - 3)
            continue;
        if (a[i] < '0' || a[i] > '9')
            return false;
        g = g * 10 + (a[i] - '0');
    }
    grosze = g;
    return true;
}

// `TylkoCyfry` into a string kept from record to record.
void cyfryDo(std::string& cel, std::string_view t)
{
    // An account is mostly digits alone: copied whole.
    if (SameCyfry(t)) {
        cel.assign(t);
        return;
    }
    cel.resize(t.size());
    char* d = cel.data();
    for (const char c : t)
        if (c >= '0' && c <= '9')
            *d++ = c;
    cel.resize(static_cast<size_t>(d - cel.data()));
}

bool jedenZ(std::string_view v, std::initializer_list<std::string_view> lista)
{
    return std::find(lista.begin(), lista.end(), v) != lista.end();
}

void Przebieg::ustawStrone(int kodowanie)
{
    // No page chosen: the letters told nothing (ASCII, or only those
    // ISO-8859-2 shares), and the export is read as Windows-1250, the page
    // of most, so that its ą is no ISO-8859-2 š.
    strona = kodowanie >= 1 && kodowanie <= 4 ? kodowanie : kWin1250;
    separatorUtf8 = cp::cp1250ToUtf8(u.Separator);
    // `KonwertujKodowanie` changes each byte alone: its table, taken once.
    // It swaps the Polish letters only; the page's other letters of its upper
    // half (CP852's ř á ý, Windows-1250's Ľ ľ) would reach the bank as other
    // ISO-8859-2 letters, so they are looked up in the page's whole table.
    // A sign of the upper half that ISO-8859-2 lacks (Windows-1250's « » ©
    // ® ±, CP852's « » and box lines, a non-breaking space) would stand
    // there for a letter (Ť ť Š Ž ą): it is a blank, never a quote here, as
    // a sign turned into a quote or a digit would cut or pass a field.
    // 0x80-0x9F are left to the cleaning of texts. A byte that parts fields
    // stays: 254 of UNI and UNZ, whose social-insurance titles are cut there
    // in any page, and the ASCII format's own separator.
    const bool zeStrony = strona >= 1 && strona <= 3;
    const auto dzieli = [&](int b) {
        if (u.FormatWbudowany == fUNI || u.FormatWbudowany == fUNZ)
            return b == 0xFE;
        return u.FormatWbudowany == fASCII && u.Separator.find(static_cast<char>(b)) != std::string::npos;
    };
    const TablicaBajtow* cala = nullptr;
    if (zeStrony && strona != kISO88592)
        cala = &TablicaStron(strona == kCP852 ? cp::Page::Cp852 : cp::Page::Cp1250, cp::Page::Iso88592);
    for (int b = 0; b < 256; ++b) {
        const std::string z(1, static_cast<char>(b));
        const std::string w = zeStrony ? KonwertujKodowanie(z, strona, kISO88592) : z;
        unsigned char c = static_cast<unsigned char>(w.size() == 1 ? w[0] : z[0]);
        if (cala && b >= 0xA0 && c == b && !dzieli(b)) {
            const auto l = static_cast<unsigned char>((*cala)[static_cast<size_t>(b)]);
            if (l >= 0xA0 || (l >= 'A' && l <= 'Z') || (l >= 'a' && l <= 'z'))
                c = l;
            else
                c = ' ';
        }
        naIso[static_cast<size_t>(b)] = static_cast<char>(c);
    }
}

std::string Przebieg::doRaportu(std::string_view iso)
{
    std::string w;
    Przeloz(iso, TablicaStron(cp::Page::Iso88592, cp::Page::Cp1250), w);
    return w;
}

void Przebieg::dodajRaport(std::string_view a, std::string_view b, std::string_view c, std::string_view d)
{
    raport += a;
    raport += b;
    raport += c;
    raport += d;
    raport += "\r\n";
    ++liniiRaportu;
}

void Przebieg::rekord(int numer, std::string_view surowy)
{
    const int f = u.FormatWbudowany;
    // The record's number opens each of its report lines: written when the
    // first is.
    char nr[16];
    size_t dlugoscNr = 0;
    const auto N = [&] {
        if (!dlugoscNr)
            dlugoscNr = static_cast<size_t>(std::to_chars(nr, nr + sizeof nr, numer).ptr - nr);
        return std::string_view(nr, dlugoscNr);
    };
    bool odrzuc = false;
    std::optional<int> kodTypu; // ASCII: the type code of field 1
    auto blad = [&](const char* utf8, std::string_view dopisek = {}, bool odrzuca = true) {
        dodajRaport(N(), w1250Raz(utf8), doRaportu(dopisek));
        odrzuc = odrzuc || odrzuca;
    };
    const bool uni = f == fUNI || f == fUNZ;
    const int polSumy = f == fUNI ? 18 : 23;

    // 2, 3: on the record as read.
    if (uni) {
        PolaFormatu(surowy, f, {}, polaSurowe);
        if (int(polaSurowe.size()) != polSumy)
            blad(": - błędna struktura linii");
    }
    if (!SprawdzSumeKontrolna(surowy, f))
        blad(": - błędna suma kontrolna", {}, false);

    // 4: every value comes from the converted record.
    // UTF-8 goes straight to ISO-8859-2, a character it lacks as its plain
    // letter or a blank rather than '?'. It is cut into fields first, in its
    // own text: a typographic quote becomes a plain one and must not end a
    // quoted field.
    if (strona == kUTF8) {
        PolaFormatu(surowy, f, separatorUtf8, pola);
        rek.clear();
        poczatki.clear();
        for (const std::string_view v : pola) {
            poczatki.push_back(rek.size());
            Utf8NaStrone(v, cp::Page::Iso88592, rek);
        }
        poczatki.push_back(rek.size());
        for (size_t i = 0; i < pola.size(); ++i)
            pola[i] = std::string_view(rek).substr(poczatki[i], poczatki[i + 1] - poczatki[i]);
        PrzytnijPola(f, pola);
    } else {
        // Plain ASCII stays; only the page's letters are looked up.
        rek.clear();
        Przeloz(surowy, naIso, rek);
        PolaFormatu(rek, f, u.Separator, pola);
    }
    WyczyscPozycje(p);
    MapujRekord(p, pola, f, szablon);
    RodzajPlatnosci(p, pola, f);

    // 5
    if (uni) {
        const auto atr = LiczbaCalkowita(pole(pola, 14));
        if (!atr) {
            blad(": - błędny kod w polu atrybuty");
        } else {
            if (f == fUNZ && *atr == 6 && pole(pola, 19).size() > 16)
                blad(": - za długie pole referencja");
            if (*atr == 4)
                blad(": - błędny kod w polu atrybuty");
        }
        const std::string_view suma = pole(pola, polSumy);
        if (suma.empty() || !SameCyfry(suma))
            blad(": - brak sumy kontrolnej");
    } else if (f == fASCII) {
        // A code that is no number is one bad record, not the end of the run.
        kodTypu = LiczbaCalkowita(pole(pola, 1));
        const auto& kod = kodTypu;
        if (!kod || *kod > 4)
            blad(": - nieprawidłowy lub nieobsługiwany kod typu operacji");
    } else if (f == fELIXIR) {
        if (pole(pola, 1) != "110" && pole(pola, 1) != "120")
            blad(": - nieprawidłowy lub nieobsługiwany kod typu operacji");
    }

    // 6: payer account. A file debits one account, mostly: its digits and
    // check are taken once for as long as it stays.
    if (!maWn || p.rachunekWn != ostatniWn) {
        maWn = true;
        ostatniWn = p.rachunekWn;
        cyfryDo(dWn, p.rachunekWn);
        dobryWn = SprawdzRachunek(p.rachunekWn, true);
        wlasnyWn = KopiujZnaki(dWn, 3, 5) == NumerBankuWlasnego;
    }
    if (uni && KopiujZnaki(dWn, 3, 10) != p.bankWn)
        blad(": - błędny numer banku dla strony WN");
    if (!wlasnyWn)
        blad(": - nie można robić przelewów z innych banków niż Velorn!");
    if (kodNaglowka.empty() && SprawdzNumerBanku(KopiujZnaki(dWn, 3, 10), true))
        kodNaglowka = KopiujZnaki(dWn, 3, 10);
    if (!dobryWn)
        dodajRaport(N(), ": ", doRaportu(p.rachunekWn),
                    "\"" + w1250Raz(" - błędny rachunek lub rachunek niezgodny ze standardem NRB")),
            odrzuc = true;

    // 7: amount.
    const std::string_view A = p.kwotaPole;
    bool zlaKwota = false;
    bool przeczytana = false; // the usual amount, `p.kwota` and its text set
    std::optional<KwotaRekordu> k;
    if (f == fELIXIR) {
        const std::string znaczace = bezZerWiodacych(std::string(A));
        if (A.empty() || !SameCyfry(A) || znaczace.size() > 15) {
            blad(": - błędna kwota: ", A);
            zlaKwota = true;
        } else {
            k = KwotaRekordu{znaczace.empty() ? 0 : std::stoll(znaczace), std::string(A), false};
        }
    } else if (f == fDBF) {
        std::string B(A);
        std::replace(B.begin(), B.end(), '.', ',');
        k = KwotaRazy100(B);
        if (!k) {
            blad(": - błędna kwota ", A);
            zlaKwota = true;
        } else if (k->ujemna) {
            // A negative amount is no payment: said, not dropped silently.
            blad(": - błędna kwota: ", A);
            zlaKwota = true;
        } else if (!p.waluta.empty() && p.waluta != "PLN") {
            blad(": - niedopuszczalna waluta <>PLN");
        }
    } else if (zwyklaKwota(A, p.kwota)) {
        // What the general reading below makes of it, read at once.
        if (uni && p.waluta != "PLN")
            blad(": - niedopuszczalna waluta <>PLN");
        char t[24];
        p.kwotaTekst.assign(t, static_cast<size_t>(std::to_chars(t, t + sizeof t, p.kwota).ptr - t));
        odrzuc = odrzuc || p.kwota == 0;
        przeczytana = true;
    } else {
        std::string B(A);
        std::replace(B.begin(), B.end(), '.', ',');
        if (BlednaKwota(B)) {
            if (f == fXML)
                blad(": - błędna kwota");
            else
                blad(": - błędna kwota: ", A);
            zlaKwota = true;
        } else if (!(k = KwotaRazy100(B))) {
            blad(": - błędna kwota: ", A);
            zlaKwota = true;
        } else if (uni && p.waluta != "PLN") {
            blad(": - niedopuszczalna waluta <>PLN");
        }
    }
    if (!przeczytana) {
        if (zlaKwota || !k) {
            p.kwota = 0;
            p.kwotaTekst = "0";
        } else {
            p.kwota = k->grosze;
            p.kwotaTekst = std::move(k->tekst);
        }
        if (zlaKwota || !k || k->ujemna || p.kwotaTekst == "0" || bezZerWiodacych(p.kwotaTekst).empty()) {
            odrzuc = true;
        } else if (!SameCyfry(p.kwotaTekst)) {
            blad(": - błędna kwota: ", p.kwotaTekst);
            p.kwota = 0;
        }
    }

    // 8
    if (p.NA_WN.empty()) {
        blad(": - brak nazwy zleceniodawcy");
        flaga = false;
    }

    // 9: payee account.
    cyfryDo(dMa, p.rachunekMa);
    if ((uni || f == fXML) && KopiujZnaki(dMa, 3, 10) != p.bankMa)
        blad(": - błędny numer banku dla strony MA");
    if (!SprawdzRachunek(p.rachunekMa, true))
        dodajRaport(N(), ":\"", doRaportu(p.rachunekMa),
                    "\"" + w1250Raz(" - błędny rachunek lub rachunek niezgodny ze standardem NRB")),
            odrzuc = true;
    const bool kontoZUS = CzyRachunekZUS(p.rachunekMa);
    if (p.zus && !kontoZUS)
        blad(": - błędny numer rachunku dla operacji do ZUS: ", p.rachunekMa);
    if (kontoZUS)
        p.zus = true;

    // 10
    if (p.NA.empty())
        blad(": - brak nazwy odbiorcy");

    // 11
    if (f == fASCII && kodTypu != 2) {
        const std::string kod = UsunZnakiSpecjalne(pole(pola, 7));
        const std::string_view v = kod;
        const bool dobry = v.size() == 6 && v[2] == '-' && SameCyfry(v.substr(0, 2)) && SameCyfry(v.substr(3));
        if (!kod.empty() && !dobry)
            blad(": - błędna struktura kodu pocztowego: ", "\"" + kod + "\"", false);
    }

    // 12
    if (p.TO.empty())
        blad(": - brak tytułu operacji");

    // 13: social insurance.
    if (p.zus) {
        SzczegolyZUS(p, pola, f, szablon);
        const bool DE = p.TW == "D" || p.TW == "E";
        const auto rok = LiczbaCalkowita(KopiujZnaki(p.D1, 1, 4));
        if (!(rok && *rok >= 1998 && *rok <= 2050) && !(DE && rok.value_or(0) == 0))
            blad(": - błędny rok w deklaracji: ", p.D1);
        const std::string m = KopiujZnaki(p.D1, 5, 6);
        const auto mies = LiczbaCalkowita(m);
        const bool dobryMies = mies && *mies >= 1 && *mies <= 12 && m.size() == 2 && (*mies >= 10 || m[0] == '0');
        if (!dobryMies && !(DE && mies.value_or(0) == 0))
            blad(": - błędny miesiąc w deklaracji: ", p.D1);
        const bool SM = p.TW == "S" || p.TW == "M";
        if (SM && !p.D3.empty())
            blad(": - wypełnione pole nr decyzji/umowy/tytułu wyk. dla typu wpł. S lub M: ", p.D3);
        else if (!SM && p.D3.empty())
            blad(": - brak numeru decyzji/umowy/tytułu wykonawczego");
        if (SM) {
            const int d2 = LiczbaCalkowita(p.D2).value_or(0);
            const bool dobry = d2 >= 1 && d2 <= 89 && d2 != 50 && (d2 >= 10 || (p.D2.size() == 2 && p.D2[0] == '0'));
            if (!dobry)
                blad(": - błędny numer deklaracji - oczekiwana wartość z zakresu 01-49 lub 51-89: ", p.D2);
        } else if (jedenZ(p.TW, {"A", "B", "D", "E", "T", "U"})) {
            if (!jedenZ(p.D2, {"01", "40", "51", "70", "80"}))
                blad(": - błędny numer deklaracji - oczekiwana wartość: 01,40,51,70 lub 80: ", p.D2);
        } else {
            blad(": - brak lub błędny typ wpłaty dla ZUS: ", p.TW);
        }
        if (!p.NP.empty() && !SprawdzNIP(p.NP))
            blad(": - błędny NIP: ", p.NP);
        if (!p.TD.empty()) {
            if (p.TD == "P") {
                if (p.ND.empty())
                    blad(": - brak numeru PESEL");
                else if (!SprawdzPESEL(p.ND))
                    blad(": - błędny PESEL: ", p.ND);
            } else if (p.TD == "R") {
                if (p.ND.empty())
                    blad(": - brak numeru REGON");
                else if (!SprawdzREGON9(p.ND))
                    blad(": - błędny REGON: ", p.ND);
            } else if (jedenZ(p.TD, {"1", "2", "N"})) {
                if (p.ND.empty())
                    blad(": - brak numeru dokumentu");
            } else {
                blad(": - błędny typ dokumentu: ", p.TD);
            }
            if (jedenZ(p.TD, {"P", "R", "1", "2", "N"}) && p.ND.size() > 14)
                blad(": - za długi numer dokumentu: ", p.ND);
        }
    }

    // 14: tax office.
    if (p.us) {
        SzczegolyUS(p, pola, f, szablon);
        if (f == fASCII) {
            if (pole(pola, 13).size() != 2)
                blad(": - zła długość pola 13-\"Rok\" (US)");
            if (pole(pola, 14).size() != 1)
                blad(": - zła długość pola 14-\"Typ okresu\" (US)");
            if (pole(pola, 15).size() > 40)
                blad(": - zła długość pola 14-\"Numer okresu\" (US)");
        }
        if (p.TD.empty()) {
            blad(": - brak typu dokumentu (US)");
        } else if (!jedenZ(p.TD, {"P", "R", "N", "1", "2", "3"})) {
            blad(": - błędny typ dokumentu (US): ", p.TD);
        } else {
            if (p.ND.size() > 14)
                blad(": - za długi numer dokumentu: ", p.ND);
            if (p.TD == "P") {
                if (p.ND.empty())
                    blad(": - brak numeru PESEL");
                else if (!SprawdzPESEL(p.ND))
                    blad(": - błędny PESEL: ", p.ND);
            } else if (p.TD == "N") {
                if (p.ND.empty())
                    blad(": - brak numeru NIP");
                else if (!SprawdzNIP(p.ND))
                    blad(": - błędny NIP: ", p.ND);
            } else if (p.TD == "R") {
                if (p.ND.empty())
                    blad(": - brak numeru REGON");
                else if (!SprawdzREGON9(p.ND))
                    blad(": - błędny REGON: ", p.ND);
            } else if (p.ND.empty()) {
                blad(": - brak numeru dokumentu");
            }
        }
        if (!SprawdzOkres(p.OK))
            blad(": - błędny okres (US): ", p.OK);
        if (p.SY.empty())
            blad(": - brak symbolu formularza lub platnosci");
        if (p.TO.size() > 40)
            blad(": - za długi tytuł operacji dla US (maksymalna długość 40 znaków)");
    }

    // 15
    if (dWn == dMa)
        blad(": - błąd - rachunek obciążany taki sam jak uznawany");

    // 16
    ++przeczytane;
    if (odrzuc)
        return;
    if (u.plikElixir) {
        glowne += liniaElixir(p);
        glowne += "\r\n";
        ++liniiGlownych;
        ++ileGl;
        sumaGl += p.kwota;
        return;
    }
    const std::string& PT = (p.zus || p.us) && p.PT.empty() ? p.PT_WN : p.PT;
    std::string& lista = p.us ? urzad : glowne;
    Linia wn(lista);
    wn.tag("ID", dWn)
        .tag("SO", p.us ? "842" : (p.zus ? "840" : "593"))
        .tag("KO", p.kwotaTekst)
        .tag("NA", p.NA_WN)
        .opcja("UL", p.UL_WN)
        .opcja("PT", p.PT_WN)
        .tag("TO", p.TO)
        .opcja("RF", p.RF)
        .koniec();
    Linia ma(lista);
    ma.tag("ID", dMa)
        .tag("SO", p.us ? "342" : (p.zus ? "340" : "43"))
        .tag("KO", p.kwotaTekst)
        .tag("NA", p.NA)
        .opcja("UL", p.UL)
        .opcja("PT", PT)
        .tag("TO", p.TO)
        .opcja("RF", p.RF);
    if (p.zus) {
        ma.tag("ZS", "T").tag("NA", p.NA).tag("PT", PT).opcja("TD", p.TD).opcja("ND", p.ND).opcja("NP", p.NP);
        ma.tag("TW", p.TW).tag("D1", p.D1).opcja("D2", p.D2).opcja("D3", p.D3);
    } else if (p.us) {
        ma.tag("NA", p.NA).tag("PT", PT).opcja("TD", p.TD).opcja("ND", p.ND).opcja("OK", p.OK).opcja("SY", p.SY);
    }
    ma.koniec();
    (p.us ? liniiUrzedu : liniiGlownych) += 2;
    (p.us ? ileUS : ileGl) += 1;
    (p.us ? sumaUS : sumaGl) += p.kwota;
}

std::string cztery(std::string_view t)
{
    return KopiujZnaki(t, 1, 35) + "|" + KopiujZnaki(t, 36, 70) + "|" + KopiujZnaki(t, 71, 105) + "|"
        + KopiujZnaki(t, 106, 140);
}

std::string Przebieg::liniaElixir(const PozycjaKonwersji& z) const
{
    // The accounts' digits as the checks took them.
    std::string szczegoly;
    if (z.zus)
        szczegoly = z.NP + "|" + z.TD + z.ND + "|" + z.TW + z.D1 + z.D2 + "|" + z.D3;
    else if (z.us)
        szczegoly = cztery("/TI/" + z.TD + z.ND + "/OKR/" + z.OK + "/SFP/" + z.SY + "/TXT/" + KopiujZnaki(z.TO, 1, 42));
    else
        szczegoly = cztery(z.TO);
    std::string l = z.zus ? "120" : "110";
    l += "," + data + "," + z.kwotaTekst + "," + KopiujZnaki(dWn, 3, 10) + ",0,";
    l += "\"" + dWn + "\",\"" + dMa + "\",";
    l += "\"" + KopiujZnaki(z.NA_WN, 1, 35) + "|" + KopiujZnaki(z.NA_WN, 36, 70) + "|" + z.UL_WN + "|" + z.PT_WN
        + "\",";
    l += "\"" + KopiujZnaki(z.NA, 1, 35) + "|" + KopiujZnaki(z.NA, 36, 70) + "|" + z.UL + "|" + z.PT + "\",";
    l += "0," + KopiujZnaki(dMa, 3, 10) + ",\"" + szczegoly + "\",\"\",\"\",";
    l += z.us ? "\"71\"" : "\"51\"";
    if (!z.RF.empty())
        l += ",\"" + z.RF + "\"";
    return l;
}

} // namespace

std::optional<KwotaRekordu> KwotaRazy100(std::string_view text)
{
    // The usual amount, digits and at most two decimals, read without
    // copies; the same result as the general way below.
    {
        const std::string_view t = bajty::Przytniete(text);
        const size_t c = t.find(',');
        std::string_view calosc = t.substr(0, c);
        const std::string_view ulamek = c == std::string_view::npos ? std::string_view() : t.substr(c + 1);
        const bool liczba
            = (!calosc.empty() || !ulamek.empty()) && ulamek.size() <= 2 && SameCyfry(calosc) && SameCyfry(ulamek);
        while (!calosc.empty() && calosc.front() == '0')
            calosc.remove_prefix(1);
        if (liczba && calosc.size() + 2 <= 15) {
            const int64_t g = bajty::Grosze(calosc, ulamek);
            KwotaRekordu k;
            k.grosze = g;
            k.tekst = std::to_string(g);
            return k;
        }
    }
    const auto l = czytajLiczbe(text);
    if (!l)
        return std::nullopt;
    std::string ulamek = l->ulamek;
    if (ulamek.size() < 2)
        ulamek.resize(2, '0');
    const std::string calosc = bezZerWiodacych(l->calosc + ulamek.substr(0, 2));
    const std::string reszta = ulamek.substr(2);
    KwotaRekordu k;
    k.tekst = tekstOgolny(calosc, reszta, false);
    k.ujemna = l->ujemna && k.tekst != "0";
    if (k.ujemna)
        k.tekst = "-" + k.tekst;
    k.grosze = calosc.size() <= 15 ? (calosc.empty() ? 0 : std::stoll(calosc)) : 0;
    if (k.ujemna)
        k.grosze = -k.grosze;
    return k;
}

std::string ObetnijZeraZLewej(std::string_view text)
{
    return bezZerWiodacych(trim32(text));
}

bool BlednaKwota(std::string_view text)
{
    // Read where it lies: trimmed, leading zeros gone, a "0" before a
    // leading comma (it only moves the comma's place by one).
    std::string_view t = bajty::Przytniete(text);
    while (!t.empty() && t.front() == '0')
        t.remove_prefix(1);
    const size_t zero = !t.empty() && t[0] == ',' ? 1 : 0;
    const size_t L = t.size() + zero;
    const size_t c = t.find(',');
    const size_t p = c == std::string_view::npos ? 0 : c + 1 + zero;
    if (p < 2 || p + 2 > L)
        return true;
    if (std::count(t.begin(), t.end(), ',') > 1
        || !std::all_of(t.begin(), t.end(), [](char ch) { return (ch >= '0' && ch <= '9') || ch == ','; }))
        return true;
    for (size_t i = p + 2; i < L; ++i)
        if (t[i - zero] != '0')
            return true;
    return false;
}

std::string SumaKontrolna(const std::vector<std::string>& pola, int n, int a)
{
    uint64_t suma = 0;
    for (int i = 1; i < n; ++i) {
        std::string v = pole(pola, i);
        if (i == a) {
            std::replace(v.begin(), v.end(), '.', ',');
            if (const auto l = czytajLiczbe(v)) {
                // Whole złoty, half away from zero; "" for 0.
                std::string c = bezZerWiodacych(l->calosc);
                if (!l->ulamek.empty() && l->ulamek[0] >= '5')
                    c = plusJeden(c.empty() ? "0" : c);
                c = bezZerWiodacych(c);
                v = c.empty() ? "" : (l->ujemna ? "-" : "") + c;
            }
        }
        uint64_t s = 0;
        for (unsigned char ch : v)
            s += ch;
        suma += uint64_t(i) * uint64_t(i) * s;
    }
    while (suma > 9999999999ULL)
        suma /= 10;
    return std::to_string(suma);
}

bool SprawdzSumeKontrolna(std::string_view rekord, int format)
{
    int n = 0, a = 0;
    switch (format) {
    case fUNI:
        n = 18, a = 9;
        break;
    case fUNZ:
        n = 23, a = 9;
        break;
    case fDBF:
        n = 17, a = 14;
        break;
    default:
        return true;
    }
    const std::vector<std::string> pola = PolaFormatu(rekord, format);
    return SumaKontrolna(pola, n, a) == pole(pola, n);
}

std::string ZlotyKrotko(int64_t grosze)
{
    const int64_t zl = grosze / 100, gr = grosze % 100;
    std::string s = std::to_string(zl);
    if (gr == 0)
        return s;
    if (gr % 10 == 0)
        return s + "," + std::to_string(gr / 10);
    return s + "," + (gr < 10 ? "0" : "") + std::to_string(gr);
}

WynikKonwersjiWbudowanej KonwertujPlikWbudowany(const QString& wejscie, const QString& wyjscie,
                                                const UstawieniaKonwersjiWbudowanej& u, const PostepKonwersji& postep)
{
    WynikKonwersjiWbudowanej w;
    w.plikRaportu = NazwaPlikuRaportu(wejscie);
    const std::string porazka = w1250("Błąd - nie można przekonwertować pliku: ") + cp::w(wejscie);
    // The report: its head, the record lines waiting in `srodek`, its end.
    auto zapiszRaport
        = [&](const std::vector<std::string>& glowa, LinieNaPozniej* srodek, const std::vector<std::string>& koniec) {
              QSaveFile f(w.plikRaportu);
              bool ok = f.open(QIODevice::WriteOnly);
              for (const auto& l : glowa)
                  ok = ok && ZapiszLinie(f, l);
              ok = ok && (!srodek || srodek->przepisz(f));
              for (const auto& l : koniec)
                  ok = ok && ZapiszLinie(f, l);
              w.raportZapisany = ok && f.commit();
              if (!w.raportZapisany)
                  w.bladRaportu = f.error() != QFileDevice::NoError || !srodek ? f.errorString() : srodek->bladTekst();
          };
    auto bladCzytania = [&](const std::string& blad) {
        w.blad = blad;
        w.powod = BrakPliku::ZlyPlik;
        std::vector<std::string> linie{porazka};
        size_t s = 0;
        for (size_t e; (e = blad.find('\n', s)) != std::string::npos; s = e + 1)
            if (e > s)
                linie.push_back(blad.substr(s, e - s));
        linie.push_back(blad.substr(s));
        zapiszRaport(linie, nullptr, {});
    };
    if (trim32(u.NA_WN).empty()) {
        w.powod = BrakPliku::NazwaZleceniodawcy;
        zapiszRaport({"- brak nazwy zleceniodawcy w szablonie"}, nullptr, {});
        return w;
    }

    // 3: the input, opened before anything is asked; a table that is no
    // table is refused at once.
    const int f = u.FormatWbudowany;
    QFile plik(wejscie);
    if (f == fDBF) {
        const WynikWczytaniaPliku r = SprawdzPlikDBF(wejscie);
        if (!r.ok) {
            bladCzytania(r.blad);
            return w;
        }
    } else if (f != fXML && !plik.open(QIODevice::ReadOnly)) {
        w.blad = w1250("Nie można odczytać pliku wejściowego:\n") + cp::w(wejscie) + "\n" + cp::w(plik.errorString());
        w.powod = BrakPliku::BladPliku;
        zapiszRaport({porazka}, nullptr, {});
        return w;
    }

    // 4: the code page. XML text is decoded by the parser into Windows-1250.
    Przebieg r{u};
    r.szablon = {u.NA_WN, u.UL_WN, u.PT_WN, u.Separator, {}, {}, {}, {}};
    if (f == fXML)
        r.ustawStrone(kWin1250);
    else if (u.WybierzKodowanie)
        r.ustawStrone(u.WybierzKodowanie(wejscie));
    else
        r.ustawStrone(KodowanieWejscia(wejscie, f).value_or(0));
    PrzygotujDaneSzablonu(r.szablon, r.strona);
    const QDateTime teraz = clk::now();
    r.data = teraz.toString(QStringLiteral("yyyyMMdd")).toStdString();

    // 5: record by record. The report waits in a temporary file for its
    // head (which counts the records); the bank files are written as their
    // lines come, once their header (the first good sort code) is known.
    const std::string czas = teraz.toString(QStringLiteral("HHmm")).toStdString();
    LinieNaPozniej raport(QFileInfo(w.plikRaportu).absolutePath());
    PlikZGlowa glowne(wyjscie, !u.plikElixir), urzad(wyjscie + QStringLiteral(".us"), true);
    const auto nieMoznaZapisac = [&](const QString& nazwa, const QString& tekst) {
        w.blad = w1250("Nie można zapisać pliku:\n") + cp::w(nazwa) + "\n" + cp::w(tekst);
        w.powod = BrakPliku::BladPliku;
    };
    if (!raport.otworz()) {
        nieMoznaZapisac(wyjscie, raport.bladTekst());
        zapiszRaport({porazka}, nullptr, {});
        return w;
    }
    for (PlikZGlowa* b : {&glowne, &urzad}) {
        if (!b->otworz()) {
            nieMoznaZapisac(b->nazwa(), b->bladTekst());
            zapiszRaport({porazka}, nullptr, {});
            return w;
        }
    }
    const auto naglowki = [&] {
        if (u.plikElixir) {
            glowne.ustawGlowe({});
        } else {
            glowne.ustawGlowe(NaglowekQVTX(false, r.kodNaglowka, r.data, czas, "wirgos.exe"));
            urzad.ustawGlowe(NaglowekQVTX(true, r.kodNaglowka, r.data, czas, "wirgos.exe"));
        }
    };
    if (u.plikElixir)
        naglowki();
    // What the records gave is passed on in large pieces, each list when it
    // has grown (so a bank file's lines go to the disk without a copy).
    constexpr size_t kPorcja = 1u << 16;
    const auto przekaz = [&](size_t od) {
        if (r.raport.size() >= od) {
            raport.dodajLinie(r.raport, r.liniiRaportu);
            r.raport.clear();
            r.liniiRaportu = 0;
        }
        if (r.glowne.size() >= od) {
            glowne.dodajLinie(r.glowne, r.liniiGlownych);
            r.glowne.clear();
            r.liniiGlownych = 0;
        }
        if (r.urzad.size() >= od) {
            urzad.dodajLinie(r.urzad, r.liniiUrzedu);
            r.urzad.clear();
            r.liniiUrzedu = 0;
        }
    };
    int numer = 0;
    qint64 zgloszone = -1;
    // Asked about once per piece of the input.
    auto dalej = [&](qint64 przeczytane, qint64 rozmiar) {
        if (postep && (zgloszone < 0 || przeczytane >= zgloszone + CzytnikLinii::kKawalek || przeczytane == rozmiar)
            && przeczytane != zgloszone) {
            zgloszone = przeczytane;
            return postep(przeczytane, rozmiar);
        }
        return true;
    };
    auto rekord = [&](std::string_view rek, qint64 przeczytane, qint64 rozmiar) {
        r.rekord(++numer, rek);
        // The header's sort code comes from the first record that has one.
        if (!glowne.maGlowe() && !r.kodNaglowka.empty())
            naglowki();
        przekaz(kPorcja);
        return dalej(przeczytane, rozmiar);
    };
    if (postep && !postep(0, f == fXML || f == fDBF ? QFileInfo(wejscie).size() : plik.size())) {
        w.anulowano = true;
        return w;
    }
    if (f == fDBF || f == fXML) {
        const OdbiorRekordu odbior
            = [&](std::string& l, qint64 przeczytane, qint64 rozmiar) { return rekord(l, przeczytane, rozmiar); };
        TqzDBF qzDBF1;
        const WynikWczytaniaPliku c
            = f == fDBF ? WczytajPlikDBF(qzDBF1, wejscie, odbior) : WczytajPlikXML(wejscie, odbior);
        // A reader's error ends the run: no file from a part of the input.
        if (!c.ok) {
            bladCzytania(c.blad);
            return w;
        }
        w.anulowano = c.przerwano;
    } else {
        CzytnikLinii czytnik(plik);
        const qint64 rozmiar = plik.size();
        for (std::string_view l; czytnik.nastepna(l);) {
            // A blank line (as at the end of many exports) is no record:
            // neither numbered nor counted nor reported.
            if (PustaLinia(l) ? !dalej(czytnik.przeczytane(), rozmiar) : !rekord(l, czytnik.przeczytane(), rozmiar)) {
                w.anulowano = true;
                break;
            }
        }
        if (czytnik.blad()) {
            w.blad
                = w1250("Nie można odczytać pliku wejściowego:\n") + cp::w(wejscie) + "\n" + cp::w(czytnik.bladTekst());
            w.powod = BrakPliku::BladPliku;
            zapiszRaport({porazka}, nullptr, {});
            return w;
        }
    }
    // Stopped by the user: nothing is written, the report neither.
    if (w.anulowano)
        return w;
    przekaz(0);

    // 6
    const std::vector<std::string> glowa
        = {w1250("Plik wejściowy : ") + nazwaPliku(wejscie), "       katalog : " + katalog(wejscie),
           w1250("ilość przelewów: ") + std::to_string(r.przeczytane)};

    // 7
    if (!r.flaga || r.ileGl + r.ileUS == 0) {
        w.powod = !r.flaga ? BrakPliku::NazwaZleceniodawcy : BrakPliku::BrakPrzelewow;
        zapiszRaport(glowa, &raport, {porazka});
        return w;
    }
    naglowki();
    struct Plik
    {
        PlikZGlowa* plik;
        std::string md5;
        int64_t ile, suma;
        bool us;
    };
    std::vector<Plik> pliki;
    if (u.plikElixir) {
        pliki.push_back({&glowne, "brak (typ pliku ELIXIR)", r.ileGl, r.sumaGl, false});
        urzad.porzuc();
    } else {
        for (auto [b, ile, suma, us] :
             {std::tuple{&glowne, r.ileGl, r.sumaGl, false}, {&urzad, r.ileUS, r.sumaUS, true}}) {
            if (b->ile())
                pliki.push_back({b, {}, ile, suma, us});
            else
                b->porzuc();
        }
    }

    // Both files are complete on disk before either replaces an older one,
    // so a failure never leaves a main file without its tax-office file.
    for (auto& p : pliki) {
        if (!p.plik->zakoncz(u.plikElixir ? std::string() : StopkaQVTX(2 * p.ile, 2 * p.suma))) {
            nieMoznaZapisac(p.plik->nazwa(), p.plik->bladTekst());
            zapiszRaport(glowa, &raport, {porazka});
            return w;
        }
        if (!u.plikElixir)
            p.md5 = p.plik->md5();
    }
    for (size_t i = 0; i < pliki.size(); ++i) {
        if (!pliki[i].plik->zatwierdz()) {
            nieMoznaZapisac(pliki[i].plik->nazwa(), pliki[i].plik->bladTekst());
            for (size_t k = 0; k < i; ++k)
                QFile::remove(pliki[k].plik->nazwa());
            w.powod = BrakPliku::BladPliku;
            zapiszRaport(glowa, &raport, {porazka});
            return w;
        }
    }
    std::vector<std::string> koniec;
    for (const auto& p : pliki) {
        const QString& nazwa = p.plik->nazwa();
        koniec.push_back((p.us ? "Utworzono plik dla US: " : "Utworzono plik  : ") + nazwaPliku(nazwa));
        koniec.push_back("        katalog : " + katalog(nazwa));
        koniec.push_back("            md5 : " + p.md5);
        koniec.push_back(w1250("ilość przelewów : ") + std::to_string(p.ile) + ", kwota: " + ZlotyKrotko(p.suma));
        if (p.us) {
            w.plikUS = nazwa;
            w.OstatnieMD5US = p.md5;
            app().OstatnieMD5US = p.md5;
        } else {
            w.plikWyjsciowy = nazwa;
            w.OstatnieMD5 = p.md5;
            app().OstatnieMD5 = p.md5;
        }
    }
    zapiszRaport(glowa, &raport, koniec);
    return w;
}
