// Older data at start: missing columns added, the orders table rebuilt
// through "bg1" without ever losing an older copy, and the first program
// generation's tables (written with pxlib's writer) converted once.
#include "../platform/paradox_fixture.h"
#include "core/app_state.h"
#include "core/tables.h"
#include "core/upgrades.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "small_disk.h"
#include "table_layouts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <sqlite3.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Converts a UTF-8 literal to Windows-1250 through cp::utf8ToCp1250, so expectations written in
// readable UTF-8 can be compared with the converted tables' strings and the messages, which the
// tests compare in that code page.
std::string W(const char* utf8)
{
    return cp::utf8ToCp1250(utf8);
}

// One title-cleaning case: name becomes the generated test's suffix, przed is the title given to
// OczyscTytulV1 and po is the result expected.
struct TytulCase
{
    const char* name;
    const char* przed;
    const char* po;
};

class TitleCleaning : public ::testing::TestWithParam<TytulCase>
{
};

// Each case shows one rule: a run of the same word collapses to one copy ("Przelew Przelew Przelew
// x" gives "Przelew x"), a run in the middle keeps the blank on each side ("za Wynagrodzenie
// Wynagrodzenie maj" gives "za  Wynagrodzenie maj"), and blanks at both ends are trimmed.
TEST_P(TitleCleaning, DoubledWordsBecomeOne)
{
    EXPECT_EQ(OczyscTytulV1(GetParam().przed), GetParam().po);
}

// gtest builds each test's name from the case's name field, so every name must be unique and made
// only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TitleCleaning,
    ::testing::Values(TytulCase{"Salary", "Wynagrodzenie Wynagrodzenie za maj", "Wynagrodzenie za maj"},
                      TytulCase{"TwoBlanks", "Przelew  Przelew czynsz", "Przelew czynsz"},
                      TytulCase{"Three", "Przelew Przelew Przelew x", "Przelew x"},
                      TytulCase{"InTheMiddleKeepsTheDoubleBlank", "za Wynagrodzenie Wynagrodzenie maj",
                                "za  Wynagrodzenie maj"},
                      TytulCase{"SalaryTwoBlanks", " Wynagrodzenie  Wynagrodzenie ", "Wynagrodzenie"},
                      TytulCase{"Nothing", "  Faktura 7 ", "Faktura 7"}, TytulCase{"Empty", "", ""}),
    [](const auto& i) { return std::string(i.param.name); });

// Every test runs in its own temporary folder, made the program folder, with the shared
// application state reset before and after, so flags such as EdycjaZFormularza and PracaSeryjna
// left by one test cannot reach the next.
class Upgrade : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a valid temporary folder no later step has anywhere to write, so the test stops
        // here.
        ASSERT_TRUE(dir.isValid());
        resetAppStateForTests();
        paths::setProgramFolder(dir.path());
    }
    void TearDown() override
    {
        // The tables are destroyed first, while the program folder still points at the temporary
        // folder; dir, declared before t, is destroyed after it, so the folder outlives any open
        // table.
        t.reset();
        paths::setProgramFolder(QString());
        resetAppStateForTests();
    }
    // Conversion tests call this before KonwertujV1do2 so the three current tables exist in the
    // folder before rows are moved into them.
    void noweTabele()
    {
        t = std::make_unique<Tabele>(dir.path());
        UtworzTabeleRach(*t);
        UtworzTabeleBazagl(*t);
        UtworzTabeleKontrah(*t);
    }
    // Full path of a file in the temporary folder, as std::string for pxfix::zapisz and the POSIX
    // calls.
    std::string plik(const char* n) const { return dir.filePath(QString::fromLatin1(n)).toStdString(); }
    // Names of plain files only, sorted by name; a subfolder that does not exist, such as "BAK"
    // when nothing was moved, gives an empty list.
    QStringList pliki(const char* podfolder = ".") const
    {
        return QDir(dir.filePath(QString::fromLatin1(podfolder))).entryList(QDir::Files, QDir::Name);
    }
    // "bg1" holds the orders as they were before the rebuild.
    void bg1JakPrzedPrzebudowa(int wierszy)
    {
        // Checks both the row count and that SY still has 6 characters, the layout before the
        // rebuild, so bg1 really is the old table and not a copy of the new one.
        db::Table bg1(dir.path(), "bg1");
        bg1.open();
        EXPECT_EQ(bg1.recordCount(), wierszy);
        EXPECT_EQ(bg1.field("SY").size(), 6);
    }
    // The folder's files once the orders are closed: an open table keeps its journal.
    QStringList plikiZamknietych()
    {
        // The file lists expected by the rebuild tests hold no journal, so Bazad is closed first
        // whenever tables exist.
        if (t)
            t->Bazad.close();
        return pliki();
    }
    // An empty index name reads the rows without an index, so the tests can address orders by
    // position in the order they were written.
    std::vector<TPrzelew> zlecenia()
    {
        std::vector<TPrzelew> out;
        t->Bazad.setIndexName("");
        for (t->Bazad.first(); !t->Bazad.eof(); t->Bazad.next())
            out.push_back(CzytajPrzelew(t->Bazad));
        return out;
    }
    // Same reading as zlecenia, for the own accounts.
    std::vector<TRachunekWlasny> rachunki()
    {
        std::vector<TRachunekWlasny> out;
        t->Rachunki.setIndexName("");
        for (t->Rachunki.first(); !t->Rachunki.eof(); t->Rachunki.next())
            out.push_back(CzytajRachunek(t->Rachunki));
        return out;
    }

    QTemporaryDir dir;
    std::unique_ptr<Tabele> t;
    // Every message a conversion reports lands here in order; tests check their count and text.
    std::vector<std::string> komunikaty;
    // The Komunikat callback passed to the conversions; it captures this, so it stays valid for as
    // long as the fixture does.
    Komunikat zapamietaj = [this](const std::string& k) { komunikaty.push_back(k); };
};

// The first generation's layouts.
const std::vector<pxfix::Pole> kBazad = {
    {"Nr_r", pxfShort, 2},   {"Nr_rach_prac", pxfAlpha, 40}, {"Nazwisko", pxfAlpha, 30},      {"Imie", pxfAlpha, 20},
    {"Ulica", pxfAlpha, 35}, {"Poczta", pxfAlpha, 35},       {"Opis_operacji", pxfAlpha, 80}, {"Kwota", pxfCurrency, 8},
    {"Data", pxfDate, 4},    {"Czas", pxfTime, 4},           {"Usuniety", pxfShort, 2},       {"Zapis", pxfAlpha, 1},
};
// The first generation's accounts: Nr is an auto-increment field, and each entry is a name, a
// pxlib field type and a size in bytes.
const std::vector<pxfix::Pole> kRachunki
    = {{"Nr", pxfAutoInc, 4}, {"Nr_rach", pxfAlpha, 40}, {"Opis", pxfAlpha, 60}, {"Zapis", pxfAlpha, 1}};

