// The template file WGS.cfg: sections written byte for byte as worked out by
// hand from the file's layout, read back, found, replaced and removed.
#include "convert/template_file.h"

#include "convert/wgs_fixture.h"

#include "platform/atomic_file.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using wgsfix::kSekcjaTest;

// Gives a template reset by NowySzablon with only its name set; every expected section here is
// built from one of these.
Szablon nowy(const char* nazwa)
{
    Szablon s;
    NowySzablon(s);
    s.SNazwa = nazwa;
    return s;
}

// Replaces only the first occurrence, and fails the test when the old text is not there, so a
// change in the layout shows up as a failure instead of a silently unchanged expectation.
std::string zamien(std::string tekst, const std::string& stary, const std::string& nowy)
{
    const size_t p = tekst.find(stary);
    EXPECT_NE(p, std::string::npos) << stary;
    if (p != std::string::npos)
        tekst.replace(p, stary.size(), nowy);
    return tekst;
}

// A fresh template's section, turned into lines and joined back into bytes, must equal the fixture
// kSekcjaTest exactly.
TEST(PlikSzablonow, FreshTemplateSectionIsByteExact)
{
    EXPECT_EQ(BajtyZLinii(LinieSekcji(nowy("Test"))), kSekcjaTest);
}

TEST(PlikSzablonow, GridRowsPolishLettersAndSettingsLandInTheirPlaces)
{
    // The name and NA_WN carry Windows-1250 bytes, which must be written as they are, with no
    // conversion.
    Szablon s = nowy("Przelewy \xB3\xF3");
    s.ustaw("NA_WN",
            "Zak\xB3\xB9"
            "d \xAF\xF3\xB3w");
    s.zaznacz("CzySeparator", true);
    s.ustaw("Separator", ";");
    s.ustaw("Cudzyslow", "\"");
    s.ustaw("Sciezka", "/wy");
    s.zaznacz("Zapisz1_1", true);
    s.ustawIndeks("TypPliku", 1);
    s.ustawIndeks("WybSzab", 3);
    // Grid rows are written with 1-based row numbers in keys of the form
    // "PomijajLinie#column/row". The all-empty third row is still written as four lines.
    s.PomijajLinie = {{"1", "5", "", "SUMA"}, {"", "", "2", "x=y"}, {"", "", "", ""}};
    s.ZamianaZnakow = {{"", "", "3", ".", ","}};

    // Each expected change is spliced into the fresh section, so every byte outside the splices
    // proves that no other setting moved or changed.
    std::string oczekiwane = kSekcjaTest;
    oczekiwane = zamien(oczekiwane, "[Test]\r\n", "[Przelewy \xB3\xF3]\r\n");
    oczekiwane = zamien(oczekiwane, "NA_WN=\r\n",
                        "NA_WN=Zak\xB3\xB9"
                        "d \xAF\xF3\xB3w\r\n");
    // The written order is fixed, not the order the values were set: Separator is set before
    // Cudzyslow, yet Cudzyslow comes first in the file.
    oczekiwane = zamien(oczekiwane, "CzySeparator=False\r\nCudzyslow=\r\nSeparator=\r\n",
                        "CzySeparator=True\r\nCudzyslow=\"\r\nSeparator=;\r\n");
    oczekiwane = zamien(oczekiwane,
                        "PomijajLinie#0/1=\r\n"
                        "PomijajLinie#1/1=\r\n"
                        "PomijajLinie#2/1=\r\n"
                        "PomijajLinie#3/1=\r\n",
                        "PomijajLinie#0/1=1\r\n"
                        "PomijajLinie#1/1=5\r\n"
                        "PomijajLinie#2/1=\r\n"
                        "PomijajLinie#3/1=SUMA\r\n"
                        "PomijajLinie#0/2=\r\n"
                        "PomijajLinie#1/2=\r\n"
                        "PomijajLinie#2/2=2\r\n"
                        "PomijajLinie#3/2=x=y\r\n"
                        "PomijajLinie#0/3=\r\n"
                        "PomijajLinie#1/3=\r\n"
                        "PomijajLinie#2/3=\r\n"
                        "PomijajLinie#3/3=\r\n");
    oczekiwane = zamien(oczekiwane, "ZamianaZnakow#2/1=\r\nZamianaZnakow#3/1=\r\nZamianaZnakow#4/1=\r\n",
                        "ZamianaZnakow#2/1=3\r\nZamianaZnakow#3/1=.\r\nZamianaZnakow#4/1=,\r\n");
    oczekiwane = zamien(oczekiwane, "Sciezka=\r\nZapisz1_1=False\r\nTypPliku=0\r\nWybSzab=-1\r\n",
                        "Sciezka=/wy\r\nZapisz1_1=True\r\nTypPliku=1\r\nWybSzab=3\r\n");
    const std::string bajty = BajtyZLinii(LinieSekcji(s));
    EXPECT_EQ(bajty, oczekiwane);

    // What was written reads back to the same template (the list's own
    // selection is kept as it was written).
    Szablon wczytany;
    // znaleziony says the section exists, and ok says every line was applied. Comparing the whole
    // template also checks that both grids come back with the same number of rows.
    const auto w = WczytajSzablon(LinieZBajtow(bajty), "Przelewy \xB3\xF3", wczytany);
    EXPECT_TRUE(w.znaleziony);
    EXPECT_TRUE(w.ok);
    EXPECT_EQ(wczytany, s);
}

