#include "convert/generic_converter.h"

#include "bankfiles/md5.h"
#include "bankfiles/qvtx.h"
#include "convert/input_encoding.h"
#include "convert/line_reader.h"
#include "convert/template_fields.h"
#include "core/brumo_tools.h"
#include "platform/clock.h"
#include "platform/codepage.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>

namespace {

const char* const kZnakiSpecjalne = ":\"|";
// More digits than this cannot be a sum of grosze that fits.
constexpr size_t kMaksCyfr = 15;

bool cyfry(std::string_view t)
{
    for (char c : t)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::string wycinek(std::string_view s, size_t od, size_t n)
{
    return od < s.size() ? std::string(s.substr(od, n)) : std::string();
}

std::string czysty(std::string_view s)
{
    return UsunZnakiSpecjalne(s);
}

// ":TAG" + value, only when the value is not empty.
void znacznik(std::string& linia, const char* tag, std::string_view wartosc)
{
    if (wartosc.empty())
        return;
    linia += ':';
    linia += tag;
    linia += wartosc;
}

std::string cytat(std::string_view s)
{
    return "\"" + std::string(s) + "\"";
}

// Four 35-character parts of a text, joined by "|"; 8-bit text passes
// `WinNaIso`, text read as UTF-8 is already ISO-8859-2.
std::string czesci(std::string_view a, std::string_view b, std::string_view c, std::string_view d, bool winNaIso)
{
    auto iso = [&](std::string_view t) { return winNaIso ? WinNaIso(czysty(t)) : czysty(t); };
    return iso(a) + "|" + iso(b) + "|" + iso(c) + "|" + iso(d);
}

// An account is digits, blanks and the "-" and "/" of the older form; any
// other byte (a letter, a byte-order mark, a broken letter) is no account.
bool znakiRachunku(std::string_view id)
{
    for (char c : id)
        if (!((c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '/'))
            return false;
    return true;
}

// The template's texts as ISO-8859-2, for a conversion that reads UTF-8.
Szablon szablonIso(const Szablon& s)
{
    Szablon t = s;
    auto iso = [](std::string& v) { v = NaStrone(cp::q(v), cp::Page::Iso88592); };
    for (auto& v : t.wartosci)
        iso(v);
    for (auto* siatka : {&t.PomijajLinie, &t.ZamianaZnakow})
        for (auto& w : *siatka)
            for (auto& v : w)
                iso(v);
    return t;
}

std::string grosze(int64_t g)
{
    return std::to_string(g);
}

} // namespace

KwotaLinii KwotaSzablonu(bool wJednymPolu, std::string_view calosc, std::string_view zlote, std::string_view ulamek,
                         std::string_view separator, std::string_view miejscPoPrzecinku)
{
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
        } else if (fr.size() > 2 && cyfry(fr) && cyfry(zlCyfry)) {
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
    if (!cyfry(cale))
        k.tekst = wJednymPolu ? std::string(calosc) : std::string(zlote) + "," + std::string(ulamek);
    else
        k.tekst = (minus ? "-" : "") + cale;
    k.ok = !minus && cyfry(cale) && cale != "0" && cale.size() <= kMaksCyfr;
    if (k.ok)
        k.grosze = std::stoll(cale);
    return k;
}

KonwerterSzablonu::KonwerterSzablonu(const Szablon& s, const UstawieniaKonwersji& u, const QDate& dzisiaj)
    : m_u(u)
    , m_utf8(u.kodowanie == kUTF8)
    , m_wIso(m_utf8 ? szablonIso(s) : Szablon())
    , m_s(m_utf8 ? m_wIso : s)
{
    // Only ELIXIR is ELIXIR; no type at all writes QVTX.
    m_elixir = s.indeks("TypPliku") == 1;
    m_separator = s.zaznaczone("CzySeparator");
    m_jedenDoJednego = !m_elixir && s.zaznaczone("Zapisz1_1");
    m_limit = m_elixir ? 5000 : 3000;
    m_data = dzisiaj.toString(QStringLiteral("yyyyMMdd")).toStdString();
    m_rachunekWinien = czysty(m_s.tekst("RachunekWinien"));
    m_soWn = czysty(m_s.tekst("SO_WN"));
    if (m_soWn.empty())
        m_soWn = "593";
}

bool KonwerterSzablonu::sprawdzRachunekWinien(std::string& blad) const
{
    const std::string r = UsunSpacje(m_s.tekst("RachunekWinien"));
    const size_t p = r.find(NumerBankuWlasnego);
    if (p == 0 || p == 2)
        return true;
    blad = "Nie mo\xBFna robi\xE6 przelew\xF3w z innych bank\xF3w ni\xBF Velorn!";
    return false;
}

std::string KonwerterSzablonu::pole(std::string_view kod, std::string_view linia) const
{
    const std::string k(kod);
    if (m_separator) {
        const int n = m_s.liczba("NP_" + k);
        if (n < 1)
            return {};
        return Przytnij(PobierzPoleZKwalifikatorem(n, linia, m_s.tekst("Separator"), m_s.tekst("Cudzyslow")));
    }
    return KopiujKolumny(linia, m_s.liczba("OD_" + k), m_s.liczba("DO_" + k));
}

bool KonwerterSzablonu::pomin(std::string_view linia) const
{
    for (const auto& w : m_s.PomijajLinie) {
        const std::string& T = w[3];
        if (T.empty())
            continue;
        const int od = LiczbaZTekstu(w[0]);
        const int dO = LiczbaZTekstu(w[1]);
        const int nr = LiczbaZTekstu(w[2]);
        // A rule naming a field decides by that field alone.
        if (m_separator && nr >= 1) {
            if (PobierzPoleZKwalifikatorem(nr, linia, m_s.tekst("Separator"), m_s.tekst("Cudzyslow")).find(T)
                != std::string::npos)
                return true;
            continue;
        }
        const size_t p = linia.find(T);
        if (p == std::string_view::npos)
            continue;
        if (od < 1 || dO < 1)
            return true;
        if (static_cast<int64_t>(p) + 1 >= od && static_cast<int64_t>(p + T.size()) <= dO)
            return true;
    }
    return false;
}

std::string KonwerterSzablonu::zamien(std::string linia) const
{
    for (const auto& w : m_s.ZamianaZnakow) {
        const std::string& F = w[3];
        const std::string& R = w[4];
        if (F == R || F.empty())
            continue;
        const int od = LiczbaZTekstu(w[0]);
        const int dO = LiczbaZTekstu(w[1]);
        const int nr = LiczbaZTekstu(w[2]);
        if (m_separator && nr >= 1) {
            PolozeniePola p;
            if (PozycjaPola(nr, linia, m_s.tekst("Separator"), m_s.tekst("Cudzyslow"), p) && p.koniec > p.start)
                linia.replace(p.start, p.koniec - p.start,
                              ZamienWszystko(F, R, std::string_view(linia).substr(p.start, p.koniec - p.start)));
        } else if (od >= 1 && dO > od) {
            if (static_cast<size_t>(od) <= linia.size()) {
                const size_t s = static_cast<size_t>(od - 1);
                const size_t n = std::min(static_cast<size_t>(dO), linia.size()) - s;
                linia.replace(s, n, ZamienWszystko(F, R, std::string_view(linia).substr(s, n)));
            }
        } else {
            linia = ZamienWszystko(F, R, linia);
        }
    }
    return linia;
}

std::string KonwerterSzablonu::rachunek(std::string_view linia) const
{
    if (m_s.zaznaczone("CzyRachW1Polu"))
        return UsunSpacje(pole("ID", linia));
    const bool kontoW1 = m_s.zaznaczone("CzyKontoW1Polu");
    const std::string domNo = Przytnij(m_s.tekst("DOMYSLNA_ID_NO"));
    const std::string domKo = Przytnij(m_s.tekst("DOMYSLNA_ID_KO"));
    const std::string LK = TylkoCyfry(pole("ID_LK", linia), false);
    const std::string NO = domNo.empty() ? pole("ID_NO", linia) : domNo;
    const std::string RA = pole("ID_RA", linia);
    const std::string KO = domKo.empty() ? pole("ID_KO", linia) : domKo;
    const std::string SU = kontoW1 ? std::string() : pole("ID_SU", linia);
    const std::string LO = kontoW1 ? std::string() : pole("ID_LO", linia);
    const std::string WA = kontoW1 ? std::string() : pole("ID_WA", linia);

    const std::string lk = Przytnij(LK);
    if (!lk.empty() && lk != "0" && lk != "00") {
        const std::string czesc[7] = {LK, NO, RA, KO, SU, WA, LO};
        auto zlacz = [&](int n) {
            std::string id;
            for (int i = 0; i < n; ++i)
                id += czesc[i];
            return UsunSpacje(id);
        };
        auto dobry
            = [](const std::string& id) { return SprawdzNRB(id) || SprawdzNumerBanku(KopiujZnaki(id, 3, 10), true); };
        int n = 7;
        std::string id = zlacz(n);
        while (!dobry(id) && n > 3)
            id = zlacz(--n);
        if (dobry(id))
            return id;
    }
    std::string id = UsunWiodaceZera(NO) + "-" + UsunWiodaceZera(RA) + "-" + UsunWiodaceZera(KO);
    if (!kontoW1)
        id += "-" + UsunWiodaceZera(SU) + "-" + UsunWiodaceZera(WA) + "/" + UsunWiodaceZera(LO);
    return id;
}

std::string KonwerterSzablonu::naIso(std::string_view t) const
{
    return m_utf8 ? std::string(t) : WinNaIso(t);
}

std::string KonwerterSzablonu::doRaportu(std::string_view t) const
{
    return m_utf8 ? cp::convert(t, cp::Page::Iso88592, cp::Page::Cp1250, ' ') : std::string(t);
}

void KonwerterSzablonu::linia(std::string_view wejscie, std::vector<std::string>& wyjscie,
                              std::vector<std::string>& raport)
{
    // UTF-8 becomes one byte a character, so columns count characters and
    // every text reaches the bank in one page.
    std::string znaki;
    if (m_utf8) {
        znaki = Utf8NaStrone(wejscie, cp::Page::Iso88592);
        wejscie = znaki;
    }
    if (pomin(wejscie))
        return;
    const std::string l = zamien(std::string(wejscie));
    bool blad = false;

    std::string ID = rachunek(l);
    const std::string cytowany = "\"" + doRaportu(ID) + "\"";
    if (!znakiRachunku(ID)) {
        raport.push_back(cytowany + " - niedozwolone znaki w numerze rachunku");
        blad = true;
    } else if (m_u.WymaganyNRB && !SprawdzRachunek(ID, false)) {
        raport.push_back(cytowany
                         + " - b\xB3\xEA"
                           "dna liczba kontrolna rachunku NRB");
        raport.push_back("lub rachunek niezgodny ze standardem NRB");
        blad = true;
    } else {
        switch (KodBleduRachunku(ID)) {
        case 1:
            raport.push_back(cytowany
                             + " - b\xB3\xEA"
                               "dna liczba kontrolna rachunku");
            blad = true;
            break;
        case 2:
            raport.push_back(cytowany
                             + " - b\xB3\xEA"
                               "dny numer banku");
            blad = true;
            break;
        case 3:
            raport.push_back(cytowany
                             + " - b\xB3\xEA"
                               "dny numer starego rachunku Velorn");
            blad = true;
            break;
        default:
            break;
        }
    }

    const bool kwotaW1 = m_s.zaznaczone("CzyKwotaW1Polu");
    const KwotaLinii kwota = KwotaSzablonu(
        kwotaW1, kwotaW1 ? pole("KO", l) : std::string(), kwotaW1 ? std::string() : pole("KO_CA", l),
        kwotaW1 ? std::string() : pole("KO_UL", l), m_s.tekst("SEP_KO"), m_s.tekst("KO_miejsc_po_przec"));
    if (!kwota.ok) {
        raport.push_back(" - b\xB3\xEA"
                         "dna kwota: "
                         + doRaportu(kwota.tekst) + " ");
        blad = true;
    }

    if (blad) {
        raport.push_back("w linii: " + doRaportu(l));
        ++m_bledne;
        return;
    }

    const std::string domTo = Przytnij(m_s.tekst("DOMYSLNA_TO"));
    const std::string domSo = Przytnij(m_s.tekst("DOMYSLNA_SO_MA"));
    std::string NA = Przytnij(pole("NA", l) + " " + pole("NA_CD", l));
    std::string UL = pole("UL", l);
    std::string PT = pole("PT", l);
    std::string TO = domTo.empty() ? pole("TO", l) : domTo;
    std::string SO = domSo.empty() ? pole("SO_MA", l) : domSo;
    if (SO.empty())
        SO = "60";
    ID = WyczyscZnaki(ID, kZnakiSpecjalne);
    const std::string KO = WyczyscZnaki(kwota.tekst, kZnakiSpecjalne);
    SO = WyczyscZnaki(SO, kZnakiSpecjalne);
    NA = WyczyscZnaki(NA, kZnakiSpecjalne);
    UL = WyczyscZnaki(UL, kZnakiSpecjalne);
    PT = WyczyscZnaki(PT, kZnakiSpecjalne);
    TO = WyczyscZnaki(TO, kZnakiSpecjalne);

    if (m_elixir) {
        ++m_liczba;
        m_suma += kwota.grosze;
        const std::string rw = naIso(m_rachunekWinien);
        const std::string id = naIso(czysty(ID));
        const std::string& naWn = m_s.tekst("NA_WN");
        const std::string nazwa = czysty(NA);
        const std::string tytul = czysty(TO);
        std::string s;
        s += "110," + m_data + "," + grosze(kwota.grosze) + ",";
        // The payer's sort code from the account's digits, not as typed.
        s += KopiujZnaki(TylkoCyfry(m_rachunekWinien, false), 3, 10) + ",0,";
        s += cytat(rw) + "," + cytat(id) + ",";
        s += cytat(czesci(wycinek(naWn, 0, 35), wycinek(naWn, 35, 35), wycinek(m_s.tekst("UL_WN"), 0, 35),
                          wycinek(m_s.tekst("PT_WN"), 0, 35), !m_utf8))
            + ",";
        s += cytat(czesci(wycinek(nazwa, 0, 35), wycinek(nazwa, 35, 35), wycinek(czysty(UL), 0, 35),
                          wycinek(czysty(PT), 0, 35), !m_utf8))
            + ",0,";
        s += KopiujZnaki(id, 3, 10) + ",";
        s += cytat(czesci(wycinek(tytul, 0, 35), wycinek(tytul, 35, 35), wycinek(tytul, 70, 35),
                          wycinek(tytul, 105, 35), !m_utf8))
            + ",\"\",\"\",51,";
        s += cytat(czysty(wycinek(m_s.tekst("RF_WN"), 0, 35)));
        wyjscie.push_back(std::move(s));
        return;
    }

    if (m_jedenDoJednego) {
        std::string wn = "ID" + m_rachunekWinien + ":SO" + m_soWn + ":KO" + KO + ":ELT";
        znacznik(wn, "NA", czysty(wycinek(m_s.tekst("NA_WN"), 0, 70)));
        znacznik(wn, "UL", czysty(wycinek(m_s.tekst("UL_WN"), 0, 35)));
        znacznik(wn, "PT", czysty(wycinek(m_s.tekst("PT_WN"), 0, 35)));
        if (!m_s.tekst("TO_WN").empty())
            znacznik(wn, "TO", czysty(wycinek(TO, 0, 140)));
        znacznik(wn, "RF", czysty(wycinek(m_s.tekst("RF_WN"), 0, 35)));
        wn += ':';
        wyjscie.push_back(std::move(wn));
        m_liczba += 2;
        m_suma += 2 * kwota.grosze;
    } else {
        ++m_liczba;
        m_suma += kwota.grosze;
    }
    std::string s = "ID" + ID + ":SO" + SO + ":KO" + KO + ":ELT";
    znacznik(s, "NA", wycinek(NA, 0, 70));
    znacznik(s, "UL", wycinek(UL, 0, 35));
    znacznik(s, "PT", wycinek(PT, 0, 35));
    znacznik(s, "TO", wycinek(TO, 0, 140));
    s += ':';
    wyjscie.push_back(std::move(s));
}

std::vector<std::string> KonwerterSzablonu::glowa(const QDateTime& koniec) const
{
    if (m_elixir)
        return {};
    std::string kod = Przytnij(m_s.tekst("NAG_NROD"));
    if (kod.empty()) {
        const std::string c = TylkoCyfry(m_s.tekst("RachunekWinien"), false);
        kod = SprawdzNRB(m_s.tekst("RachunekWinien")) ? KopiujZnaki(c, 3, 10) : KopiujZnaki(c, 1, 8);
    }
    std::vector<std::string> out;
    out.push_back(NaglowekQVTX(false, czysty(kod), koniec.date().toString(QStringLiteral("yyyyMMdd")).toStdString(),
                               koniec.time().toString(QStringLiteral("HHmm")).toStdString(), "wirgos.exe"));
    if (!m_jedenDoJednego) {
        std::string wn = "ID" + m_rachunekWinien + ":SO" + m_soWn + ":KO" + grosze(m_suma) + ":ELT";
        znacznik(wn, "NA", czysty(m_s.tekst("NA_WN")));
        znacznik(wn, "UL", czysty(m_s.tekst("UL_WN")));
        znacznik(wn, "PT", czysty(m_s.tekst("PT_WN")));
        znacznik(wn, "TO", czysty(m_s.tekst("TO_WN")));
        znacznik(wn, "RF", czysty(wycinek(m_s.tekst("RF_WN"), 0, 35)));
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
    std::snprintf(buf, sizeof buf, "* Przelewy z rachunku : %-36.36s *",
                  doRaportu(m_s.tekst("RachunekWinien")).c_str());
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

// An output file being written: every line with CR LF, hashed as it goes.
class Zapis
{
public:
    explicit Zapis(QIODevice& d, MD5Context* md5 = nullptr)
        : m_d(d)
        , m_md5(md5)
    {
    }
    void operator()(std::string_view l)
    {
        m_bufor += l;
        m_bufor += "\r\n";
        if (m_md5) {
            MD5Update(*m_md5, l.data(), l.size());
            MD5Update(*m_md5, "\r\n", 2);
        }
        if (m_bufor.size() >= (1u << 16))
            oproznij();
    }
    void oproznij()
    {
        if (!m_bufor.empty()
            && m_d.write(m_bufor.data(), static_cast<qint64>(m_bufor.size())) != static_cast<qint64>(m_bufor.size()))
            m_blad = true;
        m_bufor.clear();
    }
    bool blad() const { return m_blad; }

private:
    QIODevice& m_d;
    MD5Context* m_md5;
    std::string m_bufor;
    bool m_blad = false;
};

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
    if (!k.sprawdzRachunekWinien(w.blad))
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
    // The order lines wait here until the head (which holds the sum) is known.
    QTemporaryFile bufor(QFileInfo(w.plikWynikowy).absolutePath() + QStringLiteral("/.wgs-XXXXXX"));
    if (!bufor.open()) {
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
    Zapis linieRaportu(raport);
    Zapis linieBufora(bufor);
    std::vector<std::string> wy, rap;
    CzytnikLinii czytnik(plikWejscia);
    qint64 zgloszone = -1;
    for (std::string_view l;;) {
        // Asked once per piece read, so a window can paint and stop us.
        if (postep && czytnik.przeczytane() != zgloszone) {
            zgloszone = czytnik.przeczytane();
            if (!postep(zgloszone, rozmiar)) {
                w.anulowano = true;
                raport.cancelWriting();
                wynik.cancelWriting();
                return w;
            }
        }
        if (!czytnik.nastepna(l))
            break;
        wy.clear();
        rap.clear();
        k.linia(l, wy, rap);
        for (const auto& x : wy)
            linieBufora(x);
        for (const auto& x : rap)
            linieRaportu(x);
    }
    if (czytnik.blad()) {
        w.blad = bladPliku("Nie mo\xBFna odczyta\xE6 pliku ", wejscie, czytnik.bladTekst());
        raport.cancelWriting();
        wynik.cancelWriting();
        return w;
    }
    linieBufora.oproznij();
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

    MD5Context md5;
    MD5Init(md5);
    Zapis linieWyniku(wynik, &md5);
    for (const auto& x : k.glowa(clk::now()))
        linieWyniku(x);
    linieWyniku.oproznij();
    bool kopiaOk = bufor.seek(0);
    std::string kawalek(1 << 16, '\0');
    while (kopiaOk) {
        const qint64 n = bufor.read(kawalek.data(), static_cast<qint64>(kawalek.size()));
        if (n < 0)
            kopiaOk = false;
        if (n <= 0)
            break;
        MD5Update(md5, kawalek.data(), static_cast<size_t>(n));
        if (wynik.write(kawalek.data(), n) != n)
            kopiaOk = false;
    }
    for (const auto& x : k.stopka())
        linieWyniku(x);
    linieWyniku.oproznij();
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
        out.push_back("Liczba MD5        : " + GrupujPoCztery(md5));
    }
    if (!plikUS.isEmpty()) {
        out.push_back("Zbi\xF3r wynikowy US : " + cp::w(plikUS));
        out.push_back("Liczba MD5        : " + md5US);
    }
    out.push_back("");
    out.push_back("Raport z konwersji: " + cp::w(plikRaportu));
    return out;
}
