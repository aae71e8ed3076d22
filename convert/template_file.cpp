/*
 * Holds conversion templates as flat value arrays indexed like the key table, and moves them to
 * and from the lines of the template file. Loading finds a "[name]" section, clears the template
 * and applies its "key=value" lines, parsing grid cells from keys of the form "Grid#col/row".
 * Saving builds the section lines in table order with the grids inserted before one fixed key,
 * removes older sections of that name and appends the new one. The file is read as bytes and split
 * into lines, and written back whole with CR LF after every line.
 */
#include "convert/template_file.h"

#include "convert/input_encoding.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/paths.h"

#include <QFile>
#include <charconv>
#include <unordered_map>

namespace {
// Short aliases keep the key table's rows compact.
constexpr RodzajKlucza E = RodzajKlucza::Edycja;
constexpr RodzajKlucza P = RodzajKlucza::Pole;
constexpr RodzajKlucza L = RodzajKlucza::Lista;

// These are the grid names used before "#" in stored cell keys. `siatka` and `kolumnySiatki` treat
// every name other than kPomijaj as the ZamianaZnakow grid, so a name has to be checked against
// both of them first, as WczytajSzablon does.
const char* const kPomijaj = "PomijajLinie";
const char* const kZamiana = "ZamianaZnakow";

std::string_view bezBialych(std::string_view t)
{
    // The unsigned cast makes only bytes up to the space (blanks, tabs, CR and other control
    // bytes) count as white. Windows-1250 letters above 0x7F are kept.
    while (!t.empty() && static_cast<unsigned char>(t.front()) <= ' ')
        t.remove_prefix(1);
    while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ')
        t.remove_suffix(1);
    return t;
}

std::string sekcja(std::string_view nazwa)
{
    std::string l = "[";
    l += nazwa;
    l += ']';
    return l;
}

// Where the section starting at `start` ends (the next "[" line or the end).
size_t koniecSekcji(const ListaLinii& linie, size_t start)
{
    // `start` is the header line itself, so the scan begins after it. Only a line whose first byte
    // is "[" ends the section; empty lines do not. With no later header the result is
    // linie.size().
    size_t i = start + 1;
    while (i < linie.size() && !(linie[i].size() > 0 && linie[i][0] == '['))
        ++i;
    return i;
}

std::vector<std::vector<std::string>>& siatka(Szablon& s, std::string_view nazwa)
{
    return nazwa == kPomijaj ? s.PomijajLinie : s.ZamianaZnakow;
}

int kolumnySiatki(std::string_view nazwa)
{
    return nazwa == kPomijaj ? kKolumnyPomijania : kKolumnyZamiany;
}

void dopiszSiatke(ListaLinii& out, const char* nazwa, const std::vector<std::vector<std::string>>& wiersze)
{
    // Every cell is written, empty ones too, as "Name#col/row=value" with a 0-based column and a
    // 1-based row. Row 0 is the grid's header row and is never stored. For example, the third cell
    // of the second data row of PomijajLinie is written as "PomijajLinie#2/2=…".
    for (size_t r = 0; r < wiersze.size(); ++r)
        for (size_t c = 0; c < wiersze[r].size(); ++c)
            out.push_back(std::string(nazwa) + "#" + std::to_string(c) + "/" + std::to_string(r + 1) + "="
                          + wiersze[r][c]);
}

std::string bladWartosci(std::string_view wartosc)
{
    // The offending text is quoted in front of a fixed message kept as Windows-1250 bytes.
    return "'" + std::string(wartosc)
        + "' nie jest poprawn\xB9 warto\x9C"
          "ci\xB9";
}
} // namespace