TEST(PlikSzablonow, SavingReplacesEverySectionOfTheNameAndMovesItToTheEnd)
{
    // There are two [A] sections around one [B]. Saving A drops both old copies and appends the
    // new section after B.
    ListaLinii plik = LinieZBajtow("[A]\r\nNA_WN=stary\r\n[B]\r\nNA_WN=b\r\n[A]\r\nNA_WN=duplikat\r\n");
    Szablon a = nowy("A");
    a.ustaw("NA_WN", "nowy");
    ZapiszSekcje(a, plik);
    EXPECT_EQ(NazwySekcji(plik), (std::vector<std::string>{"B", "A"}));
    Szablon wczytany;
    ASSERT_TRUE(WczytajSzablon(plik, "A", wczytany).znaleziony);
    EXPECT_EQ(wczytany.tekst("NA_WN"), "nowy");
    ASSERT_TRUE(WczytajSzablon(plik, "B", wczytany).znaleziony);
    EXPECT_EQ(wczytany.tekst("NA_WN"), "b");
    // B's two lines plus the new section's lines make up the whole list, so no line of either old
    // [A] is left.
    EXPECT_EQ(plik.size(), 2u + LinieSekcji(a).size());
}

TEST(PlikSzablonow, RemovingTakesTheSectionUpToTheNextBracketOnly)
{
    // A section runs from its bracket line up to the next bracket line, blank lines included, and
    // the last section runs to the end of the list. Names match whole and by case, so "A" never
    // takes [AB], and an empty name matches nothing.
    ListaLinii plik = LinieZBajtow("[A]\nNA_WN=a\n\n[AB]\nNA_WN=ab\n[C]\n");
    EXPECT_FALSE(UsunSekcjeSzablonu("a", plik)); // case counts
    EXPECT_FALSE(UsunSekcjeSzablonu("", plik));
    EXPECT_TRUE(UsunSekcjeSzablonu("A", plik));
    EXPECT_EQ(plik, (ListaLinii{"[AB]", "NA_WN=ab", "[C]"}));
    EXPECT_TRUE(UsunSekcjeSzablonu("C", plik));
    EXPECT_EQ(plik, (ListaLinii{"[AB]", "NA_WN=ab"}));
}

// Saved by an editor as UTF-8 with a mark: the first section is found and
// its letters are Windows-1250 again.
TEST(PlikSzablonow, AFileWithAMarkIsUtf8)
{
    // After the mark, the UTF-8 letters are turned into Windows-1250, so section names and values
    // compare the same as in a file with no mark.
    EXPECT_EQ(LinieZBajtow("\xEF\xBB\xBF[\xC5\x9Al\xC4\x85sk]\r\nNA_WN=Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87\r\n"),
              (ListaLinii{"[\x8Cl\xB9sk]", "NA_WN=Za\xBF\xF3\xB3\xE6"}));
    EXPECT_EQ(NazwySekcji(LinieZBajtow("\xEF\xBB\xBF[A]\r\n")), std::vector<std::string>{"A"});
}

