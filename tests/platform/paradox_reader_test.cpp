// The version-1 table reader against tables written by pxlib's writer.
#include "paradox_fixture.h"
#include "platform/paradox_reader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <unistd.h>

namespace {

using namespace std::string_literals;
using pxfix::Wartosc;

// Eight fields laid out in this order by zapisz, so each record is 4+30+2+4+8+8+4+1 = 61 bytes.
// Row values must follow the same order and types: long for the auto-increment, short, long and
// date fields, string for text, and double for currency and number.
const std::vector<pxfix::Pole> kPola = {
    {"Nr", pxfAutoInc, 4},     {"Nazwisko", pxfAlpha, 30}, {"Nr_r", pxfShort, 2}, {"Licznik", pxfLong, 4},
    {"Kwota", pxfCurrency, 8}, {"Waga", pxfNumber, 8},     {"Data", pxfDate, 4},  {"Zapis", pxfAlpha, 1},
};

// Gives each test a fresh temporary folder. The tables written into it go when the fixture is
// destroyed, because QTemporaryDir removes its folder by default.
class ParadoxReader : public ::testing::Test
{
protected:
    // Only builds a path inside the temporary folder and never checks that the file exists, which
    // is how "brak.db" below names a missing table.
    std::string plik(const char* n) const { return dir.filePath(QString::fromLatin1(n)).toStdString(); }
    QTemporaryDir dir;
};

TEST_F(ParadoxReader, ReadsEveryFieldTypeAndSkipsDeletedRecords)
{
    // "Łódź Żółć" in Windows-1250.
    const std::string polskie = "\xA3\xF3\x64\x9F \xAF\xF3\xB3\xE6";
    // Three records are written and record 1, the second one (Nr 2), is deleted through Opcje's
    // list. Record numbers are therefore zero-based, and the reader should return only Nr 1 and Nr
    // 3.
    ASSERT_TRUE(pxfix::zapisz(
        plik("bazad.db"), kPola,
        {{1L, polskie, 2L, 100000L, 1234.56, 0.5, pxfix::dzien(2003, 12, 31), std::string("T")},
         {2L, std::string("Usuni\xEAty"), 1L, 1L, 1.0, 1.0, pxfix::dzien(2003, 1, 1), std::string("N")},
         {3L, std::monostate{}, std::monostate{}, -7L, -0.01, std::monostate{}, std::monostate{}, std::monostate{}}},
        {1250, {1}}));
    // The QString overload reads from a file. Blad::Brak means no error, and opis carries the
    // reader's message that is printed if the assertion fails.
    const paradox::Wynik w = paradox::czytaj(QString::fromStdString(plik("bazad.db")));
    ASSERT_EQ(w.blad, paradox::Blad::Brak) << w.opis;
    const paradox::Tabela& t = w.tabela;
    ASSERT_EQ(t.pola.size(), kPola.size());
    EXPECT_EQ(t.pola[1].nazwa, "Nazwisko");
    EXPECT_EQ(t.pola[1].typ, paradox::Typ::Alpha);
    EXPECT_EQ(t.pola[1].rozmiar, 30);
    // The lookup ignores letter case ("NAZWISKO" finds "Nazwisko") and gives -1 when no field has
    // the name.
    EXPECT_EQ(t.pole("NAZWISKO"), 1);
    EXPECT_EQ(t.pole("Brak"), -1);
    // Two rows, not three: the deleted record is skipped rather than returned as blanks.
    ASSERT_EQ(t.wiersze.size(), 2u);
    const auto& a = t.wiersze[0];
    EXPECT_EQ(std::get<int64_t>(a[0]), 1);
    EXPECT_EQ(std::get<std::string>(a[1]), polskie);
    EXPECT_EQ(std::get<int64_t>(a[2]), 2);
    EXPECT_EQ(std::get<int64_t>(a[3]), 100000);
    EXPECT_DOUBLE_EQ(std::get<double>(a[4]), 1234.56);
    EXPECT_DOUBLE_EQ(std::get<double>(a[5]), 0.5);
    EXPECT_EQ(paradox::data(std::get<int64_t>(a[6])), "2003-12-31");
    EXPECT_EQ(std::get<std::string>(a[7]), "T");
    const auto& b = t.wiersze[1];
    EXPECT_EQ(std::get<int64_t>(b[0]), 3);
    // Blank fields come back as monostate, not as zero or an empty string. Fields 3 and 4 hold -7
    // and -0.01 to show that negative values are not taken for blanks.
    for (int i : {1, 2, 5, 6, 7})
        EXPECT_TRUE(std::holds_alternative<std::monostate>(b[static_cast<size_t>(i)])) << i;
    EXPECT_EQ(std::get<int64_t>(b[3]), -7);
    EXPECT_DOUBLE_EQ(std::get<double>(b[4]), -0.01);
}

TEST_F(ParadoxReader, TableInDosPolishCodePageComesBackInWindows1250)
{
    // "Łódź" in code page 852.
    ASSERT_TRUE(pxfix::zapisz(plik("r.db"), {{"Opis", pxfAlpha, 20}}, {{std::string("\x9D\xA2\x64\xAB")}}, {852, {}}));
    const paradox::Wynik w = paradox::czytaj(QString::fromStdString(plik("r.db")));
    ASSERT_EQ(w.blad, paradox::Blad::Brak);
    ASSERT_EQ(w.tabela.wiersze.size(), 1u);
    // The 852 bytes come back converted to Windows-1250, giving the same bytes as the first word
    // in the previous test.
    EXPECT_EQ(std::get<std::string>(w.tabela.wiersze[0][0]), "\xA3\xF3\x64\x9F");
}

TEST_F(ParadoxReader, EncryptedMissingAndBrokenTablesSaySo)
{
    // With a password set, the writer encrypts the table, and the reader must refuse it instead of
    // returning its contents.
    ASSERT_TRUE(pxfix::zapisz(plik("tajna.db"), {{"Opis", pxfAlpha, 20}}, {{std::string("abc")}}, {1250, {}, "haslo"}));
    EXPECT_EQ(paradox::czytaj(QString::fromStdString(plik("tajna.db"))).blad, paradox::Blad::Zaszyfrowana);
    EXPECT_EQ(paradox::czytaj(QString::fromStdString(plik("brak.db"))).blad, paradox::Blad::Otwarcie);
    // The string_view overload reads bytes already in memory. Arbitrary text must count as
    // damaged, while empty input only has to fail with some error.
    EXPECT_EQ(paradox::czytaj(std::string_view("not a table at all")).blad, paradox::Blad::Uszkodzona);
    EXPECT_NE(paradox::czytaj(std::string_view()).blad, paradox::Blad::Brak);

    // A good table cut short.
    ASSERT_TRUE(
        pxfix::zapisz(plik("cala.db"), kPola, {{1L, std::string("a"), 1L, 1L, 1.0, 1.0, 1L, std::string("T")}}));
    QFile f(QString::fromStdString(plik("cala.db")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    // Tries cuts at 10, 100 and 2048 bytes, and the whole file minus its last 100 bytes. A cut
    // table may be refused or read, but if it reads it must not yield more rows than the one
    // written.
    for (int dl : {10, 100, 2048, static_cast<int>(b.size()) - 100}) {
        const paradox::Wynik w = paradox::czytaj(std::string_view(b.constData(), static_cast<size_t>(dl)));
        if (w.blad == paradox::Blad::Brak) {
            EXPECT_LE(w.tabela.wiersze.size(), 1u);
        }
    }
}

// The library loops for ever on some damaged headers and chains. Each case
// runs in a child that an alarm ends, so a hang fails the case instead of
// the whole run; the child's exit code is the error the reader gave.
void czytajWDziecku(const std::string& bajty, paradox::Blad oczekiwany)
{
    // The child calls _Exit, which skips destructors and exit handlers. Its exit code is the Blad
    // value, so every Blad value must fit in an exit status (0 to 255). If the alarm ends the
    // child, it dies by signal and the expectation fails.
    EXPECT_EXIT(
        {
            alarm(60);
            const paradox::Wynik w = paradox::czytaj(std::string_view(bajty));
            std::_Exit(static_cast<int>(w.blad));
        },
        ::testing::ExitedWithCode(static_cast<int>(oczekiwany)), "");
}

struct Uszkodzenie
{
    const char* nazwa;
    // An offset of SIZE_MAX is a marker; the test replaces it with the offset read from header
    // bytes 2 and 3.
    std::vector<std::pair<size_t, std::string>> zmiany; // offset, new bytes
    paradox::Blad blad;
};

class ParadoxDamagedHeader : public ParadoxReader, public ::testing::WithParamInterface<Uszkodzenie>
{
};

TEST_P(ParadoxDamagedHeader, IsRefusedWithoutHanging)
{
    ASSERT_TRUE(pxfix::zapisz(plik("t.db"), kPola,
                              {{1L, std::string("a"), 1L, 1L, 1.0, 1.0, 1L, std::string("T")},
                               {2L, std::string("b"), 1L, 1L, 2.0, 1.0, 1L, std::string("T")}}));
    QFile f(QString::fromStdString(plik("t.db")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // toStdString keeps the file's zero bytes, because QByteArray carries its own length.
    std::string b = f.readAll().toStdString();
    // The table as written reads; the header's first data block is number 1.
    ASSERT_EQ(paradox::czytaj(std::string_view(b)).tabela.wiersze.size(), 2u);
    // Checks the layout the patches assume before any bytes are changed. Without this, a patch
    // aimed at the wrong bytes could pass for the wrong reason.
    ASSERT_EQ(b.substr(0x0E, 2), std::string("\x01\x00", 2));
    // Reads a little-endian 16-bit value from bytes 2 and 3. For example, bytes 00 08 give 0x0800.
    const size_t pierwszyBlok
        = static_cast<size_t>(static_cast<unsigned char>(b[2]) | (static_cast<unsigned char>(b[3]) << 8));
    // The pair is taken by copy so gdzie can be reassigned without touching the test parameter.
    for (auto [gdzie, co] : GetParam().zmiany) {
        if (gdzie == SIZE_MAX) // the first data block's link to the next
            gdzie = pierwszyBlok;
        // Stops a patch from running past the end, since replace would then make the file longer
        // instead of damaging it.
        ASSERT_LE(gdzie + co.size(), b.size());
        b.replace(gdzie, co.size(), co);
    }
    czytajWDziecku(b, GetParam().blad);
}

// The first two cases must be reported as encrypted and the others as damaged; each name becomes
// the test's name.
const Uszkodzenie kUszkodzenia[] = {
    {"KeyInOldHeaderField", {{0x25, std::string("\x44\x33\x22\x11", 4)}}, paradox::Blad::Zaszyfrowana},
    {"KeyInNewHeaderField", {{0x5C, std::string("\x01\x00\x00\x00", 4)}}, paradox::Blad::Zaszyfrowana},
    {"BlockLinkedToItself", {{SIZE_MAX, std::string("\x01\x00", 2)}}, paradox::Blad::Uszkodzona},
    {"BlockLinkedPastTheFile", {{SIZE_MAX, std::string("\x00\x40", 2)}}, paradox::Blad::Uszkodzona},
    {"FirstBlockPastTheFile", {{0x0E, std::string("\xFF\x7F", 2)}}, paradox::Blad::Uszkodzona},
    {"MoreBlocksThanTheFileHolds", {{0x0C, std::string("\x00\x10", 2)}}, paradox::Blad::Uszkodzona},
    {"IndexFileType", {{0x04, std::string("\x01", 1)}}, paradox::Blad::Uszkodzona},
    {"UnknownVersion", {{0x39, std::string("\x0D", 1)}}, paradox::Blad::Uszkodzona},
    {"HeaderSizeTooSmall", {{0x02, std::string("\x10\x00", 2)}}, paradox::Blad::Uszkodzona},
};

// Each case's nazwa is used as its test name, so names must be unique and valid identifiers.
INSTANTIATE_TEST_SUITE_P(Headers, ParadoxDamagedHeader, ::testing::ValuesIn(kUszkodzenia),
                         [](const auto& i) { return std::string(i.param.nazwa); });

// A stored input file read in a child under the same alarm, where the reader must answer that the
// table is encrypted rather than keep seeking.
TEST(ParadoxDamagedFile, EncryptedTableWithDamagedBlocksIsRefusedWithoutHanging)
{
    // An input the fuzzer found on which the library's open kept seeking.
    QFile f(QStringLiteral(WIRGO_SOURCE_DIR "/tests/fuzz/crashes/paradox_table/"
                                            "timeout-11ebf461da09541c3830895b01bba07f7bf313e8"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    czytajWDziecku(f.readAll().toStdString(), paradox::Blad::Zaszyfrowana);
}

// Stored bytes no writer leaves: the table is refused, naming the record and
// the field, instead of a value read as blank. The record starts at 0x806
// (one block after the 0x800-byte header); "Jest" is its first byte, "Opis"
// the next ten, "Kiedy" and "Godzina" four bytes each after them.
struct ZlaWartosc
{
    const char* nazwa;
    size_t gdzie; // from the record's start
    std::string co;
    const char* pole;
};

class ParadoxBadValue : public ParadoxReader, public ::testing::WithParamInterface<ZlaWartosc>
{
};

// Records here are 1+10+4+4 = 19 bytes, with fields at offsets 0, 1, 11 and 15, matching the gdzie
// values in kZleWartosci.
const std::vector<pxfix::Pole> kWartosci
    = {{"Jest", pxfLogical, 1}, {"Opis", pxfAlpha, 10}, {"Kiedy", pxfDate, 4}, {"Godzina", pxfTime, 4}};

TEST_P(ParadoxBadValue, RefusesTheTable)
{
    ASSERT_TRUE(pxfix::zapisz(plik("t.db"), kWartosci,
                              {{1L, std::string("abc"), pxfix::dzien(2003, 1, 2), 1000L},
                               {0L, std::monostate{}, std::monostate{}, std::monostate{}}}));
    QFile f(QString::fromStdString(plik("t.db")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    std::string b = f.readAll().toStdString();
    // As written, both records read, the blank one as blanks and false.
    const paradox::Wynik dobry = paradox::czytaj(std::string_view(b));
    ASSERT_EQ(dobry.blad, paradox::Blad::Brak) << dobry.opis;
    ASSERT_EQ(dobry.tabela.wiersze.size(), 2u);
    EXPECT_EQ(std::get<int64_t>(dobry.tabela.wiersze[0][0]), 1);
    EXPECT_EQ(std::get<int64_t>(dobry.tabela.wiersze[1][0]), 0);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(dobry.tabela.wiersze[1][2]));
    // Confirms the record starts at 0x806: "abc" and its terminating zero occupy 0x807 to 0x80A.
    ASSERT_EQ(b.substr(0x806 + 1, 4), "abc\0"s);
    b.replace(0x806 + GetParam().gdzie, GetParam().co.size(), GetParam().co);
    const paradox::Wynik w = paradox::czytaj(std::string_view(b));
    EXPECT_EQ(w.blad, paradox::Blad::Uszkodzona);
    // A refused table returns no rows at all, not even the good record before the damage. The
    // message counts records from 1.
    EXPECT_TRUE(w.tabela.wiersze.empty());
    EXPECT_NE(w.opis.find(std::string("rekord nr 1, pole \"") + GetParam().pole + "\""), std::string::npos) << w.opis;
}

// "TextGoesOnAfterItsEnd" puts a byte after the zero that ends "abc" inside the 10-byte field, and
// "TextWithAControlByte" replaces the "b".
const ZlaWartosc kZleWartosci[] = {
    {"LogicalNeitherTrueNorFalse", 0, "\x42", "Jest"},
    {"TextGoesOnAfterItsEnd", 1 + 5, "z", "Opis"},
    {"TextWithAControlByte", 1 + 1, "\x07", "Opis"},
    {"DayZero", 11, std::string("\x80\x00\x00\x00", 4), "Kiedy"},
    {"DateAfterTheYear9999", 11, std::string("\x80\x37\xBA\x3C", 4), "Kiedy"},
    {"TimeOfAWholeDay", 15, std::string("\x85\x26\x5C\x00", 4), "Godzina"},
    {"NegativeTime", 15, std::string("\x7F\xFF\xFF\xFF", 4), "Godzina"},
};

INSTANTIATE_TEST_SUITE_P(Values, ParadoxBadValue, ::testing::ValuesIn(kZleWartosci),
                         [](const auto& i) { return std::string(i.param.nazwa); });

// Read record after record, the table gives what comes before a damaged
// record, then refuses at it for good.
TEST_F(ParadoxReader, ReadsRecordAfterRecordUpToADamagedOne)
{
    ASSERT_TRUE(pxfix::zapisz(plik("t.db"), kWartosci,
                              {{1L, std::string("abc"), pxfix::dzien(2003, 1, 2), 1000L},
                               {0L, std::monostate{}, std::monostate{}, std::monostate{}},
                               {1L, std::string("xyz"), pxfix::dzien(2003, 1, 4), 3000L}}));
    QFile f(QString::fromStdString(plik("t.db")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    std::string b = f.readAll().toStdString();
    // The third record starts after two 19-byte records: 0x806 + 38 = 0x82C. Its date field at +11
    // gets the same bytes as the DayZero case.
    const size_t trzeci = 0x806 + 2 * (1 + 10 + 4 + 4);
    ASSERT_EQ(b.substr(trzeci + 1, 4), "xyz\0"s);
    b.replace(trzeci + 11, 4, std::string("\x80\x00\x00\x00", 4));

    // Constructing a Czytnik checks the header only, so blad is still Brak and rekordow still
    // counts 3, even though record 3 is damaged.
    paradox::Czytnik c{std::string_view(b)};
    ASSERT_EQ(c.blad(), paradox::Blad::Brak) << c.opis();
    EXPECT_EQ(c.rekordow(), 3);
    EXPECT_EQ(c.pole("OPIS"), 1);
    std::vector<paradox::Wartosc> w;
    ASSERT_TRUE(c.nastepny(w));
    EXPECT_EQ(std::get<std::string>(w[1]), "abc");
    ASSERT_TRUE(c.nastepny(w));
    ASSERT_EQ(w.size(), kWartosci.size());
    EXPECT_EQ(std::get<int64_t>(w[0]), 0);
    // w is reused between calls, so each blank must overwrite the value the previous record left
    // there.
    for (size_t i = 1; i < w.size(); ++i)
        EXPECT_TRUE(std::holds_alternative<std::monostate>(w[i])) << "a blank of record 2 keeps record 1's value " << i;
    // Reaching the damaged record returns false and sets Uszkodzona. The next call also returns
    // false, so the refusal sticks.
    EXPECT_FALSE(c.nastepny(w));
    EXPECT_EQ(c.blad(), paradox::Blad::Uszkodzona);
    EXPECT_NE(c.opis().find("rekord nr 3, pole \"Kiedy\""), std::string::npos) << c.opis();
    EXPECT_FALSE(c.nastepny(w));
}

// data turns a day count into "YYYY-MM-DD". Day 1 is 1 January of year 1, and zero or negative
// counts give an empty string, as a blank date does.
TEST(ParadoxDate, DaysToText)
{
    EXPECT_EQ(paradox::data(pxfix::dzien(2004, 2, 29)), "2004-02-29");
    EXPECT_EQ(paradox::data(1), "0001-01-01");
    EXPECT_EQ(paradox::data(0), "");
    EXPECT_EQ(paradox::data(-5), "");
}

} // namespace
