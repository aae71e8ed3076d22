/*
 * Builds the file preview's report. RaportDlaPliku picks the report by RozpoznajPlik on the first
 * line. On the QVTX path, RaportQVTX checks header and trailer and matches the last line against
 * an MD5 of the lines before it, in three variants. It then compares the trailer's count and sum
 * with the booking lines and lists each booking line. Summary lines gather in `s` and listing
 * lines in `box`; zakoncz joins them and adds the closing lines. PodgladPliku reads a file for the
 * preview, and ZapiszRaport writes the lines with CR LF endings.
 */
#include "bankfiles/verifier.h"

#include "bankfiles/elixir_drov_report.h"
#include "bankfiles/md5.h"
#include "bankfiles/verifier_text.h"
#include "core/brumo_tools.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

const char* const kBladOtwarciaPliku = "Wyst\xB9pi\xB3 b\xB3\xB9"
                                       "d podczas otwierania pliku:";

namespace {

// Width of the box's ruled lines. A line starting with "---" is later read as the start of a new
// group.
const std::string kKreski(92, '-');
const char* const kKoniec1 = "_______________";
const char* const kKoniec2 = "Koniec wydruku.";

// "%-w.ps" / "%w.ps" on 8-bit text.
std::string pole(std::string_view text, size_t width, size_t precision, bool doLewej)
{
    // Cuts to precision first, then pads to width, as printf does: pole("12345", 3, 3, false)
    // gives "123", and pole("7", 3, 3, false) gives "  7".
    std::string s(text.substr(0, precision));
    if (s.size() < width) {
        const std::string pad(width - s.size(), ' ');
        s = doLewej ? s + pad : pad + s;
    }
    return s;
}

std::string doPrawej(std::string_view text, size_t width)
{
    // Pads on the left only. Unlike pole, a longer text is kept whole, so amounts are never cut.
    std::string s(text);
    if (s.size() < width)
        s.insert(0, width - s.size(), ' ');
    return s;
}

// Decimal text of a 128-bit value. Digits come from the low end and are reversed: -123 builds
// "321-" and returns "-123". For negatives, v % 10 is zero or negative, so its magnitude is used
// and the value itself is never negated.
std::string liczba(__int128 v)
{
    if (v == 0)
        return "0";
    const bool negative = v < 0;
    std::string digits;
    while (v != 0) {
        const int d = static_cast<int>(v % 10);
        digits += static_cast<char>('0' + (negative ? -d : d));
        v /= 10;
    }
    if (negative)
        digits += '-';
    return std::string(digits.rbegin(), digits.rend());
}

// Puts `c` in front of the character at 1-based position `przed`; past the
// end of a short text it is appended.
void wstaw(std::string& s, char c, size_t przed)
{
    // Clamping to the size appends on a short text. A przed of 0 wraps around to a huge position
    // and also appends.
    s.insert(std::min(przed - 1, s.size()), 1, c);
}

// A number of the locale's form (decimal comma) rounded half up to a whole
// number; false when the text is no such number.
bool zaokraglonaLiczba(std::string_view text, __int128& value)
{
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // Only a comma is the decimal mark, so "12.5" fails on the non-digit.
    const size_t comma = text.find(',');
    const std::string_view whole = text.substr(0, comma);
    const std::string_view frac = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    // More than 30 integer digits are refused, keeping v within __int128. An empty or sign-only
    // text also fails here.
    if ((whole.empty() && frac.empty()) || whole.size() > 30)
        return false;
    // A bare "," fails, while "12," and ",5" are accepted.
    if (comma != std::string_view::npos && frac.empty() && whole.empty())
        return false;
    __int128 v = 0;
    for (char c : whole) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    // Rounding goes toward plus infinity: "2,5" gives 3, "-2,5" gives -2 and "-2,6" gives -3.
    bool aboveHalf = false, half = false;
    // The first fraction digit decides the rounding. A later non-zero digit turns an exact half
    // into more than half, so ",51" is above half and ",50" is a half.
    for (size_t i = 0; i < frac.size(); ++i) {
        const char c = frac[i];
        if (c < '0' || c > '9')
            return false;
        if (i == 0) {
            aboveHalf = c > '5';
            half = c == '5';
        } else if (c != '0' && half) {
            half = false;
            aboveHalf = true;
        }
    }
    // floor(x + 0.5): halves go up, toward plus infinity, on both sides of zero
    if (!negative)
        value = (aboveHalf || half) ? v + 1 : v;
    else
        value = aboveHalf ? -(v + 1) : -v;
    return true;
}

QString pelnaNazwa(const QString& sciezka)
{
    // An empty path stays empty instead of becoming the current folder.
    return sciezka.isEmpty() ? sciezka : QFileInfo(sciezka).absoluteFilePath();
}

std::string formatBledny(const QString& sciezka)
{
    return "Format pliku \"" + cp::w(pelnaNazwa(sciezka))
        + "\" jest b\xB3\xEA"
          "dny!";
}

void zakoncz(RaportPliku& r, std::vector<std::string>& s, std::vector<std::string>& box)
{
    // Summary lines come first, then the box, then the two closing lines. s and box are moved
    // from.
    r.raport = std::move(s);
    r.raport.insert(r.raport.end(), std::make_move_iterator(box.begin()), std::make_move_iterator(box.end()));
    r.raport.push_back(kKoniec1);
    r.raport.push_back(kKoniec2);
}

std::vector<std::string> kopie(const std::vector<std::string_view>& lines)
{
    // Owning copies, since the views point into the caller's bytes.
    return std::vector<std::string>(lines.begin(), lines.end());
}

// One booking line's tags as the listing reads them: first occurrence,
// converted from the file's code page.
struct Wiersz
{
    explicit Wiersz(std::string_view line)
        : tagi(line)
    {
    }
    // Looks up the first field with that tag and converts it from the bank's code page. A missing
    // tag passes an empty view.
    std::string operator()(std::string_view tag) const { return IsoNaWinZBanku(tagi.wartosc(tag)); }
    TagiLinii tagi;
};

} // namespace