// Index i here is index i in Szablon::wartosci, and this order is the write order of LinieSekcji.
// kKluczePoSiatkach (73) is the index of "LaczLinie", so inserting or moving a key before it
// requires updating that constant.
const std::array<KluczSzablonu, kLiczbaKluczy> kKluczeSzablonu = {{
    {"OD_ID", E},     {"DO_ID", E},          {"NP_ID", E},          {"CzyRachW1Polu", P},
    {"NP_ID_LK", E},  {"DO_ID_LK", E},       {"OD_ID_LK", E},       {"OD_ID_NO", E},
    {"DO_ID_NO", E},  {"NP_ID_NO", E},       {"NP_ID_RA", E},       {"DO_ID_RA", E},
    {"OD_ID_RA", E},  {"OD_ID_KO", E},       {"OD_ID_SU", E},       {"OD_ID_LO", E},
    {"OD_ID_WA", E},  {"DO_ID_WA", E},       {"DO_ID_LO", E},       {"DO_ID_SU", E},
    {"DO_ID_KO", E},  {"NP_ID_KO", E},       {"NP_ID_SU", E},       {"NP_ID_LO", E},
    {"NP_ID_WA", E},  {"CzyKontoW1Polu", P}, {"DOMYSLNA_ID_NO", E}, {"DOMYSLNA_ID_KO", E},
    {"OD_KO", E},     {"DO_KO", E},          {"NP_KO", E},          {"CzyKwotaW1Polu", P},
    {"SEP_KO", E},    {"OD_KO_CA", E},       {"DO_KO_CA", E},       {"NP_KO_CA", E},
    {"OD_KO_UL", E},  {"DO_KO_UL", E},       {"NP_KO_UL", E},       {"KO_miejsc_po_przec", E},
    {"NP_NA", E},     {"DO_NA", E},          {"OD_NA", E},          {"OD_NA_CD", E},
    {"NP_NA_CD", E},  {"DO_NA_CD", E},       {"OD_UL", E},          {"NP_UL", E},
    {"DO_UL", E},     {"OD_PT", E},          {"DO_PT", E},          {"NP_PT", E},
    {"NP_TO", E},     {"DO_TO", E},          {"OD_TO", E},          {"DOMYSLNA_TO", E},
    {"NP_SO_MA", E},  {"DO_SO_MA", E},       {"OD_SO_MA", E},       {"DOMYSLNA_SO_MA", E},
    {"SOpis", E},     {"RachunekWinien", E}, {"SO_WN", E},          {"TO_WN", E},
    {"NA_WN", E},     {"UL_WN", E},          {"PT_WN", E},          {"NAG_NROD", E},
    {"PARAM", E},     {"RF_WN", E},          {"CzySeparator", P},   {"Cudzyslow", E},
    {"Separator", E}, {"LaczLinie", P},      {"LLinii", E},         {"OdLinii", E},
    {"Sciezka", E},   {"Zapisz1_1", P},      {"TypPliku", L},       {"WybSzab", L},
}};

// An unknown name gives -1. The string_view keys point at the table's string literals, which live
// as long as the program.
int IndeksKlucza(std::string_view nazwa)
{
    // The converter asks for keys on every input line.
    static const std::unordered_map<std::string_view, int> indeksy = [] {
        // Built once, on the first call. With duplicate names, emplace would keep the first index.
        std::unordered_map<std::string_view, int> m;
        for (int i = 0; i < kLiczbaKluczy; ++i)
            m.emplace(kKluczeSzablonu[static_cast<size_t>(i)].nazwa, i);
        return m;
    }();
    const auto it = indeksy.find(nazwa);
    return it == indeksy.end() ? -1 : it->second;
}

Szablon::Szablon()
{
    // Check boxes start as "False", and lists as "0", except WybSzab, which starts as "-1" (no
    // selection). Edits stay empty.
    for (size_t i = 0; i < wartosci.size(); ++i)
        if (kKluczeSzablonu[i].rodzaj == P)
            wartosci[i] = "False";
        else if (kKluczeSzablonu[i].rodzaj == L)
            wartosci[i] = std::string(kKluczeSzablonu[i].nazwa) == "WybSzab" ? "-1" : "0";
}

const std::string& Szablon::tekst(std::string_view klucz) const
{
    // An unknown key returns a reference to this static empty string, so the result is always safe
    // to hold as a reference.
    static const std::string pusty;
    const int i = IndeksKlucza(klucz);
    return i < 0 ? pusty : wartosci[static_cast<size_t>(i)];
}

