/*
 * Turns ELIXIR files and the two DROV layouts into printable report lines for the file preview.
 * Each report splits the bytes into lines and keeps them, raw or converted, as the content. It
 * starts from naglowek's header, appends one block per operation and closes with totals and
 * zakoncz's footer. Amounts are held as Mikro, so kwota rounds each shown value once: ELIXIR
 * grosze are scaled by 10000, and DROV amounts are parsed by liczbaZl. DROV lines are cut at ';'
 * by PobierzPole; quoted comma-separated lines are cut by PoleElixir, which is built on
 * PobierzPoleCSV.
 */
#include "bankfiles/elixir_drov_report.h"

#include "bankfiles/verifier_text.h"
#include "core/brumo_tools.h"
#include "platform/codepage.h"

#include <QFileInfo>

namespace {

const std::string kKreski(92, '-');

// Values are kept in millionths of a złoty: exact for every amount of the
// three formats, and a sum of any real file stays far inside 128 bits.
using Mikro = __int128;
// One grosz is 10000 Mikro and one złoty is 1000000.
constexpr int kMikroCyfr = 6;

// Pads but never truncates, so a longer text passes unchanged and pushes the columns after it.
std::string doLewej(std::string s, size_t width)
{
    if (s.size() < width)
        s.append(width - s.size(), ' ');
    return s;
}

std::string doPrawej(std::string s, size_t width)
{
    if (s.size() < width)
        s.insert(0, width - s.size(), ' ');
    return s;
}

bool pusty(std::string_view s)
{
    return Przytnij(s).empty();
}

// "%20m" / "%20.2m": the amount rounded half away from zero to grosze, in
// the fixed money format, right-aligned in 20 characters.
std::string kwota(Mikro m)
{
    const bool ujemna = m < 0;
    const Mikro mag = ujemna ? -m : m;
    // Adding half a grosz before dividing rounds the magnitude half up. For example, 15000 Mikro
    // gives (15000+5000)/10000 = 2 grosze, and -15000 gives -2.
    const Mikro grosze = (mag + 5000) / 10000;
    return doPrawej(KwotaGroszy(ujemna ? -grosze : grosze) + " z\xB3", 20);
}

// A number of the locale's form: optional sign, digits, a decimal comma and
// more digits, blanks around it. Decimals beyond the sixth round half away
// from zero. False for anything else, and for more than 20 whole digits.
bool liczbaZl(std::string_view text, Mikro& value)
{
    // Only the first comma splits the number. A second comma lands in the fraction and fails the
    // digit check.
    std::string t = Przytnij(text);
    std::string_view s(t);
    bool ujemna = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        ujemna = s[0] == '-';
        s.remove_prefix(1);
    }
    const size_t przecinek = s.find(',');
    const std::string_view calosc = s.substr(0, przecinek);
    const std::string_view ulamek = przecinek == std::string_view::npos ? std::string_view() : s.substr(przecinek + 1);
    // Only an empty whole part together with an empty fraction is refused, so "-,5" reads as -0.5
    // and "12," as 12. Twenty whole digits times 10^6 stays far below the __int128 limit.
    if ((calosc.empty() && ulamek.empty()) || calosc.size() > 20)
        return false;
    Mikro v = 0;
    for (char c : calosc) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    bool wGore = false;
    for (size_t i = 0; i < ulamek.size(); ++i) {
        const char c = ulamek[i];
        if (c < '0' || c > '9')
            return false;
        // Only the seventh decimal decides the rounding; later digits are checked for being digits
        // but are otherwise ignored. So "0,0000004999" stays 0, and "0,00000050" becomes 1 Mikro.
        if (i < static_cast<size_t>(kMikroCyfr))
            v = v * 10 + (c - '0');
        else if (i == static_cast<size_t>(kMikroCyfr))
            wGore = c >= '5';
    }
    // Short fractions are scaled up to six places. "1,5" gives 15, then five more tens, 1500000.
    for (size_t i = ulamek.size(); i < static_cast<size_t>(kMikroCyfr); ++i)
        v *= 10;
    if (wGore)
        ++v;
    value = ujemna ? -v : v;
    return true;
}

QString pelnaNazwa(const QString& sciezka)
{
    // An empty path is passed on as it is, not made absolute.
    return sciezka.isEmpty() ? sciezka : QFileInfo(sciezka).absoluteFilePath();
}

