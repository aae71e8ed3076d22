// Exports in today's encodings converted with a user template, then read
// back by an independent checker (tests/peer/bank_file_fields.py under
// /usr/bin/python3: Python's own ISO-8859-2 codec, MD5 and CSV reader):
// every field of every line, the debit side's included, equals what the
// input and the template hold, Polish letters included, no byte is a C1
// control, and the signature and the trailer agree with the lines. The
// exports are written here once in UTF-8 and put into each page by iconv.
#include "convert/generic_converter.h"
#include "convert/line_reader.h"

#include "core/brumo_tools.h"
#include "platform/clock.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

std::string uruchom(const QString& program, const QStringList& argumenty, const std::string& wejscie = {})
{
    QProcess p;
    p.start(program, argumenty);
    if (!p.waitForStarted())
        return "<nie uruchomiono " + program.toStdString() + ">";
    p.write(wejscie.data(), static_cast<qint64>(wejscie.size()));
    p.closeWriteChannel();
    p.waitForFinished(60000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return "<" + program.toStdString() + ": " + p.readAllStandardError().toStdString() + ">";
    const QByteArray b = p.readAllStandardOutput();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

std::string sprawdz(const char* rodzaj, const QString& plik)
{
    return uruchom(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(WIRGO_SOURCE_DIR "/tests/peer/bank_file_fields.py"), QLatin1String(rodzaj), plik});
}

std::string iconv(const char* z, const char* na, const std::string& tekst)
{
    return uruchom(QStringLiteral("iconv"),
                   {QStringLiteral("-f"), QLatin1String(z), QStringLiteral("-t"), QLatin1String(na)}, tekst);
}

std::string czytaj(const QString& sciezka)
{
    QFile f(sciezka);
    if (!f.open(QIODevice::ReadOnly))
        return "<brak pliku>";
    const QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

void zapisz(const QString& sciezka, const std::string& bajty)
{
    QFile f(sciezka);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bajty.data(), static_cast<qint64>(bajty.size()));
}

// ---- the export folders of tests/data/convert ----

struct PeerCase
{
    const char* name; // folder under tests/data/convert
    const char* input;
    const char* szablon;
    int kodowanie;
    const char* kind; // "qvtx" or "elixir"
    // What the checker prints, UTF-8, as the input and the template hold it.
    std::vector<std::string> lines;
};

class KonwersjaPeer : public ::testing::TestWithParam<PeerCase>
{
protected:
    void SetUp() override { clk::setForTests(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 5))); }
    void TearDown() override { clk::setForTests(std::nullopt); }
    QTemporaryDir dir;
};

TEST_P(KonwersjaPeer, CheckerReadsTheInputsValues)
{
    const auto& c = GetParam();
    const QString dane = QStringLiteral(WIRGO_TEST_DATA "/convert/") + QLatin1String(c.name) + QLatin1Char('/');
    const QString wejscie = dir.filePath(QLatin1String(c.input));
    ASSERT_TRUE(QFile::copy(dane + QLatin1String(c.input), wejscie));
    Szablon s;
    ASSERT_TRUE(WczytajSzablon(WczytajPlikSzablonow(dane + QStringLiteral("WGS.cfg")), c.szablon, s).ok);
    UstawieniaKonwersji u;
    u.kodowanie = c.kodowanie;
    const WynikKonwersji r = KonwertujSzablonem(s, wejscie, u);
    ASSERT_TRUE(r.ok) << r.blad;
    std::string oczekiwane;
    for (const auto& o : c.lines)
        oczekiwane += o + "\n";
    EXPECT_EQ(sprawdz(c.kind, r.plikWynikowy), oczekiwane);
}