RodzajPliku RozpoznajPlik(std::string_view l)
{
    // Tested in order, first match wins: "N;" for DROV, a fully quoted line for DROV postings,
    // "110," or "120," plus at least one more character for Elixir. Everything else, including
    // empty text, falls to QVTX, whose report rejects a bad header itself.
    if (l.size() >= 2 && l[0] == 'N' && l[1] == ';')
        return RodzajPliku::DROV;
    if (l.size() >= 2 && l.front() == '"' && l.back() == '"')
        return RodzajPliku::DROVKsiegowania;
    if (l.size() >= 5 && (l.substr(0, 4) == "110," || l.substr(0, 4) == "120,"))
        return RodzajPliku::Elixir;
    return RodzajPliku::QVTX;
}

RaportPliku RaportQVTX(std::string_view bajty, const QString& sciezka)
{
    RaportPliku r;
    std::vector<std::string> s; // summary, inserted at the top at the end
    std::vector<std::string> box; // the report box
    std::vector<std::string_view> f = PodzielLinie(bajty);
    r.zawartosc = kopie(f);

    // Header test; an empty file has no header either.
    if (f.empty() || !(f[0].starts_with(":QVTX:") || f[0].starts_with(":US:"))) {
        s.push_back(formatBledny(sciezka));
        zakoncz(r, s, box);
        return r;
    }

    // Trailer: the first line from the bottom that begins with ":".
    size_t t = 0;
    bool trailer = false;
    long long licznikStopki = 0;
    __int128 sumaStopki = 0;
    // Only the first colon line from the bottom is tried, so a bad trailer is not replaced by an
    // earlier one. Field 2 is the count, and field 3 is the sum in comma notation, rounded to a
    // whole number.
    for (size_t i = f.size(); i-- > 0;) {
        if (!f[i].starts_with(':'))
            continue;
        trailer = CzytajLiczbe(PobierzPole(2, f[i], ':'), licznikStopki)
            && zaokraglonaLiczba(PobierzPole(3, f[i], ':'), sumaStopki);
        t = i;
        break;
    }
    // t < 2 also covers a trailer found in the header itself (t = 0) or on the line right after
    // it.
    if (!trailer || t < 2) {
        // Without a trailer or booking lines there is nothing to check: say so
        // rather than show an empty report.
        s.push_back(formatBledny(sciezka));
        zakoncz(r, s, box);
        return r;
    }
    r.formatPoprawny = true;
    // Booking lines are 1..n, between header and trailer.
    const size_t n = t - 1;

    const std::string_view naglowek = f[0];
    const std::string f5 = PobierzPole(5, naglowek, ':');
    const std::string f6 = PobierzPole(6, naglowek, ':');
    const std::string f7 = PobierzPole(7, naglowek, ':');
    const std::string f8 = PobierzPole(8, naglowek, ':');
    const QFileInfo info(pelnaNazwa(sciezka));
    std::string data = f5;
    // Inserting at 7 before 5 keeps the positions valid: "20240315" gives "2024-03-15", and a time
    // "1430" gives "14:30".
    wstaw(data, '-', 7);
    wstaw(data, '-', 5);
    std::string czas = f6;
    wstaw(czas, ':', 3);
    s.push_back("RAPORT DLA PLIKU O NAZWIE: \"" + cp::w(info.fileName()) + "\"");
    s.push_back("");
    s.push_back(" * \x9C"
                "cie\xBF"
                "ka do pliku             : "
                + cp::w(info.absolutePath()) + "/");
    s.push_back(" * nazwa programu generuj\xB9"
                "cego  : "
                + f7 + " wersja " + f8);
    s.push_back(" * data wygenerowania           : " + data + ", czas: " + czas);

    // Signature: the last line, which is then left out of everything else.
    const std::string_view ostatnia = f.back();
    // A last line containing "SUMA:" in any case gives the trimmed text after its first five
    // characters; otherwise the whole line is the signature. The last line is dropped whatever it
    // holds.
    std::string podpis = DuzeLitery(ostatnia).find("SUMA:") != std::string::npos
        ? Przytnij(ostatnia.size() > 5 ? ostatnia.substr(5) : std::string_view())
        : std::string(ostatnia);
    f.pop_back();
    // The signed text is every remaining line, header and trailer included, each followed by CR
    // LF.
    std::string tekst = ZlaczLinieCRLF(f, f.size());
    const size_t dlugosc = tekst.size();
    // Tried in turn: the text alone, then with header fields 5 and 6 joined as one extra line,
    // then with a fixed line instead. dlugosc restores the base text between tries.
    if (MD5StringHex(tekst) == podpis) {
        r.podpis = WariantPodpisu::Zwykly;
    } else {
        tekst += f5 + f6 + "\r\n";
        if (MD5StringHex(tekst) == podpis) {
            r.podpis = WariantPodpisu::DataCzas;
            s.push_back(" * plik zosta\xB3 wygenerowany przy pomocy programu Portalo off-line " + f8);
        } else {
            tekst.resize(dlugosc);
            tekst += "wendoal\r\n";
            if (MD5StringHex(tekst) == podpis) {
                r.podpis = WariantPodpisu::Szablon;
                s.push_back(" * plik zosta\xB3 wygenerowany przy pomocy szablon\xF3w w programie Portalo off-line "
                            + f8);
            } else {
                r.podpis = WariantPodpisu::Bledny;
            }
        }
    }
    // Frees the copy of the file before the listing.
    std::string().swap(tekst);
    if (r.podpis != WariantPodpisu::Bledny) {
        s.push_back(" * podpis MD5 jest poprawny     : \"" + GrupujPoCztery(podpis) + "\"");
    } else {
        s.push_back(" *** UWAGA! Podpis MD5 jest B\xA3\xCA"
                    "DNY (lub go brak)!");
        s.push_back(" * podpis MD5                   : \"" + podpis + "\"");
    }

    // Count and sum over lines 1..t; an unsigned file lost its trailer above.
    __int128 suma = 0, sumaUznan = 0;
    long long iloscUznan = 0;
    // Lines with an unreadable KO are skipped. Every readable amount counts toward suma, while
    // only SO below 500 feeds the credit count and total.
    for (size_t i = 1; i <= t && i < f.size(); ++i) {
        const TagiLinii tagi(f[i]);
        long long ko = 0, so = 0;
        if (!CzytajLiczbe(tagi.wartosc("KO"), ko))
            continue;
        suma += ko;
        if (CzytajLiczbe(tagi.wartosc("SO"), so) && so < 500) {
            ++iloscUznan;
            sumaUznan += ko;
        }
    }
    // The credit totals appear only when some credit exists and their sum is positive.
    if (iloscUznan > 0 && sumaUznan > 0) {
        s.push_back(" * ilo\x9C\xE6 przelew\xF3w              : " + std::to_string(iloscUznan));
        s.push_back(" * kwota przelew\xF3w              : " + KwotaGroszy(sumaUznan) + " z\xB3");
    }
    // n counts every line between header and trailer, non-booking ones included. The trailer sum
    // is compared after its half-up rounding.
    r.zgodnaIlosc = static_cast<long long>(n) == licznikStopki;
    r.zgodnaSuma = sumaStopki == suma;
    if (!r.zgodnaIlosc)
        s.push_back(" *** nie zgadza si\xEA ilo\x9C\xE6 " + liczba(licznikStopki) + " <> " + liczba(n));
    if (!r.zgodnaSuma)
        s.push_back(" *** nie zgadza si\xEA suma " + liczba(sumaStopki) + " <> " + liczba(suma));

    box.push_back("");
    box.push_back("Zawarto\x9C\xE6 pliku:");
    box.push_back(kKreski);

    __int128 a = 0, b = 0;
    int strona = 0; // of the open group: 1 credit, 2 debit
    bool separator = false;
    bool poprzedniaWn = true; // a run of credit lines starts at the top too
    for (size_t i = 1; i <= n; ++i) {
        const std::string_view linia = f[i];
        const Wiersz w(linia);
        const std::string nr = std::to_string(i);
        if (separator)
            box.push_back(kKreski);
        separator = false;

        const std::string soText = w("SO");
        const std::string koText = w("KO");
        // A line the listing cannot read is named at the top and listed as
        // far as it goes: a credit line of no amount.
        long long so = 0, ko = 0;
        const bool soOk = CzytajLiczbe(soText, so);
        const bool koOk = CzytajLiczbe(koText, ko);
        if (!soOk) {
            so = 0;
            s.push_back(" *** B\xA3\xCA"
                        "DNY SYMBOL OPERACJI \""
                        + soText + "\" w linii " + nr);
        }
        if (!koOk) {
            ko = 0;
            s.push_back(" *** B\xA3\xCA"
                        "DNA KWOTA \""
                        + koText + "\" w linii " + nr);
        }
        if (!soOk || !koOk)
            s.push_back("  >>" + IsoNaWinZBanku(linia));
        // SO of 500 and above is a debit. An unreadable SO counts as 0, which makes it a credit.
        const bool wn = so >= 500;

        // PRZELEW is added only to a heading right after a ruled line, which is a group's start.
        const std::string przelew = box.back().starts_with("---") ? "PRZELEW " : "";
        // A debit always gets its own heading. A credit gets one only after a debit or at the top,
        // so consecutive credits share one.
        if (wn)
            box.push_back("<<< " + przelew + "Z RACHUNKU:");
        else if (poprzedniaWn)
            box.push_back(">>> " + przelew + "NA RACHUNEK:");
        poprzedniaWn = wn;

        std::string rachunek = FormatujRachunek(w("ID"));
        const std::string pa = w("PA");
        if (!pa.empty())
            rachunek += " (" + pa + ")";
        const std::string kwota = koOk ? KwotaGroszy(ko) : koText;
        // Columns: number right-aligned in 3, account with optional PA in 58, SO in 3, amount
        // right-aligned in 16. An unreadable amount shows as its raw text cut to 16.
        box.push_back(pole(nr, 3, 3, false) + " " + pole(rachunek, 58, 58, true) + "  SO " + pole(soText, 3, 3, true)
                      + "   " + (koOk ? doPrawej(kwota, 16) : pole(kwota, 16, 16, false)) + " z\xB3");

        const std::string na = Przytnij(w("NA"));
        if (!na.empty())
            box.push_back("    " + pole(na, 70, 70, true));
        std::string adres = Przytnij(w("UL")) + " " + Przytnij(w("PT"));
        // A debit's address keeps a lone leading or trailing space. The line appears only when it
        // holds text once trimmed.
        if (!wn)
            adres = Przytnij(adres);
        if (!Przytnij(adres).empty())
            box.push_back("    " + pole(adres, 71, 71, true));
        const std::string to = w("TO");
        // The title shows as at most two lines. The second takes up to 140 characters from
        // position 70, and pole then cuts it to 70.
        const std::string to1 = Przytnij(std::string_view(to).substr(0, 70));
        const std::string to2 = to.size() > 70 ? Przytnij(std::string_view(to).substr(70, 140)) : std::string();
        if (!to1.empty())
            box.push_back("    " + pole(to1, 70, 70, true));
        if (!to2.empty())
            box.push_back("    " + pole(to2, 70, 70, true));
        const std::string rf = Przytnij(w("RF"));
        if (!rf.empty())
            box.push_back("    Referencje: " + pole(rf, 35, 35, true));
        // Payroll, ZUS and tax-office details are listed for credits only. A ZUS line (ZS "T")
        // whose SO is not 340 is also named in the summary.
        if (!wn) {
            if (soText == "60")
                box.push_back("    WYNAGRODZENIE");
            if (w("ZS") == "T") {
                if (soText != "340") {
                    s.push_back(" *** B\xA3\xCA"
                                "DNY SYMBOL OPERACJI NA ZUS - JEST "
                                + soText + " A POWINIEN BY\xC6 340 w linii " + nr);
                    s.push_back("  >>" + IsoNaWinZBanku(linia));
                }
                box.push_back("    "
                              + pole("ZUS Typ dok. " + w("TD") + ", nr dok. " + w("ND")
                                         + ", typ wp\xB3"
                                           "aty "
                                         + w("TW") + ", Dekl. " + w("D1") + " " + w("D2") + ", Nr: " + w("D3"),
                                     70, 70, true));
            }
            if (soText == "342")
                box.push_back("    "
                              + pole("US Typ dok. " + w("TD") + ", nr dok. " + w("ND") + ", okres " + w("OK")
                                         + ", Symb. " + w("SY"),
                                     70, 70, true));
        }

        // Balanced groups: a debit and the credits of the same total.
        const int side = wn ? 2 : 1;
        // a opens a group with the first line's side and amount. Later lines add to a on the same
        // side and to b otherwise; equality closes the group. Debit 300, then credits 100 and 200,
        // gives b = 100, then 300, and the group closes. A line of amount 0 closes at once.
        if (a == 0) {
            strona = side;
            a = ko;
        } else if (a > 0) {
            if (side == strona)
                a += ko;
            else
                b += ko;
        }
        if (a == b) {
            separator = true;
            a = b = 0;
            strona = 0;
        }
    }
    // Ends the box with a ruled line, and the test avoids doubling one.
    if (!box.back().starts_with("---"))
        box.push_back(kKreski);

    zakoncz(r, s, box);
    return r;
}