TEST(PlikSzablonow, LinesEndWithLfOrCrLfAndTheLastNeedsNoEnd)
{
    EXPECT_EQ(LinieZBajtow(""), ListaLinii{});
    EXPECT_EQ(LinieZBajtow("a\r\nb\nc"), (ListaLinii{"a", "b", "c"}));
    EXPECT_EQ(LinieZBajtow("a\r\n\r\n"), (ListaLinii{"a", ""}));
    // Every line that starts with "[" opens a section: "[" alone and "[]" both give an empty name.
    // "x=[" is a setting, not a section.
    EXPECT_EQ(NazwySekcji(LinieZBajtow("[x]\n[\nx=[\n[]\n")), (std::vector<std::string>{"x", "", ""}));
}

// One section body loaded over a template that already holds values, with the value that key must
// show afterwards.
struct LoadCase
{
    const char* name;
    const char* section; // lines after "[T]"
    bool ok;
    // What the loaded template shows.
    const char* key;
    const char* value;
};

class WczytywanieSzablonu : public ::testing::TestWithParam<LoadCase>
{
};

TEST_P(WczytywanieSzablonu, AppliesLinesInOrder)
{
    const auto& c = GetParam();
    Szablon s;
    // The template starts with a list selection and an edit text, so each case shows what loading
    // clears (edits) and what it keeps (lists).
    s.ustawIndeks("TypPliku", 1); // lists keep their selection over a clear
    s.ustaw("NA_WN", "z poprzedniego");
    // The following section [Nastepny] has its own NA_WN; since no case ends with "obcy", loading
    // stops at the next bracket.
    const auto w
        = WczytajSzablon(LinieZBajtow(std::string("[T]\r\n") + c.section + "[Nastepny]\r\nNA_WN=obcy\r\n"), "T", s);
    EXPECT_TRUE(w.znaleziony);
    EXPECT_EQ(w.ok, c.ok) << w.blad;
    // blad holds a message exactly when loading failed.
    EXPECT_EQ(w.blad.empty(), c.ok);
    EXPECT_EQ(s.SNazwa, "T");
    EXPECT_EQ(s.tekst(c.key), c.value);
}