const PeerCase kPeerCases[] = {
    {"utf8_bom_qvtx",
     "przelewy.csv",
     "Utf8",
     0,
     "qvtx",
     {"WN|03187000060000000012345678|1555|Śląska Spółdzielnia|||Wypłaty|",
      "48109010140000000123456789|1250|Grażyna Pszczółka|||Źródło ąę ŚĆŹ",
      // Typographic quotes become quotes, which a bank text may not hold.
      "57114020040000300201234567|305|Renée Oster|||Zapłata  Łódź  - część"}},
    {"utf8_columns_elixir",
     "kolumny.txt",
     "Kolumny UTF-8",
     kUTF8,
     "elixir",
     {"WN|03187000060000000012345678|18700006|Śląska Spółdzielnia||Gdańsk|",
      "48109010140000000123456789|1250|Źdźbło Żółć-Ślęzak|||Opłata ąćęłńóśźż",
      "WN|03187000060000000012345678|18700006|Śląska Spółdzielnia||Gdańsk|", "57114020040000300201234567|7|Ą|||ŹŻ"}},
    {"separator_utf8_collective",
     "przelewy.csv",
     "Sredniki",
     kUTF8,
     "qvtx",
     {"WN|03187000060000000012345678|1350|Firma Zażółć|||Wypłaty|",
      "48109010140000000123456789|1250|Jan Kowalski; syn|||Faktura  ś/1",
      "57114020040000300201234567|100|Anna|||Nowak"}},
};
INSTANTIATE_TEST_SUITE_P(Eksporty, KonwersjaPeer, ::testing::ValuesIn(kPeerCases),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- one export in every page, separated and in columns ----

// Text in UTF-8: its characters, each a column of a fixed-column export.
size_t znaki(const std::string& utf8)
{
    size_t n = 0;
    for (const char c : utf8)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

std::string dopelnij(const std::string& utf8, size_t szerokosc)
{
    return utf8 + std::string(szerokosc - std::min(szerokosc, znaki(utf8)), ' ');
}

struct Zlecenie
{
    std::string rachunek, kwota, nazwa, ulica, miasto, tytul; // as the export holds them, UTF-8
    std::string grosze; // the amount the bank file must hold
    // The name and title as the bank file must hold them, when cleaning
    // changes them.
    std::string nazwaWBanku, tytulWBanku = {};
};

// Every Polish letter, both cases, in every text field.
const Zlecenie kZlecenia[] = {
    {"48109010140000000123456789", "12,50", "Grażyna Łęcka", "Leśna 5", "00-001 Kraków", "Zapłata źródło ŚĄŹ", "1250",
     ""},
    {"57114020040000300201234567", "3,05", "Ścibor Ąźny", "ul. Żółta 7/2", "90-001 Łódź", "Faktura ąćęłńóśźż ĄĆĘŁŃÓŚŹŻ",
     "305", ""},
};
// Typographic quotes inside a quoted name and a dash: only Windows-1250
// and UTF-8 have them. They become plain signs, and the quotes, which a
// bank text may not hold, blanks; the fields behind stay in their places.
const Zlecenie kTypograficzne
    = {"48109010140000000123456789", "7,00", "Wydawnictwo „Źródełko” – Łódź", "Długa 1",         "00-950 Warszawa",
       "Faktura „A” nr 1",           "700",  "Wydawnictwo  Źródełko  - Łódź", "Faktura  A  nr 1"};
// A line with no payee name: refused, as the built-in converters refuse it.
const Zlecenie kBezNazwy = {"48109010140000000123456789", "1,00", "", "Polna 1", "Gdańsk", "Bez nazwy", "100", ""};

// The template's own texts, typed in Windows-1250, as UTF-8 here.
const char* const kNaWn = "Śląska Spółdzielnia „Źródło”";
const char* const kNaWnWBanku = "Śląska Spółdzielnia  Źródło";
const char* const kUlWn = "ul. Żwirki 5";
const char* const kPtWn = "00-950 Łódź";
const char* const kToWn = "Wypłaty ąś";
const char* const kRfWn = "Ref ź";
const char* const kRachunekWinien = "03187000060000000012345678";

enum Uklad { Separatory, Kolumny };
enum Rodzaj { Zbiorczy, JedenDoJednego, Elixir };

std::string liniaEksportu(const Zlecenie& z, Uklad u)
{
    if (u == Separatory)
        return z.rachunek + ";" + z.kwota + ";\"" + z.nazwa + "\";\"" + z.ulica + "\";\"" + z.miasto + "\";\"" + z.tytul
            + "\"";
    return dopelnij(z.rachunek, 27) + dopelnij(z.kwota, 11) + dopelnij(z.nazwa, 41) + dopelnij(z.ulica, 21)
        + dopelnij(z.miasto, 21) + z.tytul;
}

Szablon szablon(Uklad u, Rodzaj r)
{
    Szablon s;
    NowySzablon(s);
    s.SNazwa = "Strony";
    s.zaznacz("CzyRachW1Polu", true);
    s.zaznacz("CzyKwotaW1Polu", true);
    s.ustaw("SEP_KO", ",");
    if (u == Separatory) {
        s.zaznacz("CzySeparator", true);
        s.ustaw("Separator", ";");
        s.ustaw("Cudzyslow", "\"");
        const char* const pola[][2]
            = {{"NP_ID", "1"}, {"NP_KO", "2"}, {"NP_NA", "3"}, {"NP_UL", "4"}, {"NP_PT", "5"}, {"NP_TO", "6"}};
        for (const auto& [klucz, nr] : pola)
            s.ustaw(klucz, nr);
    } else {
        const char* const kolumny[][3] = {{"ID", "1", "26"},  {"KO", "28", "37"},   {"NA", "39", "78"},
                                          {"UL", "80", "99"}, {"PT", "101", "120"}, {"TO", "122", "200"}};
        for (const auto& [kod, od, dO] : kolumny) {
            s.ustaw(std::string("OD_") + kod, od);
            s.ustaw(std::string("DO_") + kod, dO);
        }
    }
    s.ustaw("DOMYSLNA_SO_MA", "60");
    s.ustaw("RachunekWinien", kRachunekWinien);
    s.ustaw("NA_WN", cp::utf8ToCp1250(kNaWn));
    s.ustaw("UL_WN", cp::utf8ToCp1250(kUlWn));
    s.ustaw("PT_WN", cp::utf8ToCp1250(kPtWn));
    s.ustaw("TO_WN", cp::utf8ToCp1250(kToWn));
    s.ustaw("RF_WN", cp::utf8ToCp1250(kRfWn));
    s.ustawIndeks("TypPliku", r == Elixir ? 1 : 0);
    s.zaznacz("Zapisz1_1", r == JedenDoJednego);
    return s;
}

// What the checker prints for the good orders of a run: the template's
// debit side (collective, per order or ELIXIR's payer) and each order.
std::string oczekiwaneLinie(Rodzaj rodzaj, const std::vector<Zlecenie>& dobre)
{
    int64_t suma = 0;
    for (const auto& z : dobre)
        suma += std::stoll(z.grosze);
    const std::string wn = std::string("WN|") + kRachunekWinien + "|";
    const std::string daneWn = std::string(kNaWnWBanku) + "|" + kUlWn + "|" + kPtWn;
    std::string oczekiwane;
    if (rodzaj == Zbiorczy)
        oczekiwane += wn + std::to_string(suma) + "|" + daneWn + "|" + kToWn + "|" + kRfWn + "\n";
    for (const auto& z : dobre) {
        const std::string nazwa = z.nazwaWBanku.empty() ? z.nazwa : z.nazwaWBanku;
        const std::string tytul = z.tytulWBanku.empty() ? z.tytul : z.tytulWBanku;
        if (rodzaj == JedenDoJednego)
            oczekiwane += wn + z.grosze + "|" + daneWn + "|" + tytul + "|" + kRfWn + "\n";
        if (rodzaj == Elixir)
            oczekiwane += wn + "18700006|" + daneWn + "|" + kRfWn + "\n";
        oczekiwane += z.rachunek + "|" + z.grosze + "|" + nazwa + "|" + z.ulica + "|" + z.miasto + "|" + tytul + "\n";
    }
    return oczekiwane;
}

struct StronaCase
{
    const char* name;
    const char* iconvName; // the page the export is put into
    int kodowanie; // the page the dialog answers
    bool bom;
    bool typograficzne; // the page has typographic quotes and dashes
};

const StronaCase kStrony[] = {
    {"Windows1250", "CP1250", kWin1250, false, true},
    {"Iso88592", "ISO-8859-2", kISO88592, false, false},
    {"Cp852", "CP852", kCP852, false, false},
    {"Utf8", "UTF-8", kUTF8, false, true},
    {"Utf8WithMark", "UTF-8", kUTF8, true, true},
    // The mark says UTF-8 when the dialog was left without a page.
    {"Utf8WithMarkNoPageChosen", "UTF-8", 0, true, true},
};

class KonwersjaStron : public ::testing::TestWithParam<std::tuple<StronaCase, Uklad, Rodzaj>>
{
protected:
    void SetUp() override { clk::setForTests(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 5))); }
    void TearDown() override { clk::setForTests(std::nullopt); }
    QTemporaryDir dir;
};