std::vector<std::string> naglowek(const char* tytul, const QString& sciezka)
{
    const QFileInfo info(pelnaNazwa(sciezka));
    return {tytul,
            "",
            " * Nazwa pliku:      " + cp::w(info.fileName()),
            " * \x8C"
            "cie\xBF"
            "ka do pliku: "
                + cp::w(info.absolutePath()) + "/",
            "",
            "OPERACJE:"};
}

void zakoncz(std::vector<std::string>& r)
{
    r.emplace_back("_______________");
    r.emplace_back("Koniec wydruku.");
}

std::vector<std::string> linie(std::string_view bajty)
{
    const std::vector<std::string_view> f = PodzielLinie(bajty);
    return std::vector<std::string>(f.begin(), f.end());
}

// The DROV files are UTF-8: shown converted when they are, as read when not.
std::vector<std::string> linieUtf8(std::string_view bajty)
{
    // Text that is not valid UTF-8 is shown as read, so no line is lost to a failed conversion.
    if (!cp::isValidUtf8(bajty))
        return linie(bajty);
    std::vector<std::string> out;
    for (std::string_view l : PodzielLinie(bajty))
        out.push_back(Utf8NaWin(l));
    return out;
}

// Two lines of "|"-sub-fields a and a + 1, a + 2 and a + 3.
void podpola(std::vector<std::string>& r, std::string_view pole)
{
    // Sub-fields 1 and 2 make the first line and 3 and 4 the second. A line that is only blanks is
    // dropped, so an empty second name slice adds nothing.
    for (int a : {1, 3}) {
        const std::string l = "  " + PobierzPole(a, pole, '|') + " " + PobierzPole(a + 1, pole, '|');
        if (!pusty(l))
            r.push_back(l);
    }
}

// A UTF-8 text of up to 140 characters as two lines of 70.
void dwieCzesci(std::vector<std::string>& r, std::string_view tekst)
{
    // Characters 1–70 and 71–140; text past 140 characters is not shown, and an empty half adds no
    // line.
    for (int od : {1, 71}) {
        const std::string czesc = Utf8NaWin(ZnakiUtf8(tekst, od, od + 69));
        if (!pusty(czesc))
            r.push_back("  " + doLewej(czesc, 70));
    }
}

std::string opisIKwota(const std::string& opis, Mikro m)
{
    return "  " + doLewej(opis, 70) + kwota(m);
}

std::string suma(const char* nazwa, Mikro m)
{
    return " " + doLewej(nazwa, 70) + " " + kwota(m);
}

// Length of the UTF-8 character that begins at `i`, 1 for a byte that
// begins none.
size_t dlugoscZnaku(std::string_view s, size_t i)
{
    // Lead bytes C2–DF, E0–EF and F0–F4 announce 2, 3 or 4 bytes. A sequence cut by the end of the
    // text, or one broken by a byte that is not 10xxxxxx, counts as a single byte, so a scan
    // always moves forward.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = 1;
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF)
        n = 3;
    else if (c >= 0xF0 && c <= 0xF4)
        n = 4;
    if (i + n > s.size())
        return 1;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
            return 1;
    return n;
}

} // namespace

// Skips n-1 fields; an n of 1 or less gives the first field. A quoted field must close and be
// followed at once by the separator, or the result is empty. For example, field 2 of "\"a,b\",c"
// is c.
std::string PobierzPoleCSV(int n, std::string_view text, char separator, char quote)
{
    size_t p = 0;
    for (int k = 1; k < n; ++k) {
        if (p < text.size() && text[p] == quote) {
            const size_t zamkniecie = text.find(quote, p + 1);
            if (zamkniecie == std::string_view::npos || zamkniecie + 1 >= text.size()
                || text[zamkniecie + 1] != separator)
                return {};
            p = zamkniecie + 2;
        } else {
            const size_t sep = text.find(separator, p);
            if (sep == std::string_view::npos)
                return {};
            p = sep + 1;
        }
    }
    // The wanted field, when quoted, comes back without its quotes and runs to the end of the text
    // if unclosed. An unquoted field runs to the next separator.
    if (p < text.size() && text[p] == quote) {
        const size_t zamkniecie = text.find(quote, p + 1);
        return std::string(
            text.substr(p + 1, zamkniecie == std::string_view::npos ? std::string_view::npos : zamkniecie - p - 1));
    }
    const size_t sep = text.find(separator, p);
    return std::string(text.substr(std::min(p, text.size()), sep == std::string_view::npos ? sep : sep - p));
}