using V = pxfix::Wartosc;

// Builds one row in kBazad's field order, so indexes used elsewhere are 0 for Nr_r, 6 for the
// title, 7 for the amount and 10 for Usuniety. imie and zapis are variants, so a test can pass
// std::monostate for an empty field. The time is milliseconds since midnight: ((14 * 60) + 3) * 60
// * 1000 = 50,580,000, read back as 14:03.
std::vector<V> zlecenieV1(long nrr, const char* nazwisko, V imie, const char* tytul, double kwota, V zapis)
{
    return {nrr,
            std::string("60102010260000042270201111"),
            std::string(nazwisko),
            imie,
            std::string("ul. D\xB3uga 5"),
            std::string("00-001 Warszawa"),
            std::string(tytul),
            kwota,
            pxfix::dzien(2003, 5, 31),
            long(((14 * 60) + 3) * 60 * 1000),
            0L,
            zapis};
}

// Writes a file of one byte, so that a file of the given name exists in the folder; the conversion
// is expected to move such files by name together with the table.
void pustyPlik(const std::string& p)
{
    QFile f(QString::fromStdString(p));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// Five rows are written, but the options passed with code page 1250 make one of them not come
// over: four orders are expected, and the third read back is the fourth row written.
TEST_F(Upgrade, VersionOneTablesBecomeOrdersAndAccountsAndMoveToBak)
{
    ASSERT_TRUE(pxfix::zapisz(
        plik("bazad.db"), kBazad,
        {zlecenieV1(1, "Kowalski", std::string("Jan"), "Wynagrodzenie Wynagrodzenie za maj", 1234.56, std::string("T")),
         zlecenieV1(2, " Nowak ", std::monostate{}, "Przelew  Przelew czynsz", 0.01, std::string("N")),
         zlecenieV1(1, "Usuni\xEAty", std::string("X"), "x", 5.0, std::string("T")),
         zlecenieV1(2, "W\xB9sik",
                    std::string("\xAF"
                                "aneta"),
                    "", 100.0, std::string("n")),
         zlecenieV1(1, "Bez", std::string("Zapisu"), "Faktura", 7.5, std::monostate{})},
        {1250, {2}}));
    // The companion files of bazad, the upper-case BAZAD.XG0 among them, are expected in BAK
    // afterwards, while bazad.dbxx must stay in the folder.
    pustyPlik(plik("bazad.px"));
    pustyPlik(plik("BAZAD.XG0"));
    pustyPlik(plik("bazad.dbxx")); // not a table file: four letters
    ASSERT_TRUE(pxfix::zapisz(
        plik("rachunki.db"), kRachunki,
        {{1L, std::string("03 1870 0006 0000 0000 1234 5678"), std::string("G\xB3\xF3wny"), std::string("T")},
         {2L, std::string("61 1090 1014 0000 0712 1981 2874"), std::string("Drugi"), std::string("N")}}));
    noweTabele();
    // Starts true so the check below also fails if no account is posted at all; the handler keeps
    // the flag as it was at the last post.
    bool edycjaPrzyZapisie = true;
    t->Rachunki.setHandler(db::Event::BeforePost, [&](db::Table&) { edycjaPrzyZapisie = app().EdycjaZFormularza; });
    bool walidacjaZlecen = false;
    // Set by any post to the orders, so the check below proves version-1 orders bypass the
    // BeforePost validation.
    t->Bazad.setHandler(db::Event::BeforePost, [&](db::Table&) { walidacjaZlecen = true; });

    KonwertujV1do2(*t, zapamietaj);
    // The streamed message is evaluated only when the expectation fails, that is, when there is a
    // message to show.
    EXPECT_TRUE(komunikaty.empty()) << komunikaty.front();
    EXPECT_FALSE(walidacjaZlecen) << "version-1 orders are taken over unchecked";
    EXPECT_FALSE(edycjaPrzyZapisie) << "accounts are posted as serial work";
    // After the conversion both flags are back in their normal state.
    EXPECT_TRUE(app().EdycjaZFormularza);
    EXPECT_FALSE(app().PracaSeryjna);

    const std::vector<TPrzelew> z = zlecenia();
    ASSERT_EQ(z.size(), 4u);
    EXPECT_EQ(z[0].Nr_r, 1);
    EXPECT_EQ(z[0].ID, "60102010260000042270201111");
    EXPECT_EQ(z[0].NA, "Kowalski Jan");
    EXPECT_EQ(z[0].UL, "ul. D\xB3uga 5");
    EXPECT_EQ(z[0].PT, "00-001 Warszawa");
    EXPECT_EQ(z[0].TO, "Wynagrodzenie za maj");
    EXPECT_EQ(z[0].SO, 60);
    // 1234.56 is expected as 12,345,600 units, ten thousand units to the złoty; the 0.01 below is
    // the same as one grosz.
    EXPECT_EQ(z[0].KO, Amount::fromUnits(12345600));
    EXPECT_EQ(z[0].D1, "0");
    EXPECT_EQ(z[0].D2, "0");
    EXPECT_EQ(z[0].PA, "");
    EXPECT_EQ(z[0].ZS, "");
    EXPECT_EQ(z[0].Data, QDate(2003, 5, 31));
    EXPECT_EQ(z[0].Czas, QTime(14, 3));
    EXPECT_EQ(z[0].Zapis, "T");
    // An empty first name leaves the surname and the blank, nothing of the order before.
    EXPECT_EQ(z[1].NA, "Nowak ");
    EXPECT_EQ(z[1].TO, "Przelew czynsz");
    EXPECT_EQ(z[1].SO, 43);
    EXPECT_EQ(z[1].KO, Amount::fromGrosze(1));
    EXPECT_EQ(z[1].Zapis, "N");
    // This is the fourth row written, whose lower-case "n" in Zapis becomes "T"; the fifth row,
    // with no Zapis at all, also gets "T" below.
    EXPECT_EQ(z[2].NA, W("Wąsik Żaneta"));
    EXPECT_EQ(z[2].Zapis, "T") << "only an upper-case N stays";
    EXPECT_EQ(z[3].Zapis, "T");

    const std::vector<TRachunekWlasny> r = rachunki();
    ASSERT_EQ(r.size(), 2u);
    // Nr of the old accounts becomes Nr_r; PA is filled with "brak" and DomyslOper with 0, which
    // the version-1 table does not have.
    EXPECT_EQ(r[0].Nr_r, 1);
    EXPECT_EQ(r[0].Nr_rach, "03 1870 0006 0000 0000 1234 5678");
    EXPECT_EQ(r[0].Opis, W("Główny"));
    EXPECT_EQ(r[0].PA, "brak");
    EXPECT_EQ(r[0].DomyslOper, 0);
    EXPECT_EQ(r[1].Nr_r, 2);
    EXPECT_EQ(r[1].Zapis, "N");

    // The BAK list is sorted case-sensitively, so the upper-case BAZAD.XG0 comes first.
    EXPECT_EQ(pliki("BAK"),
              (QStringList{QStringLiteral("BAZAD.XG0"), QStringLiteral("bazad.db"), QStringLiteral("bazad.px"),
                           QStringLiteral("rachunki.db")}));
    EXPECT_TRUE(pliki().contains(QStringLiteral("bazad.dbxx")));

    // A second run finds nothing to convert.
    KonwertujV1do2(*t, zapamietaj);
    // The sources are now in BAK, so the second run adds nothing and both counts stay as they
    // were.
    EXPECT_EQ(zlecenia().size(), 4u);
    EXPECT_EQ(rachunki().size(), 2u);
}

// The third option of zapisz protects bazad.db with a password; rachunki.db holds plain text. Each
// refusal gives its own message, orders first, and neither table nor its companion file is moved.
TEST_F(Upgrade, EncryptedOrUnreadableTableIsNamedAndLeftWhereItIs)
{
    ASSERT_TRUE(pxfix::zapisz(plik("bazad.db"), kBazad,
                              {zlecenieV1(1, "Kowalski", std::string("Jan"), "x", 1.0, std::string("T"))},
                              {1250, {}, "tajne"}));
    pustyPlik(plik("bazad.px"));
    {
        QFile f(dir.filePath(QStringLiteral("rachunki.db")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("to nie jest tabela");
    }
    noweTabele();
    KonwertujV1do2(*t, zapamietaj);
    ASSERT_EQ(komunikaty.size(), 2u);
    EXPECT_NE(komunikaty[0].find("\"bazad.db\""), std::string::npos) << komunikaty[0];
    EXPECT_NE(komunikaty[0].find("zabezpieczona has\xB3"
                                 "em"),
              std::string::npos)
        << komunikaty[0];
    EXPECT_NE(komunikaty[1].find("\"rachunki.db\""), std::string::npos);
    EXPECT_NE(komunikaty[1].find("uszkodzona"), std::string::npos) << komunikaty[1];
    EXPECT_TRUE(zlecenia().empty());
    EXPECT_TRUE(rachunki().empty());
    EXPECT_TRUE(pliki("BAK").isEmpty());
    EXPECT_TRUE(pliki().contains(QStringLiteral("bazad.db")));
    EXPECT_TRUE(pliki().contains(QStringLiteral("bazad.px")));
    EXPECT_TRUE(pliki().contains(QStringLiteral("rachunki.db")));
}

// Three valid rows with Nr_r 1, 2, 1 and amounts 12.34, 100 and 0.5; shared by the damaged, unfit
// and good-table tests.
std::vector<std::vector<V>> trzyZlecenia()
{
    return {zlecenieV1(1, "Kowalski", std::string("Jan"), "Przelew", 12.34, std::string("T")),
            zlecenieV1(2, "Nowak", std::string("Anna"), "Czynsz", 100.0, std::string("N")),
            zlecenieV1(1, "Wi\x9Cniewski", std::string("Piotr"), "Faktura", 0.5, std::string("T"))};
}

// Returns an empty array when the file cannot be opened, so comparing a missing file with real
// content fails.
QByteArray tresc(const QString& plik)
{
    QFile f(plik);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncates first, so the patched bytes fully replace the file; a short write stops the test.
void zapiszTresc(const QString& plik, const QByteArray& b)
{
    QFile f(plik);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(b), b.size());
}

// One place of a pxlib-written bazad.db (the first generation's layout,
// three orders) changed. The header is 0x800 bytes; the field descriptors
// (type, size) start at 0x78 (Nr_r's type at 0x78, Kwota's at 0x86, Data's
// at 0x88, Czas's at 0x8A), the names at 0x1C9 ("Nr_r", "Nr_rach_prac",
// "Nazwisko", then "Imie" at 0x1E4), the fields' numbers 1 to 12 after the
// last name at 0x223. The one data block starts at 0x800
// (next, previous, bytes of the records after the first), its first record
// at 0x806: Nazwisko at 0x830, Kwota at 0x8F8, Data at 0x900, Czas at 0x904.
struct Szkoda
{
    // Test name suffix, as in the other cases.
    const char* name;
    // Byte offset into the file, in the layout described above.
    size_t gdzie;
    // The bytes written at that offset; its length is how many bytes are replaced.
    std::string co;
    // Converted to Windows-1250 before it is looked for in the message.
    const char* szczegol; // UTF-8, a part of the message's detail
};

// Each entry damages one place of an otherwise good file. TextAfterItsEnd writes at 0x830 + 20 =
// 0x844, inside Nazwisko's 30 bytes but after "Kowalski" and its zero byte, which end at 0x838.
const Szkoda kSzkody[] = {
    {"RecordSize", 0x00, std::string("\x06\x01", 2), "długość rekordu"},
    {"HeaderSize", 0x02, std::string("\x00\x10", 2), "bloków"},
    {"FileType", 0x04, std::string("\x01", 1), "tabeli danych"},
    {"BlockSizeCode", 0x05, std::string("\x05", 1), "rozmiar bloku"},
    {"BlockSizeSmaller", 0x05, std::string("\x01", 1), "bloków"},
    {"RecordCountLess", 0x06, std::string("\x02\x00\x00\x00", 4), "liczba rekordów"},
    {"RecordCountMore", 0x06, std::string("\x04\x00\x00\x00", 4), "liczba rekordów"},
    {"NextBlock", 0x0A, std::string("\x02\x00", 2), "bloków"},
    {"FileBlocks", 0x0C, std::string("\x02\x00", 2), "bloków"},
    {"FirstBlockNone", 0x0E, std::string("\x00\x00", 2), "łańcuch"},
    {"LastBlock", 0x10, std::string("\x02\x00", 2), "łańcuch"},
    {"FieldCountLess", 0x21, std::string("\x0B\x00", 2), ""},
    {"FieldCountMore", 0x21, std::string("\x0D\x00", 2), ""},
    {"KeyFields", 0x23, std::string("\x01\x00", 2), "klucza"},
    {"Version", 0x39, std::string("\x02", 1), "wersji"},
    {"FurtherPasswords", 0x3D, std::string("\x01", 1), "haseł"},
    {"NextFieldNumber", 0x64, std::string("\x0C\x00", 2), "numery pól"},
    {"CodePage", 0x6A, std::string("\x34\x12", 2), "strona kodowa"},
    {"FirstFieldUnknownType", 0x78, std::string("\x7F", 1), "\"Nr_r\" ma nieznany typ"},
    {"FirstFieldMemoType", 0x78, std::string("\x0C", 1), "\"Nr_r\" ma nieznany typ"},
    {"FirstFieldSize", 0x79, std::string("\x04", 1), "\"Nr_r\" ma nieprawidłowy rozmiar"},
    {"TextFieldSizeZero", 0x7B, std::string("\x00", 1), "\"Nr_rach_prac\" ma nieprawidłowy rozmiar"},
    {"TextFieldLonger", 0x7B, std::string("\x29", 1), "długość rekordu"},
    {"AmountAsText", 0x86, std::string("\x01", 1), "pole \"Kwota\""},
    {"DateAsInteger", 0x88, std::string("\x04", 1), "\"Data\" ma typ"},
    {"TimeAsDate", 0x8A, std::string("\x02", 1), "Czas"},
    {"FirstFieldRenamed", 0x1CC, std::string("x", 1), "brak pola \"Nr_r\""},
    {"FirstNameEmpty", 0x1C9, std::string("\x00", 1), "brak nazwy pola nr 1"},
    {"NameTwice", 0x1E4, std::string("Data", 4), "\"Data\" występuje dwa razy"},
    {"FieldNumber", 0x223, std::string("\x02", 1), "numery pól"},
    {"BlockPreviousLink", 0x802, std::string("\x01\x00", 2), "blok danych nr 1"},
    {"BlockRecordsMore", 0x804, std::string("\x0F\x03", 2), "liczba rekordów"},
    {"BlockRecordsNotWhole", 0x804, std::string("\x0B\x02", 2), "blok danych nr 1"},
    {"DateBeyondTheCalendar", 0x900, std::string("\xFF\xFF\xFF\xFF", 4), "rekord nr 1, pole \"Data\""},
    {"DateNegative", 0x900, std::string("\x00\x00\x00\x01", 4), "rekord nr 1, pole \"Data\""},
    {"TimePastMidnight", 0x904, std::string("\x85\x26\x5C\x00", 4), "rekord nr 1, pole \"Czas\""},
    {"TextAfterItsEnd", 0x830 + 20, std::string("X", 1), "rekord nr 1, pole \"Nazwisko\""},
    {"TextControlByte", 0x830, std::string("\x01", 1), "rekord nr 1, pole \"Nazwisko\""},
    {"AmountNotANumber", 0x8F8, std::string("\xFF\xF8\x00\x00\x00\x00\x00\x00", 8), "rekord nr 1, pole \"Kwota\""},
};

class DamagedVersionOne : public Upgrade, public ::testing::WithParamInterface<Szkoda>
{
};

// A file refused for damage must give exactly one message naming it, saying its files stay
// unchanged and naming the damage, with no order taken over and nothing moved to BAK.
TEST_P(DamagedVersionOne, IsRefusedWholeAndLeftByteForByteWhereItIs)
{
    const QString bazad = dir.filePath(QStringLiteral("bazad.db"));
    ASSERT_TRUE(pxfix::zapisz(bazad.toStdString(), kBazad, trzyZlecenia()));
    QByteArray b = tresc(bazad);
    // The places above, as the writer lays them out.
    ASSERT_EQ(b.size(), 0x800 + 16 * 1024);
    ASSERT_EQ(b.mid(0x1C9, 5), QByteArray("Nr_r", 5));
    ASSERT_EQ(b.mid(0x1E4, 5), QByteArray("Imie", 5));
    ASSERT_EQ(b.mid(0x830, 9), QByteArray("Kowalski", 9));
    // "Zapis", its zero byte and then field number 1 as two little-endian bytes: 0x21D + 6 =
    // 0x223, where the field numbers begin.
    ASSERT_EQ(b.mid(0x21D, 8), QByteArray("Zapis\0\x01\0", 8));
    const Szkoda& s = GetParam();
    // Makes sure each case really changes the file; a patch equal to the good bytes would pass
    // without testing anything.
    ASSERT_NE(b.mid(static_cast<qsizetype>(s.gdzie), static_cast<qsizetype>(s.co.size())),
              QByteArray::fromStdString(s.co));
    b.replace(static_cast<qsizetype>(s.gdzie), static_cast<qsizetype>(s.co.size()), QByteArray::fromStdString(s.co));
    zapiszTresc(bazad, b);
    // Made after the patch so the test also shows companion files stay when the table is refused.
    pustyPlik(plik("bazad.px"));
    noweTabele();

    KonwertujV1do2(*t, zapamietaj);
    ASSERT_EQ(komunikaty.size(), 1u);
    EXPECT_NE(komunikaty[0].find("\"bazad.db\""), std::string::npos) << komunikaty[0];
    EXPECT_NE(komunikaty[0].find(W("Pliki tabeli pozostają bez zmian")), std::string::npos) << komunikaty[0];
    // The message is in Windows-1250; on failure it is turned back into UTF-8 so the output is
    // readable.
    EXPECT_NE(komunikaty[0].find(W(s.szczegol)), std::string::npos) << cp::cp1250ToUtf8(komunikaty[0]);
    EXPECT_TRUE(zlecenia().empty()) << "no order of a refused table is kept";
    // Byte-for-byte equality with the patched content proves the conversion never wrote to the
    // refused file.
    EXPECT_EQ(tresc(bazad), b);
    EXPECT_TRUE(pliki().contains(QStringLiteral("bazad.px")));
    EXPECT_TRUE(pliki("BAK").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Places, DamagedVersionOne, ::testing::ValuesIn(kSzkody),
                         [](const auto& i) { return std::string(i.param.name); });

// Values the current tables could only take by changing them.
struct NiePasuje
{
    // Test name suffix.
    const char* name;
    // The table's layout, kBazad or a copy with one field changed.
    std::vector<pxfix::Pole> pola;
    // The bad row, appended as the fourth, hence "rekord nr 4" in the details.
    std::vector<V> zlecenie;
    // UTF-8 fragment expected in the message.
    const char* szczegol;
};

// Copy of kBazad with the named field's type and size replaced; a name not in the layout leaves
// the copy unchanged.
std::vector<pxfix::Pole> zmienione(const char* nazwa, char typ, int rozmiar)
{
    std::vector<pxfix::Pole> p = kBazad;
    for (auto& f : p)
        if (std::string_view(f.nazwa) == nazwa)
            f = {f.nazwa, typ, rozmiar};
    return p;
}

// Copy of a row with the value at index pole replaced, using zlecenieV1's field order.
std::vector<V> zmienione(std::vector<V> z, size_t pole, V v)
{
    z[pole] = std::move(v);
    return z;
}

class UnfitVersionOne : public Upgrade, public ::testing::WithParamInterface<NiePasuje>
{
};

TEST_P(UnfitVersionOne, IsRefusedWhole)
{
    const NiePasuje& c = GetParam();
    // The three good rows come first, so the refusal must come from the fourth and still keep none
    // of the three.
    std::vector<std::vector<V>> z = trzyZlecenia();
    z.push_back(c.zlecenie);
    // The good rows in the changed field's type.
    for (auto& r : z)
        for (size_t k = 0; k < c.pola.size(); ++k) {
            if (c.pola[k].typ == pxfNumber && std::holds_alternative<long>(r[k]))
                r[k] = static_cast<double>(std::get<long>(r[k]));
        }
    ASSERT_TRUE(pxfix::zapisz(plik("bazad.db"), c.pola, z));
    const QByteArray przed = tresc(dir.filePath(QStringLiteral("bazad.db")));
    noweTabele();
    KonwertujV1do2(*t, zapamietaj);
    ASSERT_EQ(komunikaty.size(), 1u);
    EXPECT_NE(komunikaty[0].find(W(c.szczegol)), std::string::npos) << cp::cp1250ToUtf8(komunikaty[0]);
    EXPECT_TRUE(zlecenia().empty());
    EXPECT_EQ(tresc(dir.filePath(QStringLiteral("bazad.db"))), przed);
    EXPECT_TRUE(pliki("BAK").isEmpty());
}

// 150 characters fit the widened 200-character title field but exceed the 140 characters TO takes.
const std::string k150(150, 'x');
// The numbers sit just past each limit: 1e20 is far beyond any amount, 1.5 is not whole,
// 4294967296 is 2^32, one past 32 bits, and 70000 exceeds 65535, the largest 16-bit value.
const NiePasuje kNiePasuje[] = {
    {"AmountBeyondTheLimit", kBazad, zmienione(trzyZlecenia()[0], 7, 1e20), "rekord nr 4, pole \"Kwota\""},
    {"OwnAccountNotWhole", zmienione("Nr_r", pxfNumber, 8), zmienione(trzyZlecenia()[0], 0, 1.5),
     "rekord nr 4, pole \"Nr_r\""},
    {"OwnAccountBeyond32Bits", zmienione("Nr_r", pxfNumber, 8), zmienione(trzyZlecenia()[0], 0, 4294967296.0),
     "rekord nr 4, pole \"Nr_r\""},
    {"DeletedMarkBeyond16Bits", zmienione("Usuniety", pxfLong, 4), zmienione(trzyZlecenia()[0], 10, 70000L),
     "rekord nr 4, pole \"Usuniety\""},
    {"TitleLongerThanTheOrdersTake", zmienione("Opis_operacji", pxfAlpha, 200),
     zmienione(trzyZlecenia()[0], 6, std::string(k150)), "dłuższy niż 140 znaków pola \"TO\""},
};

INSTANTIATE_TEST_SUITE_P(Values, UnfitVersionOne, ::testing::ValuesIn(kNiePasuje),
                         [](const auto& i) { return std::string(i.param.name); });

// Other code pages the first generation's engine wrote, and a table with a
// field more: every value comes over.
class GoodVersionOne : public Upgrade, public ::testing::WithParamInterface<int>
{
};

// Each row gets an extra Uwagi value that has no place in the orders, and the expected names,
// street and amounts are the same whichever code page the table was written in.
TEST_P(GoodVersionOne, ConvertsEveryValue)
{
    std::vector<pxfix::Pole> pola = kBazad;
    pola.push_back({"Uwagi", pxfAlpha, 10});
    std::vector<std::vector<V>> z = trzyZlecenia();
    for (auto& r : z)
        r.emplace_back(std::in_place_type<std::string>, "bez uwag");
    // "Wiśniewski" in the table's own code page.
    if (GetParam() == 852) {
        z[2][2] = std::string("Wi\x98niewski");
        for (auto& r : z)
            r[4] = std::string("ul. D\x88uga 5");
    }
    // The parameter is the code page recorded in the table.
    ASSERT_TRUE(pxfix::zapisz(plik("bazad.db"), pola, z, {GetParam(), {}}));
    noweTabele();
    KonwertujV1do2(*t, zapamietaj);
    EXPECT_TRUE(komunikaty.empty()) << komunikaty.front();
    const std::vector<TPrzelew> o = zlecenia();
    ASSERT_EQ(o.size(), 3u);
    const char* nazwy[] = {"Kowalski Jan", "Nowak Anna", "Wiśniewski Piotr"};
    const char* tytuly[] = {"Przelew", "Czynsz", "Faktura"};
    // 12.34 is 1234 grosze, 100.0 is 100 złoty and 0.5 is 50 grosze.
    const Amount kwoty[] = {Amount::fromGrosze(1234), Amount::fromZloty(100), Amount::fromGrosze(50)};
    for (size_t i = 0; i < 3; ++i) {
        // trzyZlecenia gives Nr_r 1, 2, 1 and Zapis "T", "N", "T".
        EXPECT_EQ(o[i].Nr_r, i == 1 ? 2 : 1);
        EXPECT_EQ(o[i].ID, "60102010260000042270201111");
        EXPECT_EQ(o[i].NA, W(nazwy[i]));
        EXPECT_EQ(o[i].UL, "ul. D\xB3uga 5");
        EXPECT_EQ(o[i].PT, "00-001 Warszawa");
        EXPECT_EQ(o[i].TO, tytuly[i]);
        EXPECT_EQ(o[i].SO, 43);
        EXPECT_EQ(o[i].KO, kwoty[i]);
        EXPECT_EQ(o[i].Data, QDate(2003, 5, 31));
        EXPECT_EQ(o[i].Czas, QTime(14, 3));
        EXPECT_EQ(o[i].Usuniety, 0);
        EXPECT_EQ(o[i].Zapis, i == 1 ? "N" : "T");
    }
    // A fully converted table goes to BAK, unlike the refused ones above.
    EXPECT_TRUE(pliki("BAK").contains(QStringLiteral("bazad.db")));
}

INSTANTIATE_TEST_SUITE_P(CodePages, GoodVersionOne, ::testing::Values(1250, 1252, 852),
                         [](const auto& i) { return "cp" + std::to_string(i.param); });

TEST_F(Upgrade, ConversionTellsItsProgressAndAStopKeepsNothing)
{
    std::vector<std::vector<V>> z;
    // 600 rows make progress reports at 256 and 512 before the end.
    for (int i = 0; i < 600; ++i)
        z.push_back(zlecenieV1(1, "Kowalski", std::string("Jan"), "Przelew", i + 1.0, std::string("T")));
    ASSERT_TRUE(pxfix::zapisz(plik("bazad.db"), kBazad, z));
    ASSERT_TRUE(
        pxfix::zapisz(plik("rachunki.db"), kRachunki,
                      {{1L, std::string("03 1870 0006 0000 0000 1234 5678"), std::string("a"), std::string("T")}}));
    const QByteArray przed = tresc(dir.filePath(QStringLiteral("bazad.db")));
    noweTabele();
    std::vector<std::pair<int, int>> kroki;
    // The callback gets rows done and rows in all; returning false stops. Here it returns false at
    // 512, so two steps are seen.
    KonwertujV1do2(*t, zapamietaj, [&](int n, int wszystkie) {
        kroki.emplace_back(n, wszystkie);
        return n < 512;
    });
    EXPECT_EQ(kroki, (std::vector<std::pair<int, int>>{{256, 600}, {512, 600}}));
    ASSERT_EQ(komunikaty.size(), 1u);
    EXPECT_NE(komunikaty[0].find(W("\"bazad.db\" poprzedniej wersji programu zostało przerwane")), std::string::npos)
        << komunikaty[0];
    // Stopping keeps none of the 512 rows already read, leaves the file byte-identical, and stops
    // the accounts conversion too.
    EXPECT_TRUE(zlecenia().empty());
    EXPECT_TRUE(rachunki().empty()) << "nothing after the stop is converted";
    EXPECT_EQ(tresc(dir.filePath(QStringLiteral("bazad.db"))), przed);
    EXPECT_TRUE(pliki().contains(QStringLiteral("rachunki.db")));
    EXPECT_TRUE(pliki("BAK").isEmpty());

    // Run to its end, the last step is all of the table.
    kroki.clear();
    komunikaty.clear();
    // Always continuing, the orders report 256, 512 and finally 600 of 600, and the one-row
    // accounts table then reports 1 of 1.
    KonwertujV1do2(*t, zapamietaj, [&](int n, int wszystkie) {
        kroki.emplace_back(n, wszystkie);
        return true;
    });
    EXPECT_TRUE(komunikaty.empty());
    EXPECT_EQ(kroki, (std::vector<std::pair<int, int>>{{256, 600}, {512, 600}, {600, 600}, {1, 1}}));
    const std::vector<TPrzelew> o = zlecenia();
    ASSERT_EQ(o.size(), 600u);
    EXPECT_EQ(o[599].KO, Amount::fromZloty(600));
    EXPECT_EQ(rachunki().size(), 1u);
}

// A table of the current layout without some fields, with one row.
void tabelaBez(const QString& folder, const char* nazwa, std::vector<db::FieldDef> pola,
               const std::vector<std::string>& bez, const char* poleNazwy)
{
    // Removes from the current layout every field named in bez before creating the table, then
    // writes one row so the tests can check rows survive the column upgrade.
    std::erase_if(pola, [&](const db::FieldDef& f) { return std::find(bez.begin(), bez.end(), f.name) != bez.end(); });
    db::Table tab(folder, nazwa);
    tab.setDefinitions(pola, {});
    tab.create();
    tab.open();
    tab.append();
    tab.field(poleNazwy).setAsString("stary wiersz");
    tab.post();
    tab.close();
}

// Fields each case leaves out of bazagl and of rach.
struct KolumnyCase
{
    const char* name;
    std::vector<std::string> bezBazagl;
    std::vector<std::string> bezRach;
};

class ColumnUpgrade : public Upgrade, public ::testing::WithParamInterface<KolumnyCase>
{
};

// Tabele is built directly, not through noweTabele, so the old-layout tables made just before are
// the ones upgraded. Only Bazad is opened, to check each table comes back as open or closed as it
// was, and EdycjaZFormularza starts false to prove the upgrade sets it back to true.
TEST_P(ColumnUpgrade, MissingColumnsAreAddedAndRowsKept)
{
    tabelaBez(dir.path(), "bazagl", PolaBazagl(), GetParam().bezBazagl, "NA");
    tabelaBez(dir.path(), "rach", PolaRach(), GetParam().bezRach, "Opis");
    t = std::make_unique<Tabele>(dir.path());
    t->Bazad.open();
    app().EdycjaZFormularza = false;
    KonwertujV2doZUSD3_i_RF(*t, zapamietaj);
    EXPECT_TRUE(komunikaty.empty()) << komunikaty.front();
    EXPECT_TRUE(app().EdycjaZFormularza);
    EXPECT_TRUE(t->Bazad.isOpen());
    EXPECT_FALSE(t->Rachunki.isOpen()) << "each table stays as open or closed as it was";
    t->Rachunki.open();
    // Both tables must end with RF of 35 characters and their single row, whether RF was missing
    // or not.
    for (db::Table* tab : {&t->Bazad, &t->Rachunki}) {
        ASSERT_TRUE(tab->findField("RF").has_value()) << tab->name();
        EXPECT_EQ(tab->findField("RF")->size(), 35);
        tab->first();
        EXPECT_EQ(tab->recordCount(), 1);
    }
    ASSERT_TRUE(t->Bazad.findField("D3").has_value());
    EXPECT_EQ(t->Bazad.findField("D3")->size(), 15);
    EXPECT_EQ(t->Bazad.field("NA").asString(), "stary wiersz");
    EXPECT_EQ(t->Rachunki.field("Opis").asString(), "stary wiersz");
}

// NoneMissing checks that running the upgrade on tables already in the current layout changes
// nothing and reports nothing.
INSTANTIATE_TEST_SUITE_P(Cases, ColumnUpgrade,
                         ::testing::Values(KolumnyCase{"Both", {"D3", "RF"}, {"RF"}}, KolumnyCase{"OnlyD3", {"D3"}, {}},
                                           KolumnyCase{"OnlyRF", {"RF"}, {"RF"}}, KolumnyCase{"NoneMissing", {}, {}}),
                         [](const auto& i) { return std::string(i.param.name); });

// The orders table of the layout before SY grew to 7 characters, with rows.
using layouttest::ZleceniaKrotkiegoSY;

TEST_F(Upgrade, RebuildCopiesEveryRowAsSerialWorkAndKeepsOlderCopies)
{
    // Three orders in the layout with a 6-character SY.
    ZleceniaKrotkiegoSY(dir.path(), 3);
    {
        // An earlier bg1 the rebuild must keep, expected afterwards as bg1_2.sqlite with this same
        // content.
        QFile stara(dir.filePath(QStringLiteral("bg1.sqlite")));
        ASSERT_TRUE(stara.open(QIODevice::WriteOnly));
        stara.write("older copy");
    }
    t = std::make_unique<Tabele>(dir.path());
    t->Bazad.open();
    ASSERT_TRUE(WymagaPrzebudowy(*t));
    int posty = 0;
    bool seryjnie = true;
    // Counts every post into the rebuilt table and checks, post by post, that it runs as serial
    // work outside form editing.
    t->Bazad.setHandler(db::Event::BeforePost, [&](db::Table&) {
        ++posty;
        seryjnie = seryjnie && !app().EdycjaZFormularza && app().PracaSeryjna;
    });
    EXPECT_TRUE(PrzebudujTabeleBazagl(*t, zapamietaj));
    EXPECT_TRUE(komunikaty.empty());
    EXPECT_EQ(posty, 3);
    EXPECT_TRUE(seryjnie);
    EXPECT_TRUE(app().EdycjaZFormularza);
    EXPECT_FALSE(WymagaPrzebudowy(*t));
    EXPECT_EQ(t->Bazad.field("SY").size(), 7);
    const std::vector<TPrzelew> z = zlecenia();
    ASSERT_EQ(z.size(), 3u);
    EXPECT_EQ(z[2].NA, "Odbiorca 3");
    EXPECT_EQ(z[2].SY, "VAT7K");
    EXPECT_EQ(z[2].KO, Amount::fromZloty(3));
    // Sorted names: the rebuilt table, bg1 holding the old rows and bg1_2 holding the copy that
    // was already there.
    EXPECT_EQ(
        plikiZamknietych(),
        (QStringList{QStringLiteral("bazagl.sqlite"), QStringLiteral("bg1.sqlite"), QStringLiteral("bg1_2.sqlite")}));
    QFile stara(dir.filePath(QStringLiteral("bg1_2.sqlite")));
    ASSERT_TRUE(stara.open(QIODevice::ReadOnly));
    EXPECT_EQ(stara.readAll(), QByteArray("older copy"));

    bg1JakPrzedPrzebudowa(3);
}

// What a rebuild stopped by a kill left: "bg1" already a second name of
// the old table, and the new table half made. The next rebuild takes "bg1"
// as it is (no older copy to keep) and starts the new table afresh.
TEST_F(Upgrade, RebuildAfterAKilledOneKeepsItsBg1AndDropsItsHalfTable)
{
    ZleceniaKrotkiegoSY(dir.path(), 3);
    // A second name for the old table, as a killed rebuild would leave it, plus half-made files of
    // the new table and its journal.
    ASSERT_EQ(::link(plik("bazagl.sqlite").c_str(), plik("bg1.sqlite").c_str()), 0);
    for (const char* n : {"bazagl.przebudowa.sqlite", "bazagl.przebudowa.sqlite-journal"}) {
        QFile f(dir.filePath(QString::fromLatin1(n)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("half made");
    }
    t = std::make_unique<Tabele>(dir.path());
    t->Bazad.open();
    EXPECT_TRUE(PrzebudujTabeleBazagl(*t, zapamietaj));
    EXPECT_TRUE(komunikaty.empty());
    EXPECT_EQ(zlecenia().size(), 3u);
    EXPECT_EQ(t->Bazad.field("SY").size(), 7);
    // No bg1_2 appears: the existing bg1 is kept as it is, and both half-made files are gone.
    EXPECT_EQ(plikiZamknietych(), (QStringList{QStringLiteral("bazagl.sqlite"), QStringLiteral("bg1.sqlite")}));
    bg1JakPrzedPrzebudowa(3);
}

// Where the file system has no second names for a file (a memory stick's),
// "bg1" is a whole copy of the old table.
TEST_F(Upgrade, RebuildWithoutHardLinksCopiesTheOldTableToBg1)
{
    ZleceniaKrotkiegoSY(dir.path(), 3);
    t = std::make_unique<Tabele>(dir.path());
    t->Bazad.open();
    // The switch is turned back right after the call, before any assertion can end the test, so no
    // later test runs without links.
    atomicfile::noLinksForTests(true);
    const bool przebudowana = PrzebudujTabeleBazagl(*t, zapamietaj);
    atomicfile::noLinksForTests(false);
    EXPECT_TRUE(przebudowana);
    EXPECT_TRUE(komunikaty.empty());
    EXPECT_EQ(zlecenia().size(), 3u);
    EXPECT_EQ(plikiZamknietych(), (QStringList{QStringLiteral("bazagl.sqlite"), QStringLiteral("bg1.sqlite")}));
    // A different inode and a link count of 1 show bg1 is a separate file, not a second name of
    // the table.
    struct stat a, b;
    ASSERT_EQ(::stat(plik("bazagl.sqlite").c_str(), &a), 0);
    ASSERT_EQ(::stat(plik("bg1.sqlite").c_str(), &b), 0);
    EXPECT_NE(a.st_ino, b.st_ino);
    EXPECT_EQ(b.st_nlink, 1u);
    bg1JakPrzedPrzebudowa(3);
}

// On a nearly full memory stick without hard links the rebuilt table fits
// but the copy of the old one does not: the rebuild gives up with the
// reason, the old table stays the orders, and nothing half made is left.
TEST(UpgradeDisk, RebuildWhoseBg1CopyDoesNotFitLeavesTheOldTable)
{
    // A plain TEST outside the Upgrade fixture, so it resets the application state itself.
    resetAppStateForTests();
    // An 8 MB file system; the test is skipped where mounting is not allowed.
    SmallDisk disk(8 * 1024 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no right to mount a small file system";
    ZleceniaKrotkiegoSY(disk.path(), 3000);
    const QString bazagl = disk.path() + QStringLiteral("/bazagl.sqlite");
    // The filler is sized from the old table's size.
    const qint64 rozmiar = QFileInfo(bazagl).size();
    {
        // Room for the rebuilt table and its journal, not for a copy as well.
        QFile zapchaj(disk.path() + QStringLiteral("/zapchaj"));
        ASSERT_TRUE(zapchaj.open(QIODevice::WriteOnly));
        // Filling to free space minus 1.5 times the table leaves room for 1.5 tables; for a 1 MB
        // table and 6 MB free, 4.5 MB is filled. The assertion keeps the filler's size positive.
        const qint64 wolne = QStorageInfo(disk.path()).bytesAvailable();
        ASSERT_GT(wolne, 2 * rozmiar);
        ASSERT_TRUE(zapchaj.resize(wolne - rozmiar * 3 / 2));
        // resize alone can leave a sparse file that takes no room, so the whole length is written
        // in 64 KB pieces, the last one shorter.
        const QByteArray blok(64 * 1024, 'x');
        for (qint64 n = 0; n < zapchaj.size(); n += blok.size())
            ASSERT_EQ(zapchaj.write(blok.constData(), std::min<qint64>(blok.size(), zapchaj.size() - n)),
                      std::min<qint64>(blok.size(), zapchaj.size() - n));
    }
    std::vector<std::string> komunikaty;
    {
        // The tables live in this block so they are closed before the folder is listed.
        Tabele t(disk.path());
        t.Bazad.open();
        atomicfile::noLinksForTests(true);
        // Only the copy to bg1 runs out of room; the rebuild reports false and leaves the old
        // table open with its 3000 rows.
        const bool przebudowana = PrzebudujTabeleBazagl(t, [&](const std::string& k) { komunikaty.push_back(k); });
        atomicfile::noLinksForTests(false);
        EXPECT_FALSE(przebudowana);
        ASSERT_TRUE(t.Bazad.isOpen());
        EXPECT_EQ(t.Bazad.recordCount(), 3000);
        EXPECT_TRUE(WymagaPrzebudowy(t)) << "tried again at the next start";
    }
    ASSERT_EQ(komunikaty.size(), 1u);
    EXPECT_EQ(komunikaty[0],
              W("Nie można przebudować tabeli bazagl: nie można utworzyć kopii bg1 (Brak miejsca na "
                "dysku).\nTabela pozostaje bez zmian."));
    // Hidden files are listed too, so no half-made table or journal of any kind may remain.
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("bazagl.sqlite"), QStringLiteral("zapchaj")}));
}

// A power cut keeps what reached the disk: "bg1" is on it before the new
// table takes the old one's name, and that rename before the rebuild counts
// as done.
TEST_F(Upgrade, RebuildSyncsTheFolderBeforeAndAfterItsRename)
{
    ZleceniaKrotkiegoSY(dir.path(), 3);
    t = std::make_unique<Tabele>(dir.path());
    t->Bazad.open();
    std::vector<std::string> kroki;
    const QString folder = QDir(dir.path()).absolutePath();
    // Records only syncs of the test's own folder, compared by absolute path.
    atomicfile::onFolderSyncedForTests([&](const QString& f) {
        if (QDir(f).absolutePath() == folder)
            kroki.push_back("sync");
    });
    // The step's value is used as an index into the four names, so the steps must be numbered 0 to
    // 3 in this order.
    setKrokPrzebudowyForTests([&](KrokPrzebudowy k) {
        const char* nazwy[] = {"new table", "copied", "bg1", "renamed"};
        kroki.push_back(nazwy[static_cast<int>(k)]);
    });
    const bool przebudowana = PrzebudujTabeleBazagl(*t, zapamietaj);
    // Both hooks are cleared before any assertion can end the test, since they capture local
    // variables by reference.
    setKrokPrzebudowyForTests({});
    atomicfile::onFolderSyncedForTests({});
    ASSERT_TRUE(przebudowana);
    // Only the steps from the copy onward are compared: once the rows are copied the folder is
    // synced, then bg1 is made, the new table is renamed over the old one and the folder is synced
    // again.
    const auto od = std::find(kroki.begin(), kroki.end(), "copied");
    ASSERT_NE(od, kroki.end());
    EXPECT_EQ(std::vector<std::string>(od, kroki.end()),
              (std::vector<std::string>{"copied", "sync", "bg1", "renamed", "sync"}));
}

TEST_F(Upgrade, StoppedRebuildPutsTheOldTableBack)
{
    ZleceniaKrotkiegoSY(dir.path(), 300);
    t = std::make_unique<Tabele>(dir.path());
    t->Bazad.open();
    std::vector<std::pair<int, int>> kroki;
    // Returning false at the first report, 256 of 300 rows, stops the rebuild.
    EXPECT_FALSE(PrzebudujTabeleBazagl(*t, zapamietaj, [&](int n, int wszystkie) {
        kroki.emplace_back(n, wszystkie);
        return false;
    }));
    EXPECT_EQ(kroki, (std::vector<std::pair<int, int>>{{256, 300}}));
    ASSERT_EQ(komunikaty.size(), 1u);
    EXPECT_NE(komunikaty[0].find(W("przerwana")), std::string::npos) << komunikaty[0];
    ASSERT_TRUE(t->Bazad.isOpen());
    EXPECT_TRUE(WymagaPrzebudowy(*t)) << "tried again at the next start";
    EXPECT_EQ(zlecenia().size(), 300u);
    EXPECT_EQ(plikiZamknietych(), QStringList{QStringLiteral("bazagl.sqlite")}) << "nothing of the new table is left";
}

// A failure part way: the old table goes back, and the box says why, a
// table's failure in Polish.
struct Przerwanie
{
    const char* name;
    std::function<void()> rzuc;
    const char* powod; // Windows-1250 in the box
};

class FailedRebuild : public Upgrade, public ::testing::WithParamInterface<Przerwanie>
{
};

TEST_P(FailedRebuild, PutsTheOldTableBack)
{
    ZleceniaKrotkiegoSY(dir.path(), 2);
    t = std::make_unique<Tabele>(dir.path());
    t->Bazad.open();
    int posty = 0;
    // Throws on the second of the two posts, so the failure comes halfway through the copy.
    t->Bazad.setHandler(db::Event::BeforePost, [&](db::Table&) {
        if (++posty == 2)
            GetParam().rzuc();
    });
    EXPECT_FALSE(PrzebudujTabeleBazagl(*t, zapamietaj));
    ASSERT_EQ(komunikaty.size(), 1u);
    // The whole message is fixed: the same prefix and closing sentence around each case's reason.
    EXPECT_EQ(komunikaty[0],
              std::string("Nie mo\xBFna przebudowa\xE6 tabeli bazagl: ") + GetParam().powod
                  + "\nTabela pozostaje bez zmian.");
    // Cleared so that no later post counts or throws.
    t->Bazad.setHandler(db::Event::BeforePost, {});
    ASSERT_TRUE(t->Bazad.isOpen());
    EXPECT_TRUE(WymagaPrzebudowy(*t)) << "tried again at the next start";
    EXPECT_EQ(zlecenia().size(), 2u);
    EXPECT_EQ(plikiZamknietych(), QStringList{QStringLiteral("bazagl.sqlite")}) << "nothing of the new table is left";
}

// Our own exception's text is shown as it is; an SQLite full-disk error is shown as a Polish
// sentence instead of SQLite's English text.
INSTANTIATE_TEST_SUITE_P(Upgrade, FailedRebuild,
                         ::testing::Values(Przerwanie{"ourOwnText", [] { throw std::runtime_error("dysk pe\xB3ny"); },
                                                      "dysk pe\xB3ny"},
                                           Przerwanie{"fullDisk",
                                                      [] {
                                                          throw db::DbError(SQLITE_FULL, SQLITE_FULL,
                                                                            "database or disk is full",
                                                                            "INSERT INTO bazagl DEFAULT VALUES");
                                                      },
                                                      "brak miejsca na dysku."}),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