TEST_P(KonwersjaStron, EveryTextReachesTheBankInIso88592)
{
    const auto& [strona, uklad, rodzaj] = GetParam();
    std::vector<Zlecenie> dobre(std::begin(kZlecenia), std::end(kZlecenia));
    if (strona.typograficzne)
        dobre.push_back(kTypograficzne);
    std::string eksport;
    for (const auto& z : dobre)
        eksport += liniaEksportu(z, uklad) + "\r\n";
    eksport += liniaEksportu(kBezNazwy, uklad) + "\r\n";
    // Blank lines at the end are no orders and no errors.
    eksport += "\r\n   \r\n\t\r\n";
    std::string bajty = iconv("UTF-8", strona.iconvName, eksport);
    ASSERT_NE(bajty.front(), '<') << bajty;
    if (strona.bom)
        bajty = "\xEF\xBB\xBF" + bajty;
    const QString wejscie = dir.filePath(QStringLiteral("eksport.txt"));
    zapisz(wejscie, bajty);

    UstawieniaKonwersji u;
    u.kodowanie = strona.kodowanie;
    const WynikKonwersji r = KonwertujSzablonem(szablon(uklad, rodzaj), wejscie, u);
    ASSERT_TRUE(r.ok) << r.blad;
    EXPECT_EQ(r.liczba, static_cast<int64_t>(dobre.size()) * (rodzaj == JedenDoJednego ? 2 : 1));
    EXPECT_EQ(r.bledne, 1);

    EXPECT_EQ(sprawdz(rodzaj == Elixir ? "elixir" : "qvtx", r.plikWynikowy), oczekiwaneLinie(rodzaj, dobre));

    // The one report line of the refused order, and the line as the report
    // shows it: in Windows-1250.
    const std::string raport = czytaj(r.plikRaportu);
    const std::string bezNazwy = iconv("UTF-8", "CP1250", liniaEksportu(kBezNazwy, uklad));
    EXPECT_EQ(raport.substr(0, raport.find("*****")), " - brak nazwy odbiorcy\r\nw linii: " + bezNazwy + "\r\n");
}