void Szablon::ustaw(std::string_view klucz, std::string_view wartosc)
{
    const int i = IndeksKlucza(klucz);
    // A key that is not in the table is ignored without an error.
    if (i >= 0)
        wartosci[static_cast<size_t>(i)] = std::string(wartosc);
}

bool Szablon::zaznaczone(std::string_view klucz) const
{
    // Any value that is neither a Boolean nor a number counts as unchecked.
    return LiczbaNaLogiczna(tekst(klucz)).value_or(false);
}

void Szablon::zaznacz(std::string_view klucz, bool tak)
{
    ustaw(klucz, tak ? "True" : "False");
}

int Szablon::liczba(std::string_view klucz) const
{
    return LiczbaZTekstu(tekst(klucz));
}

int Szablon::indeks(std::string_view klucz) const
{
    // An empty or non-numeric value gives -1, like an unselected list.
    return TekstNaLiczbe(tekst(klucz)).value_or(-1);
}

void Szablon::ustawIndeks(std::string_view klucz, int indeks)
{
    ustaw(klucz, std::to_string(indeks));
}

void WyczyscSzablon(Szablon& s)
{
    s.SNazwa.clear();
    // Lists are left alone, so a loaded section lacking a list key keeps that list's earlier
    // selection. Each grid is reset to one empty row, keeping the rule that a grid always has a
    // row.
    for (size_t i = 0; i < s.wartosci.size(); ++i)
        if (kKluczeSzablonu[i].rodzaj == E)
            s.wartosci[i].clear();
        else if (kKluczeSzablonu[i].rodzaj == P)
            s.wartosci[i] = "False";
    s.PomijajLinie.assign(1, std::vector<std::string>(kKolumnyPomijania));
    s.ZamianaZnakow.assign(1, std::vector<std::string>(kKolumnyZamiany));
}

void NowySzablon(Szablon& s)
{
    WyczyscSzablon(s);
    // The values are stored as edit texts, exactly as a user would type them.
    s.ustaw("SO_WN", "593");
    s.ustaw("DOMYSLNA_SO_MA", "60");
}

std::optional<int> TekstNaLiczbe(std::string_view text)
{
    // from_chars rejects a leading '+', so one '+' is stripped first. The whole text must be
    // consumed and nothing is skipped: "12a", " 12" and out-of-range values all give nullopt.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    int v = 0;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size())
        return std::nullopt;
    return v;
}

std::optional<bool> LiczbaNaLogiczna(std::string_view text)
{
    auto rowne = [&](std::string_view wzor) {
        if (text.size() != wzor.size())
            return false;
        // OR-ing with 0x20 lowers ASCII capitals, so "TRUE" and "False" match the lower-case
        // patterns. A value that is no word falls through to the number test, where "2" is true,
        // "0" is false and "" gives nullopt.
        for (size_t i = 0; i < text.size(); ++i)
            if ((text[i] | 0x20) != wzor[i])
                return false;
        return true;
    };
    if (rowne("true"))
        return true;
    if (rowne("false"))
        return false;
    if (const auto n = TekstNaLiczbe(text))
        return *n != 0;
    return std::nullopt;
}

int LiczbaZTekstu(std::string_view text)
{
    // " 7 " gives 7, while "7x" and "" give 0.
    return TekstNaLiczbe(bezBialych(text)).value_or(0);
}

ListaLinii LinieZBajtow(std::string_view bytes)
{
    // A file saved by an editor as UTF-8 with its mark: its text becomes the
    // program's Windows-1250, and the next save writes it that way.
    std::string zUtf8;
    // `zUtf8` is declared outside the if because `bytes` is left viewing it for the rest of the
    // function.
    if (DlugoscBOM(bytes)) {
        zUtf8 = Utf8NaStrone(BezBOM(bytes), cp::Page::Cp1250);
        bytes = zUtf8;
    }
    ListaLinii out;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        const bool koniec = end == std::string_view::npos;
        if (koniec)
            end = bytes.size();
        std::string_view linia = bytes.substr(start, end - start);
        if (!linia.empty() && linia.back() == '\r')
            linia.remove_suffix(1);
        out.emplace_back(linia);
        // A final LF does not add an empty line, because `start` then equals the size and the loop
        // stops. "a\n\nb" gives "a", "" and "b".
        start = koniec ? bytes.size() : end + 1;
    }
    return out;
}