// A flag takes True or False in any case, or a number where 0 is False and any other number is
// True. A bad flag or index stops loading at its line, so earlier lines stay applied and later
// ones do not, and an index that fails keeps the earlier selection of 1.
const LoadCase kLoadCases[] = {
    {"EmptySectionClearsEdits", "", true, "NA_WN", ""},
    {"EmptySectionKeepsLists", "", true, "TypPliku", "1"},
    {"ValueAfterFirstEquals", "NA_WN=a=b=\r\n", true, "NA_WN", "a=b="},
    {"ValueKeepsBlanks", "NA_WN= a \r\n", true, "NA_WN", " a "},
    {"UnknownKeySkipped", "Nowosc=1\r\nNA_WN=x\r\n", true, "NA_WN", "x"},
    {"LineWithoutEqualsSkipped", "smieci\r\nNA_WN=x\r\n", true, "NA_WN", "x"},
    {"BoolTrue", "Zapisz1_1=True\r\n", true, "Zapisz1_1", "True"},
    {"BoolAnyCase", "Zapisz1_1=tRUE\r\n", true, "Zapisz1_1", "True"},
    {"BoolNumberZero", "Zapisz1_1=0\r\n", true, "Zapisz1_1", "False"},
    {"BoolNumberOther", "Zapisz1_1=-1\r\n", true, "Zapisz1_1", "True"},
    {"BoolBadStopsLoading", "NA_WN=przed\r\nZapisz1_1=Tak\r\nUL_WN=po\r\n", false, "NA_WN", "przed"},
    {"BoolBadLeavesLaterUnapplied", "Zapisz1_1=Tak\r\nUL_WN=po\r\n", false, "UL_WN", ""},
    {"IndexRead", "TypPliku=0\r\n", true, "TypPliku", "0"},
    {"IndexBadStops", "TypPliku=QVTX\r\n", false, "TypPliku", "1"},
    {"IndexEmptyStops", "TypPliku=\r\n", false, "TypPliku", "1"},
    {"LastOfTwoLinesWins", "NA_WN=a\r\nNA_WN=b\r\n", true, "NA_WN", "b"},
};
INSTANTIATE_TEST_SUITE_P(PlikSzablonow, WczytywanieSzablonu, ::testing::ValuesIn(kLoadCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(PlikSzablonow, GridLinesResizeTheGridToTheirRow)
{
    Szablon s;
    const auto w = WczytajSzablon(LinieZBajtow("[T]\n"
                                               "PomijajLinie#3/3=c\n"
                                               "ZamianaZnakow#4/2=r\n"
                                               "ZamianaZnakow#0/1=o\n" // row 1 shrinks the grid again
                                               "PomijajLinie#0/0=naglowek\n" // the header is never stored
                                               "PomijajLinie#4/1=poza\n" // beyond the columns
                                               "PomijajLinie#0/99999999=ogromny\n" // no grid of that size
                                               "Inna#x/y=z\n"),
                                  "T", s);
    EXPECT_TRUE(w.ok) << w.blad;
    // The grid keeps the three rows made by "#3/3", because the lines dropped later do not resize
    // it. Column 3 of row 3 is the fourth cell of index 2.
    ASSERT_EQ(s.PomijajLinie.size(), 3u);
    EXPECT_EQ(s.PomijajLinie[2], (std::vector<std::string>{"", "", "", "c"}));
    EXPECT_EQ(s.PomijajLinie[0], (std::vector<std::string>{"", "", "", ""}));
    ASSERT_EQ(s.ZamianaZnakow.size(), 1u);
    // "#4/2" first made two rows, and then "#0/1" cut the grid back to one. The cell written into
    // row 2 is lost, and only "o" in column 0 remains.
    EXPECT_EQ(s.ZamianaZnakow[0], (std::vector<std::string>{"o", "", "", "", ""}));

    Szablon zly;
    // A column that is not a number fails the load the same way a bad flag does: NA_WN before it
    // is applied, UL_WN after it is not.
    const auto z = WczytajSzablon(LinieZBajtow("[T]\nNA_WN=a\nPomijajLinie#a/1=x\nUL_WN=b\n"), "T", zly);
    EXPECT_FALSE(z.ok);
    EXPECT_EQ(zly.tekst("NA_WN"), "a");
    EXPECT_EQ(zly.tekst("UL_WN"), "");
}

TEST(PlikSzablonow, FirstOfTwoSectionsOfOneNameLoadsAndAMissingOneLoadsNothing)
{
    // With two sections of one name, the first is loaded. A name that differs only in case finds
    // nothing, yet it still clears the template's edits and its name.
    const ListaLinii plik = LinieZBajtow("[T]\nNA_WN=pierwszy\n[T]\nNA_WN=drugi\n");
    Szablon s;
    ASSERT_TRUE(WczytajSzablon(plik, "T", s).znaleziony);
    EXPECT_EQ(s.tekst("NA_WN"), "pierwszy");
    s.ustaw("NA_WN", "x");
    EXPECT_FALSE(WczytajSzablon(plik, "t", s).znaleziony);
    EXPECT_EQ(s.tekst("NA_WN"), "");
    EXPECT_EQ(s.SNazwa, "");
}

TEST(PlikSzablonow, NumbersInEditsCountAsZeroUnlessTheyAreNumbers)
{
    // Blanks around the number and a minus sign are accepted. Trailing letters, an empty string or
    // a value beyond the int range all give 0.
    EXPECT_EQ(LiczbaZTekstu(" 12 "), 12);
    EXPECT_EQ(LiczbaZTekstu("12a"), 0);
    EXPECT_EQ(LiczbaZTekstu(""), 0);
    EXPECT_EQ(LiczbaZTekstu("-3"), -3);
    EXPECT_EQ(LiczbaZTekstu("99999999999"), 0);
}

class PlikNaDysku : public ::testing::Test
{
protected:
    // -1 is the value these tests use to restore normal writes; resetting it here keeps one
    // failing test from breaking the writes of the next.
    void TearDown() override { atomicfile::failAfterForTests(-1); }
    QTemporaryDir dir;
    QString sciezka() const { return dir.filePath(QStringLiteral("WGS.cfg")); }
};

TEST_F(PlikNaDysku, WrittenFileIsCp1250WithCrLfAndReadsBack)
{
    ListaLinii plik;
    Szablon s = nowy("Test");
    s.ustaw("NA_WN", "\xA3\xF3\x64\x9F");
    ZapiszSekcje(s, plik);
    std::string blad;
    ASSERT_TRUE(ZapiszPlikSzablonow(sciezka(), plik, &blad)) << blad;
    // Reading the file back gives the same line list that was saved.
    EXPECT_EQ(WczytajPlikSzablonow(sciezka()), plik);

    // iconv reads it as Windows-1250 and finds the letters where they were typed.
    QProcess iconv;
    iconv.start(
        QStringLiteral("iconv"),
        {QStringLiteral("-f"), QStringLiteral("CP1250"), QStringLiteral("-t"), QStringLiteral("UTF-8"), sciezka()});
    ASSERT_TRUE(iconv.waitForFinished());
    EXPECT_EQ(iconv.exitCode(), 0);
    const QByteArray utf8 = iconv.readAllStandardOutput();
    EXPECT_TRUE(utf8.contains("\r\nNA_WN=\xC5\x81\xC3\xB3\x64\xC5\xBA\r\n"));
    // The file ends with CR LF after WybSzab=-1, the last key of a fresh section.
    EXPECT_TRUE(utf8.endsWith("WybSzab=-1\r\n"));
}

// Python's configparser, an independent reader of such files, finds every
// value where the window put it.
TEST_F(PlikNaDysku, ConfigparserReadsTheSameValues)
{
    ListaLinii plik;
    Szablon a = nowy("Pierwszy");
    a.ustaw("NA_WN", "Sp\xF3\xB3ka z o.o.");
    a.ustaw("NP_KO", "12");
    a.PomijajLinie = {{"1", "5", "", "SUMA"}, {"", "", "2", "x"}};
    ZapiszSekcje(a, plik);
    Szablon b = nowy("Drugi");
    b.zaznacz("Zapisz1_1", true);
    b.ustawIndeks("TypPliku", 1);
    ZapiszSekcje(b, plik);
    ASSERT_TRUE(ZapiszPlikSzablonow(sciezka(), plik));

    QProcess py;
    py.start(QStringLiteral("python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import configparser,sys\n"
                             "c=configparser.ConfigParser(interpolation=None,strict=False,delimiters=('=',))\n"
                             "c.optionxform=str\n"
                             "c.read(sys.argv[1],encoding='cp1250')\n"
                             "for s in c.sections():\n"
                             "  print(s,len(c[s]),c[s]['NA_WN'],c[s]['NP_KO'],c[s]['PomijajLinie#3/1'],"
                             "c[s]['PomijajLinie#2/2'] if 'PomijajLinie#2/2' in c[s] else '-',"
                             "c[s]['Zapisz1_1'],c[s]['TypPliku'],c[s]['SO_WN'],sep='|')\n"),
              sciezka()});
    ASSERT_TRUE(py.waitForFinished());
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    // 80 settings and 4 + 5 cells a data row; "Pierwszy" has two rows of skip rules.
    EXPECT_EQ(py.readAllStandardOutput().toStdString(),
              "Pierwszy|93|Sp\xC3\xB3\xC5\x82ka z o.o.|12|SUMA|2|False|0|593\n"
              "Drugi|89||||-|True|1|593\n");
}

TEST_F(PlikNaDysku, FailedWriteKeepsTheOldFileAndSaysSo)
{
    // When the injected failure stops the write partway, the call returns false, the message names
    // the file, and the file on disk still holds only the old section.
    ListaLinii plik = LinieSekcji(nowy("Stary"));
    ASSERT_TRUE(ZapiszPlikSzablonow(sciezka(), plik));
    ZapiszSekcje(nowy("Nowy"), plik);
    atomicfile::failAfterForTests(10);
    std::string blad;
    EXPECT_FALSE(ZapiszPlikSzablonow(sciezka(), plik, &blad));
    EXPECT_NE(blad.find("WGS.cfg"), std::string::npos);
    atomicfile::failAfterForTests(-1);
    EXPECT_EQ(NazwySekcji(WczytajPlikSzablonow(sciezka())), std::vector<std::string>{"Stary"});
}

TEST_F(PlikNaDysku, MissingFileGivesAnEmptyList)
{
    // A file that does not exist reads as an empty list.
    EXPECT_TRUE(WczytajPlikSzablonow(sciezka()).empty());
}

TEST(PlikSzablonow, BuiltInEntriesByName)
{
    // A lookup by name must include the asterisk; "Plik ASCII" without it gives 0. Number 8 gives
    // an empty name.
    EXPECT_EQ(IndeksWbudowanego("Plik ASCII*"), 4);
    EXPECT_EQ(IndeksWbudowanego("Plik ASCII"), 0);
    EXPECT_STREQ(NazwaWbudowanego(7), "Plik XML*");
    EXPECT_STREQ(OpisWbudowanego(1), "Wewn\xEAtrzny szablon konwersji (plik UNI)");
    EXPECT_STREQ(NazwaWbudowanego(8), "");
}

} // namespace