template <class Eksport>
std::string nazwaPrzebiegu(const ::testing::TestParamInfo<std::tuple<Eksport, Uklad, Rodzaj>>& i)
{
    static const char* const uklady[] = {"Separated", "Columns"};
    static const char* const rodzaje[] = {"Collective", "OneToOne", "Elixir"};
    return std::string(std::get<0>(i.param).name) + "_" + uklady[std::get<1>(i.param)] + "_"
        + rodzaje[std::get<2>(i.param)];
}

INSTANTIATE_TEST_SUITE_P(Strony, KonwersjaStron,
                         ::testing::Combine(::testing::ValuesIn(kStrony), ::testing::Values(Separatory, Kolumny),
                                            ::testing::Values(Zbiorczy, JedenDoJednego, Elixir)),
                         nazwaPrzebiegu<StronaCase>);

// ---- exports whose letters tell no page ----

// Programs that strip Polish letters write ASCII; many Windows-1250 exports
// hold only the letters ISO-8859-2 shares with it. The dialog then
// preselects no page (with Windows-1250's typographic signs, that page), and
// the user goes on with what it shows. Every text reaches the bank in
// ISO-8859-2, the template's own (Ł, ź, Ś, ą, „ ”) included.
struct BezStronyCase
{
    const char* name;
    std::vector<Zlecenie> zlecenia; // UTF-8, written to the file in Windows-1250
    int preselected; // what the dialog shows
};