std::string BajtyZLinii(const ListaLinii& linie)
{
    // This undoes LinieZBajtow for CR LF text; an empty list gives an empty string.
    std::string out;
    for (const auto& l : linie) {
        out += l;
        out += "\r\n";
    }
    return out;
}

std::vector<std::string> NazwySekcji(const ListaLinii& linie)
{
    std::vector<std::string> out;
    for (const auto& l : linie)
        if (!l.empty() && l[0] == '[')
            out.push_back(l.size() >= 2 ? l.substr(1, l.size() - 2) : std::string());
    return out;
}

int ZnajdzSekcje(const ListaLinii& linie, std::string_view nazwa)
{
    const std::string szukana = sekcja(nazwa);
    for (size_t i = 0; i < linie.size(); ++i)
        if (linie[i] == szukana)
            return static_cast<int>(i);
    return -1;
}

bool UsunSekcjeSzablonu(std::string_view nazwa, ListaLinii& linie)
{
    const int i = ZnajdzSekcje(linie, nazwa);
    if (i < 0)
        return false;
    const auto start = static_cast<size_t>(i);
    // Removes the header and every line up to the next "[" line, or to the end.
    linie.erase(linie.begin() + static_cast<std::ptrdiff_t>(start),
                linie.begin() + static_cast<std::ptrdiff_t>(koniecSekcji(linie, start)));
    return true;
}

int UsunWszystkieSekcje(std::string_view nazwa, ListaLinii& linie)
{
    int n = 0;
    // Each successful call removes the first remaining section of that name, so the loop ends when
    // none is left.
    while (UsunSekcjeSzablonu(nazwa, linie))
        ++n;
    return n;
}

ListaLinii LinieSekcji(const Szablon& s)
{
    ListaLinii out;
    // The reserve covers the keys plus a few grid lines; larger grids simply grow the vector.
    out.reserve(kLiczbaKluczy + 16);
    out.push_back(sekcja(s.SNazwa));
    for (size_t i = 0; i < kKluczeSzablonu.size(); ++i) {
        // The grids are inserted just before the key at kKluczePoSiatkach, so they land between
        // "Separator" and "LaczLinie".
        if (static_cast<int>(i) == kKluczePoSiatkach) {
            dopiszSiatke(out, kPomijaj, s.PomijajLinie);
            dopiszSiatke(out, kZamiana, s.ZamianaZnakow);
        }
        out.push_back(std::string(kKluczeSzablonu[i].nazwa) + "=" + s.wartosci[i]);
    }
    return out;
}

void ZapiszSekcje(const Szablon& s, ListaLinii& linie)
{
    // Old sections are removed before appending, so a saved template always ends up as the last
    // section of the file.
    UsunWszystkieSekcje(s.SNazwa, linie);
    const ListaLinii nowe = LinieSekcji(s);
    linie.insert(linie.end(), nowe.begin(), nowe.end());
}