std::string PoleElixir(int n, std::string_view line)
{
    std::string s = PobierzPoleCSV(n, line, ',', '"');
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        s = s.substr(1, s.size() - 2);
    return s;
}

std::string Utf8NaWin(std::string_view text)
{
    return cp::utf8ToCp1250(text);
}

// Walks one character at a time with dlugoscZnaku. An od below 1 starts at the first character.
// koniec stays at the end when the text has no more than dO characters. With od 71 and dO 140, a
// 100-character text gives characters 71–100, and a 50-character text gives nothing.
std::string ZnakiUtf8(std::string_view text, int od, int dO)
{
    // A reversed range, or a dO below 1, gives empty text.
    if (dO < od || dO < 1)
        return {};
    size_t poczatek = std::string_view::npos, koniec = text.size();
    int znak = 0;
    for (size_t i = 0; i < text.size(); i += dlugoscZnaku(text, i)) {
        ++znak;
        if (znak == od || (znak == 1 && od < 1))
            poczatek = i;
        if (znak == dO + 1) {
            koniec = i;
            break;
        }
    }
    if (poczatek == std::string_view::npos)
        return {};
    return std::string(text.substr(poczatek, koniec - poczatek));
}

// The field numbers follow the layout LiniaELIXIR writes: 3 is the amount in grosze, 6 and 7 the
// two accounts, 8 and 9 the two addresses, and 12 the details.
RaportPliku RaportElixir(std::string_view bajty, const QString& sciezka)
{
    RaportPliku r;
    r.rodzaj = RodzajPliku::Elixir;
    r.zawartosc = linie(bajty);
    std::vector<std::string> s = naglowek("RAPORT DLA PLIKU W FORMACIE \"ELIXIR\"", sciezka);
    __int128 sumaGroszy = 0;
    int nr = 0;
    for (std::string_view surowa : PodzielLinie(bajty)) {
        if (surowa.empty())
            continue;
        // Blank lines take no number, but a line whose amount fails CzytajLiczbe takes one and
        // prints nothing.
        ++nr;
        // The file holds ISO-8859-2 letters; the report shows Windows-1250.
        const std::string l = IsoNaWinZBanku(surowa);
        long long grosze = 0;
        if (!CzytajLiczbe(PoleElixir(3, l), grosze))
            continue;
        sumaGroszy += grosze;
        s.push_back(kKreski);
        const char* rodzaj = PoleElixir(1, l) == "120" ? " P\xA3"
                                                         "ATNO\x8C\xC6 ZUS"
            : PoleElixir(15, l) == "71"                ? " P\xA3"
                                                         "ATNO\x8C\xC6 PODATKOWA"
                                                       : " PRZELEW";
        s.push_back(std::to_string(nr) + rodzaj);
        podpola(s, PoleElixir(12, l));
        s.push_back("  * Z RACHUNKU:  " + FormatujRachunek(PoleElixir(6, l)) + std::string(16, ' ')
                    + "kwota: " + kwota(static_cast<Mikro>(grosze) * 10000));
        podpola(s, PoleElixir(8, l));
        s.push_back("  * NA RACHUNEK: " + FormatujRachunek(PoleElixir(7, l)));
        podpola(s, PoleElixir(9, l));
    }
    s.push_back(kKreski);
    s.push_back(std::string(61, ' ') + "Suma kwot: " + kwota(sumaGroszy * 10000));
    zakoncz(s);
    r.raport = std::move(s);
    r.formatPoprawny = true;
    return r;
}