const BezStronyCase kBezStrony[] = {
    {"Ascii",
     {{"48109010140000000123456789", "12,50", "Jan Kowalski", "Lesna 5", "00-001 Krakow", "Zaplata za fakture 1/2026",
       "1250", ""},
      {"57114020040000300201234567", "3,05", "Firma ABC Sp. z o.o.", "ul. Zolta 7/2", "90-001 Lodz", "Czynsz marzec",
       "305", ""}},
     0},
    {"SharedLetters",
     {{"48109010140000000123456789", "12,50", "Michał Żółtek", "ul. Ogrodowa 5", "18-400 Łomża", "Opłata za węgiel ĆŃÓ",
       "1250", ""},
      {"57114020040000300201234567", "3,05", "Łucja Nowińska", "Długa 7", "00-238 Warszawa", "Zwrot nadpłaty Ę", "305",
       ""}},
     0},
    {"SharedLettersAndSigns",
     {{"48109010140000000123456789", "7,00", "Hurtownia „Żółw” – Łęczna", "Długa 1", "00-950 Warszawa",
       "Faktura € 5… • Škoda", "700", "Hurtownia  Żółw  - Łęczna", "Faktura   5    Škoda"}},
     kWin1250},
};

class KonwersjaBezStrony : public ::testing::TestWithParam<std::tuple<BezStronyCase, Uklad, Rodzaj>>
{
protected:
    void SetUp() override { clk::setForTests(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 5))); }
    void TearDown() override { clk::setForTests(std::nullopt); }
    QTemporaryDir dir;
};

TEST_P(KonwersjaBezStrony, PagePreselectedAndEveryTextInIso88592)
{
    const auto& [eksport, uklad, rodzaj] = GetParam();
    std::string tekst;
    for (const auto& z : eksport.zlecenia)
        tekst += liniaEksportu(z, uklad) + "\r\n";
    const std::string bajty = iconv("UTF-8", "CP1250", tekst);
    ASSERT_NE(bajty.front(), '<') << bajty;
    const QString wejscie = dir.filePath(QStringLiteral("eksport.txt"));
    zapisz(wejscie, bajty);
    // What the code-page dialog preselects, and the user keeps.
    const std::optional<int> strona = KodowaniePliku(wejscie);
    ASSERT_EQ(strona, std::optional<int>(eksport.preselected));

    UstawieniaKonwersji u;
    u.kodowanie = *strona;
    const WynikKonwersji r = KonwertujSzablonem(szablon(uklad, rodzaj), wejscie, u);
    ASSERT_TRUE(r.ok) << r.blad;
    EXPECT_EQ(r.bledne, 0);
    EXPECT_EQ(sprawdz(rodzaj == Elixir ? "elixir" : "qvtx", r.plikWynikowy), oczekiwaneLinie(rodzaj, eksport.zlecenia));
}

INSTANTIATE_TEST_SUITE_P(Eksporty, KonwersjaBezStrony,
                         ::testing::Combine(::testing::ValuesIn(kBezStrony), ::testing::Values(Separatory, Kolumny),
                                            ::testing::Values(Zbiorczy, JedenDoJednego, Elixir)),
                         nazwaPrzebiegu<BezStronyCase>);

} // namespace