WynikWczytania WczytajSzablon(const ListaLinii& linie, std::string_view nazwa, Szablon& s)
{
    // Clearing first means keys missing from the section keep cleared values. When no section is
    // found the result has znaleziony false and ok true, and SNazwa stays empty.
    WyczyscSzablon(s);
    WynikWczytania w;
    const int start = ZnajdzSekcje(linie, nazwa);
    if (start < 0)
        return w;
    w.znaleziony = true;
    s.SNazwa = std::string(nazwa);
    const size_t koniec = koniecSekcji(linie, static_cast<size_t>(start));
    for (size_t i = static_cast<size_t>(start) + 1; i < koniec; ++i) {
        const std::string_view linia = linie[i];
        // The line is split at the first "=", so a value may itself contain "=".
        const size_t rowna = linia.find('=');
        if (rowna == std::string_view::npos)
            continue;
        const std::string_view klucz = linia.substr(0, rowna);
        const std::string_view wartosc = linia.substr(rowna + 1);
        const size_t krzyzyk = klucz.find('#');
        if (krzyzyk != std::string_view::npos) {
            const std::string_view nazwaSiatki = klucz.substr(0, krzyzyk);
            // Keys with "#" under any other name are skipped like unknown keys.
            if (nazwaSiatki != kPomijaj && nazwaSiatki != kZamiana)
                continue;
            const std::string_view adres = klucz.substr(krzyzyk + 1);
            const size_t ukosnik = adres.find('/');
            // With no "/" the whole address is taken as the column and the row is nullopt, which
            // stops the loading. For example, "PomijajLinie#2/3=x" puts x in row index 2, column
            // 2.
            const auto kol = TekstNaLiczbe(adres.substr(0, std::min(ukosnik, adres.size())));
            const auto wiersz
                = ukosnik == std::string_view::npos ? std::nullopt : TekstNaLiczbe(adres.substr(ukosnik + 1));
            if (!kol || !wiersz) {
                w.ok = false;
                w.blad = bladWartosci(adres);
                return w;
            }
            // The header row and cells beyond the grid are damaged lines.
            if (*wiersz < 1 || *wiersz > kMaksWierszySiatki || *kol < 0 || *kol >= kolumnySiatki(nazwaSiatki))
                continue;
            auto& g = siatka(s, nazwaSiatki);
            g.resize(static_cast<size_t>(*wiersz),
                     std::vector<std::string>(static_cast<size_t>(kolumnySiatki(nazwaSiatki))));
            // Rows in the file count from 1, hence the index wiersz - 1.
            g[static_cast<size_t>(*wiersz - 1)][static_cast<size_t>(*kol)] = std::string(wartosc);
            continue;
        }
        const int k = IndeksKlucza(klucz);
        if (k < 0)
            continue;
        // Edits are stored verbatim. Check boxes are normalised to "True"/"False", and lists to a
        // plain decimal, so "+03" is stored as "3".
        switch (kKluczeSzablonu[static_cast<size_t>(k)].rodzaj) {
        case RodzajKlucza::Edycja:
            s.wartosci[static_cast<size_t>(k)] = std::string(wartosc);
            break;
        case RodzajKlucza::Pole: {
            const auto b = LiczbaNaLogiczna(wartosc);
            if (!b) {
                w.ok = false;
                w.blad = bladWartosci(wartosc);
                return w;
            }
            s.wartosci[static_cast<size_t>(k)] = *b ? "True" : "False";
            break;
        }
        case RodzajKlucza::Lista: {
            const auto n = TekstNaLiczbe(wartosc);
            if (!n) {
                w.ok = false;
                w.blad = bladWartosci(wartosc);
                return w;
            }
            s.wartosci[static_cast<size_t>(k)] = std::to_string(*n);
            break;
        }
        }
    }
    return w;
}

QString SciezkaPlikuSzablonow()
{
    return paths::inProgramFolder(QStringLiteral("WGS.cfg"));
}

ListaLinii WczytajPlikSzablonow(const QString& sciezka)
{
    QFile f(sciezka);
    // A missing file and a failed read both give an empty list, so the caller sees them the same
    // way.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return {};
    return LinieZBajtow(std::string_view(b.constData(), static_cast<size_t>(b.size())));
}

bool ZapiszPlikSzablonow(const QString& sciezka, const ListaLinii& linie, std::string* blad)
{
    QString err;
    if (atomicfile::write(sciezka, BajtyZLinii(linie), &err))
        return true;
    // `blad` may be null. The message joins the path and the error text in Windows-1250.
    if (blad)
        *blad = "Nie mo\xBFna zapisa\xE6 pliku szablon\xF3w " + cp::w(sciezka) + ":\n" + cp::w(err);
    return false;
}