RaportPliku RaportDlaPliku(std::string_view bajty, const QString& sciezka)
{
    // Dispatch looks at the first line only. QVTX leaves the switch, so the QVTX report is also
    // the fallback.
    switch (RozpoznajPlik(PierwszaLinia(bajty))) {
    case RodzajPliku::Elixir:
        return RaportElixir(bajty, sciezka);
    case RodzajPliku::DROV:
        return RaportDROV(bajty, sciezka);
    case RodzajPliku::DROVKsiegowania:
        return RaportDROVKsiegowania(bajty, sciezka);
    case RodzajPliku::QVTX:
        break;
    }
    return RaportQVTX(bajty, sciezka);
}

PodgladPlikuWynik PodgladPliku(const QString& sciezka)
{
    PodgladPlikuWynik w;
    QFile plik(sciezka);
    // A directory is refused before opening, with a fixed message. Otherwise the system's error
    // text is kept.
    if (QFileInfo(sciezka).isDir() || !plik.open(QIODevice::ReadOnly)) {
        w.blad = QFileInfo(sciezka).isDir() ? QStringLiteral("Is a directory") : plik.errorString();
        return w;
    }
    const QByteArray bajty = plik.readAll();
    // A read error after a successful open also stops with no report.
    if (plik.error() != QFileDevice::NoError) {
        w.blad = plik.errorString();
        return w;
    }
    w.otwarty = true;
    w.nazwa = QFileInfo(sciezka).fileName();
    w.tytul = QStringLiteral("Podgl\u0105d pliku ") + w.nazwa;
    w.raport = RaportDlaPliku(std::string_view(bajty.constData(), static_cast<size_t>(bajty.size())), sciezka);
    return w;
}