// Lines starting with L open an invoice block and add field 18 to the L total. Lines starting with
// D add field 6 to the D total; any other line is ignored. An amount liczbaZl refuses prints as
// zero and adds nothing.
RaportPliku RaportDROV(std::string_view bajty, const QString& sciezka)
{
    RaportPliku r;
    r.rodzaj = RodzajPliku::DROV;
    r.zawartosc = linieUtf8(bajty);
    std::vector<std::string> s = naglowek("RAPORT DLA PLIKU DLA DROV", sciezka);
    Mikro sumaL = 0, sumaD = 0;
    int faktura = 0;
    for (std::string_view l : PodzielLinie(bajty)) {
        if (l.empty())
            continue;
        const auto pole = [&](int n) { return PobierzPole(n, l, ';'); };
        if (l[0] == 'L') {
            ++faktura;
            s.push_back(kKreski);
            s.push_back(std::to_string(faktura));
            Mikro m = 0;
            if (liczbaZl(pole(18), m))
                sumaL += m;
            else
                m = 0;
            dwieCzesci(s, pole(8));
            dwieCzesci(s, pole(7));
            s.push_back("  Sygnatura: " + doPrawej(Utf8NaWin(pole(24)), 8)
                        + ", numer faktury dostawcy: " + Utf8NaWin(pole(16)));
            const std::string nrb = pole(36);
            if (!pusty(nrb)) {
                s.push_back(opisIKwota("Rachunek NRB dostawcy: " + FormatujRachunek(nrb), m));
                s.emplace_back();
            }
            s.push_back(opisIKwota(Utf8NaWin(pole(3)), m));
            s.push_back("  " + std::string(90, '-'));
        } else if (l[0] == 'D') {
            Mikro m = 0;
            if (liczbaZl(pole(6), m))
                sumaD += m;
            else
                m = 0;
            // A TAX line also prints field 4 on its own line above its amount.
            if (pole(2) == "TAX")
                s.push_back("  " + doLewej(Utf8NaWin(pole(4)), 70));
            s.push_back(opisIKwota(Utf8NaWin(pole(3)), m));
        }
    }
    s.push_back(kKreski);
    s.push_back(suma("Suma L", sumaL));
    s.push_back(suma("Suma D", sumaD));
    zakoncz(s);
    r.raport = std::move(s);
    r.formatPoprawny = true;
    return r;
}

// Only lines that begin with a double quote are entries. Side "1" adds to the credits, and any
// other side adds to the debits.
RaportPliku RaportDROVKsiegowania(std::string_view bajty, const QString& sciezka)
{
    RaportPliku r;
    r.rodzaj = RodzajPliku::DROVKsiegowania;
    r.zawartosc = linieUtf8(bajty);
    std::vector<std::string> s
        = naglowek("RAPORT DLA PLIKU DLA DROV (ksi\xEAgowanie do ksi\xEAgi g\xB3\xF3wnej)", sciezka);
    Mikro uznania = 0, obciazenia = 0;
    for (std::string_view l : PodzielLinie(bajty)) {
        if (l.empty() || l[0] != '"')
            continue;
        // Quotes protect a comma inside a field, so it shifts nothing.
        const auto pole = [&](int n) { return PoleElixir(n, l); };
        // A separator comes before an entry whenever credits and debits balance, so each balanced
        // group opens its own block; at the start both are zero.
        if (uznania == obciazenia)
            s.push_back(kKreski);
        const std::string strona = pole(4);
        if (strona == "1")
            s.emplace_back("UZNANIOWA");
        else if (strona == "0")
            s.emplace_back("OBCI\xA5\xAF"
                           "ENIOWA");
        Mikro m = 0;
        if (liczbaZl(pole(5), m)) {
            // The parsed value is divided by 100, truncating toward zero: "12345,67" becomes
            // 123,4567 before kwota rounds it.
            m /= 100;
            (strona == "1" ? uznania : obciazenia) += m;
        } else {
            m = 0;
        }
        dwieCzesci(s, pole(14));
        dwieCzesci(s, pole(15));
        s.push_back("  Data: " + doPrawej(Utf8NaWin(pole(3)), 8));
        std::string konto;
        // Fields 6 to 13 are joined with dots, so empty fields leave adjacent dots, e.g. "1", "2",
        // "" gives "1.2.".
        for (int n = 6; n <= 13; ++n)
            konto += (n > 6 ? "." : "") + Utf8NaWin(pole(n));
        s.push_back(opisIKwota(konto, m));
    }
    s.push_back(kKreski);
    s.push_back(suma("Suma L", uznania));
    s.push_back(suma("Suma D", obciazenia));
    zakoncz(s);
    r.raport = std::move(s);
    r.formatPoprawny = true;
    return r;
}