std::string TekstRaportu(const std::vector<std::string>& linie)
{
    std::string out;
    for (const std::string& l : linie) {
        out += l;
        // Every line, the last included, ends with CR LF. An empty list gives empty text.
        out += "\r\n";
    }
    return out;
}

QString NazwaRaportu(const QString& nazwaPliku)
{
    return nazwaPliku + QStringLiteral("_raport.txt");
}

bool ZapiszRaport(const QString& sciezka, const std::vector<std::string>& linie, QString* blad)
{
    return atomicfile::write(sciezka, TekstRaportu(linie), blad);
}

std::string KwotaGroszy(__int128 grosze)
{
    // Digits are padded to at least three so there is always a whole part: 5 gives "0,05" and -5
    // gives "-0,05". 151300 gives whole "1513", then "1", separator byte 0xA0, "513", ",00".
    const bool negative = grosze < 0;
    const std::string digits = liczba(grosze).substr(negative ? 1 : 0);
    const std::string padded = digits.size() < 3 ? std::string(3 - digits.size(), '0') + digits : digits;
    const std::string whole = padded.substr(0, padded.size() - 2);
    std::string out = negative ? "-" : "";
    for (size_t i = 0; i < whole.size(); ++i) {
        // A separator goes before each position whose remaining digit count is a multiple of
        // three: for "1234567", before the 2 and before the 5.
        if (i > 0 && (whole.size() - i) % 3 == 0)
            out += '\xA0';
        out += whole[i];
    }
    return out + "," + padded.substr(padded.size() - 2);
}
