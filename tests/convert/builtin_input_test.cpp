/*
 * Tests the built-in input readers: DBF payment tables become lines of seventeen bar-joined
 * values, the input code page is picked for the code-page dialog, and XML payment documents become
 * lines of six values in Windows-1250. DBF fixtures are built as DbfLayout values by przelewy and
 * wiersz, then written with dbfBytes. XML cases come from xmlCases and run through one
 * parameterized test, which also checks the streaming reader against a whole-document walk with
 * the lookups. Failures are checked by the start of the box text in blad, by empty lines and, for
 * DBF, by the table being closed. A large streamed document checks order, progress and stopping,
 * and a peer test compares values with python3's ElementTree.
 */
#include "convert/builtin_formats.h"
#include "convert/builtin_input.h"
#include "convert/dbf.h"
#include "core/brumo_tools.h"
#include "dbf_fixture.h"
#include "platform/codepage.h"

#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The 17 fields of the format, each 10 characters wide, in their order.
DbfLayout przelewy(const std::vector<std::pair<char, std::vector<std::string>>>& rows)
{
    // Every field is a character field, so each record is one flag byte followed by 17 blocks of
    // 10 characters.
    DbfLayout s;
    // The record loop below always writes 17 values, so kPolaDBF must name that many fields for
    // records to line up with this layout.
    for (const char* n : kPolaDBF)
        s.fields.push_back({n, 'C', 10});
    for (const auto& [flag, values] : rows) {
        // The leading byte is the record's deletion flag: ' ' keeps the row live and '*' marks it
        // deleted, which the reader skips.
        std::string r(1, flag);
        for (size_t i = 0; i < 17; ++i) {
            // Values missing from a short list become blanks rather than shifting the later
            // fields.
            std::string v = i < values.size() ? values[i] : "";
            // resize pads with spaces or cuts at 10 characters; for example "  E  " becomes "  E
            // " plus five spaces, and the reader later trims it to "E".
            v.resize(10, ' ');
            r += v;
        }
        s.records.push_back(r);
    }
    return s;
}

// One record's 17 values: kod goes first and tytul is the 13th value, just before KWOTA's "12.50";
// the empty strings are fields left blank.
std::vector<std::string> wiersz(const std::string& kod, const std::string& tytul = "T")
{
    return {kod, "1", "10501445", "PL61", "1000000000", "0001", "",         "",   "",
            "",  "",  "",         tytul,  "12.50",      "PLN",  "Kowalski", "123"};
}

TEST(WczytajDBF, LiveRowsBecomeLinesOfSeventeenValuesAndTheFileStaysAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PRZELEWY.DBF"));
    // Five records, two of them deleted, so exactly three lines are expected: A, C and E.
    const std::string bytes = dbfBytes(przelewy({{' ', wiersz("A")},
                                                 {'*', wiersz("B")},
                                                 {' ', wiersz("C", "x|12.50|")},
                                                 {'*', wiersz("D")},
                                                 {' ', wiersz("  E  ")}}));
    writeBytes(path.toStdString(), bytes);
    // The vector starts with a stale line to show the reader replaces the contents instead of
    // appending.
    std::vector<std::string> linie{"stara linia"};
    const WynikWczytaniaPliku w = WczytajPlikDBF(path, linie);
    ASSERT_TRUE(w.ok) << w.blad;
    // Trimming happens before bars become blanks: "x|12.50|" comes out as "x 12.50 ", keeping the
    // blank that replaced its final bar, while the padding around "  E  " is removed.
    EXPECT_EQ(linie,
              (std::vector<std::string>{
                  "A|1|10501445|PL61|1000000000|0001|||||||T|12.50|PLN|Kowalski|123",
                  "C|1|10501445|PL61|1000000000|0001|||||||x 12.50 |12.50|PLN|Kowalski|123",
                  "E|1|10501445|PL61|1000000000|0001|||||||T|12.50|PLN|Kowalski|123",
              }));
    // Reading must leave the file's bytes exactly as written.
    EXPECT_EQ(readBytes(path.toStdString()), bytes);
}

TEST(WczytajDBF, ErrorsGiveTheBoxAndNoLine)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("dobry.dbf"));
    writeBytes(good.toStdString(), dbfBytes(przelewy({{' ', wiersz("A")}})));
    DbfLayout bezPola = przelewy({{' ', wiersz("A")}});
    // Index 13 is the KWOTA field; renaming it leaves the reader without a field it looks up by
    // name.
    bezPola.fields[13].name = "KWOTA_ZL";
    const QString noField = dir.filePath(QStringLiteral("bez_pola.dbf"));
    writeBytes(noField.toStdString(), dbfBytes(bezPola));
    DbfLayout krotki = przelewy({{' ', wiersz("A")}, {' ', wiersz("B")}});
    // The header claims three records while only two are written, so the file is shorter than its
    // header says and cannot be opened.
    krotki.countOverride = 3;
    const QString shortFile = dir.filePath(QStringLiteral("krotki.dbf"));
    writeBytes(shortFile.toStdString(), dbfBytes(krotki));

    const struct
    {
        QString file;
        std::string message;
    } cases[] = {
        {dir.filePath(QStringLiteral("brak.dbf")), "Cannot open DBF file"},
        {noField, "Field \"KWOTA\" not found"},
        {shortFile, "Cannot open DBF file"},
    };
    // One table object serves all cases. Each case is preceded by a good read, which shows that a
    // failure clears the lines from that read and leaves the table closed rather than open on the
    // earlier file.
    TqzDBF qzDBF1;
    for (const auto& c : cases) {
        std::vector<std::string> linie;
        ASSERT_TRUE(WczytajPlikDBF(qzDBF1, good, linie).ok);
        ASSERT_EQ(linie.size(), 1u);
        const WynikWczytaniaPliku w = WczytajPlikDBF(qzDBF1, c.file, linie);
        EXPECT_FALSE(w.ok);
        // The literal is split because a hex escape swallows every following hex digit, and 'd' is
        // one. The box is a Polish sentence, a blank line, the "Oryginalny komunikat:" header and
        // then the underlying message.
        EXPECT_EQ(w.blad,
                  "B\xB3\xB9"
                  "d podczas otwierania pliku DBF\n\nOryginalny komunikat:\n"
                      + c.message);
        EXPECT_TRUE(linie.empty()) << c.file.toStdString();
        EXPECT_FALSE(qzDBF1.FileIsOpen());
    }
}

// The page the code-page dialog preselects for a built-in format's input.
// A DBF table names its page in its language byte; without one of ours the
// letters of its records tell, not the bytes of its header and numbers.
TEST(KodowanieWejscia, TableNamesItsPageElseItsRecordsTell)
{
    QTemporaryDir dir;
    // Builds a two-record table with the given language byte and title in both records;
    // dopelnienie adds padding bytes to the header.
    const auto tabela = [&](const char* nazwa, uint8_t jezyk, const std::string& tytul, int dopelnienie = 0) {
        DbfLayout t = przelewy({{' ', wiersz("A", tytul)}, {' ', wiersz("B", tytul)}});
        t.language = jezyk;
        // A header of 32 bytes plus 32 per field and a terminator is 32 + 544 + 1 = 577 bytes; 63
        // extra bytes make it 640.
        t.extraHeader = dopelnienie;
        const QString p = dir.filePath(QLatin1String(nazwa));
        writeBytes(p.toStdString(), dbfBytes(t));
        return p;
    };
    const QString tekst = dir.filePath(QStringLiteral("przelewy.txt"));
    // A plain text file, not a table; again the literal is split so the escape stops before the
    // hex digit 'a'.
    writeBytes(tekst.toStdString(),
               "\xB1\xB6 Zap\xB3"
               "ata\r\n");
    const struct
    {
        const char* name;
        QString file;
        int format;
        int page;
    } cases[] = {
        // ISO-8859-2's ą ś in a table that says Windows-1250: the table is right.
        {"Windows1250Byte", tabela("w.dbf", 0xC8, "\xB1\xB6"), fDBF, kWin1250},
        {"Cp852Byte", tabela("d.dbf", 0x64, "Zaplata"), fDBF, kCP852},
        {"SlovenianCp852Byte", tabela("s.dbf", 0x87, "Zaplata"), fDBF, kCP852},
        // No byte: ISO-8859-2's ą ś, though the header's length (640, 0x0280)
        // holds 0x80, which would rule that page out for the file's bytes.
        {"NoByteIsoRecords", tabela("i.dbf", 0x00, "\xB1\xB6", 63), fDBF, kISO88592},
        {"NoByteWindows1250Records", tabela("n.dbf", 0x00, "W\xB9ska \x9C"), fDBF, kWin1250},
        // A byte of a page that is none of ours (1252): the letters (CP852 ą ś).
        {"ByteOfAnotherPage", tabela("a.dbf", 0x03, "\xA5\x98"), fDBF, kCP852},
        {"NoLetters", tabela("z.dbf", 0x00, "Zaplata"), fDBF, kUndetermined},
        // No table: its bytes as any file's.
        {"TextChosenAsDbf", tekst, fDBF, kISO88592},
        {"TextFile", tekst, fASCII, kISO88592},
    };
    // Every successful detection must also leave the error text empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString blad;
        EXPECT_EQ(KodowanieWejscia(c.file, c.format, &blad), std::optional<int>(c.page));
        EXPECT_TRUE(blad.isEmpty());
    }
    QString blad;
    // A missing file gives no page at all and a non-empty message, not kUndetermined.
    EXPECT_EQ(KodowanieWejscia(dir.filePath(QStringLiteral("brak.dbf")), fDBF, &blad), std::nullopt);
    EXPECT_FALSE(blad.isEmpty());
}

// A case runs through both the streaming reader and calyDokument. Its lines hold for both, and its
// error prefix applies to the reader.
struct XmlCase
{
    const char* name;
    std::string text;
    std::vector<std::string> lines; // expected, Windows-1250
    std::string error; // expected start of the box text, when not empty
};

// One payment with all six elements in UTF-8. The rachunek value keeps its surrounding spaces,
// which, unlike in DBF, are not trimmed.
const std::string kPrzelew = "<przelew><rach_obc>PL1</rach_obc><rachunek> 22 </rachunek><kwota>1.50</kwota>"
                             "<nazwa>\xC5\x9Al\xC4\x85sk</nazwa><tresc>Op\xC5\x82"
                             "ata</tresc><bank>1020</bank>"
                             "</przelew>";
// The expected line in Windows-1250: the six values in element order, joined by bars. The literal
// is split so the escape stops before 'a'.
const std::string kLinia = "PL1| 22 |1.50|\x8Cl\xB9sk|Op\xB3"
                           "ata|1020";

// The box for an XML error: the Polish sentence before the parser's text.
std::string bladXml(xmldom::BladXml rodzaj)
{
    // Only the start of the box; the tests compare it as a prefix, so the parser's detail may
    // follow.
    return std::string(kBladXML) + OpisBleduXML(rodzaj);
}

// The document in UTF-16, with or without its byte order mark.
std::string utf16(const std::string& utf8, bool le, bool bom)
{
    // The mark is FF FE for little-endian and FE FF for big-endian; each 16-bit unit is then
    // written low-then-high or high-then-low.
    std::string out = bom ? (le ? "\xFF\xFE" : "\xFE\xFF") : "";
    // Iterating a QString yields UTF-16 code units, so a character beyond the basic plane comes
    // out as its surrogate pair.
    for (QChar ch : QString::fromUtf8(utf8.c_str())) {
        const char lo = char(ch.unicode() & 0xFF);
        const char hi = char(ch.unicode() >> 8);
        out += le ? lo : hi;
        out += le ? hi : lo;
    }
    return out;
}

// The box of a file whose first bytes and declaration disagree, written out.
std::string sprzeczne(const char* poczatek, const char* deklaracja)
{
    // The full expected prefix, ending with the original-message header. The two names appear as
    // the reader prints them, such as "UTF-8 (BOM)" or "UTF-16LE" without a mark.
    return std::string(kBladXML)
        + cp::w(QStringLiteral("Początek pliku XML wskazuje kodowanie %1, a deklaracja pliku podaje kodowanie %2. "
                               "Plik nie jest wczytywany, bo polskie litery zostałyby zniekształcone.")
                    .arg(QLatin1String(poczatek), QLatin1String(deklaracja)))
        + "\n\nOryginalny komunikat:\n";
}

std::vector<XmlCase> xmlCases()
{
    using xmldom::BladXml;
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    std::vector<XmlCase> c;
    c.push_back(
        {"TwoPayments", decl + "<przelewy>" + kPrzelew + "\n" + kPrzelew + "</przelewy>", {kLinia, kLinia}, ""});
    c.push_back(
        {"Windows1250Declared",
         "<?xml version=\"1.0\" encoding=\"windows-1250\"?><przelewy>" + cp::utf8ToCp1250(kPrzelew) + "</przelewy>",
         {kLinia},
         ""});
    c.push_back({"Iso88592Declared",
                 "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><przelewy>"
                     + cp::fromUnicode(QString::fromUtf8(kPrzelew.c_str()), cp::Page::Iso88592) + "</przelewy>",
                 {kLinia},
                 ""});
    // The document without a declaration, which deklaracja prefixes with a chosen encoding name.
    const std::string dokument = "<przelewy>" + kPrzelew + "</przelewy>";
    auto deklaracja = [&](const char* kodowanie) {
        return std::string("<?xml version=\"1.0\" encoding=\"") + kodowanie + "\"?>" + dokument;
    };
    c.push_back({"Utf16WithMark", utf16(deklaracja("UTF-16"), true, true), {kLinia}, ""});
    c.push_back({"Utf16BigEndianWithMarkAndItsName", utf16(deklaracja("UTF-16BE"), false, true), {kLinia}, ""});
    // Without a mark the reader must recognise UTF-16 from the first bytes alone.
    c.push_back({"Utf16WithoutMark", utf16(deklaracja("utf-16"), true, false), {kLinia}, ""});
    c.push_back({"Utf8MarkAndUtf8Declared", "\xEF\xBB\xBF" + deklaracja("utf-8"), {kLinia}, ""});
    // A UTF-8 mark with a declaration that names no encoding is accepted.
    c.push_back({"Utf8MarkWithoutAName", "\xEF\xBB\xBF<?xml version=\"1.0\"?>" + dokument, {kLinia}, ""});
    // The mark and the declaration disagree: refused, never read garbled.
    c.push_back({"Utf8MarkIso88592Declared",
                 "\xEF\xBB\xBF" + deklaracja("ISO-8859-2"),
                 {},
                 sprzeczne("UTF-8 (BOM)", "ISO-8859-2")});
    // Single quotes and spaces around '=' are still read as the declaration's encoding.
    c.push_back({"Utf8MarkWindows1250Declared",
                 "\xEF\xBB\xBF<?xml version='1.0' encoding = 'windows-1250' ?>" + dokument,
                 {},
                 sprzeczne("UTF-8 (BOM)", "windows-1250")});
    c.push_back(
        {"Utf8MarkUtf16Declared", "\xEF\xBB\xBF" + deklaracja("UTF-16"), {}, sprzeczne("UTF-8 (BOM)", "UTF-16")});
    c.push_back({"Utf16MarkIso88592Declared",
                 utf16(deklaracja("ISO-8859-2"), true, true),
                 {},
                 sprzeczne("UTF-16LE (BOM)", "ISO-8859-2")});
    c.push_back(
        {"Utf16MarkUtf8Declared", utf16(deklaracja("UTF-8"), false, true), {}, sprzeczne("UTF-16BE (BOM)", "UTF-8")});
    // The byte order of the mark and of the declared name differ, so the file is refused.
    c.push_back({"Utf16MarkOtherOrderDeclared",
                 utf16(deklaracja("UTF-16LE"), false, true),
                 {},
                 sprzeczne("UTF-16BE (BOM)", "UTF-16LE")});
    c.push_back({"Utf16WithoutMarkWindows1250Declared",
                 utf16(deklaracja("windows-1250"), true, false),
                 {},
                 sprzeczne("UTF-16LE", "windows-1250")});
    c.push_back(
        {"CommentAfterRoot", decl + "<!-- a -->\n<przelewy>" + kPrzelew + "</przelewy>\n<!-- po -->\n", {kLinia}, ""});
    // Root matching is case-sensitive and counts a namespace prefix, so these roots hold no
    // payments.
    c.push_back({"RootWithCapitalIsNoPayment", decl + "<Przelewy>" + kPrzelew + "</Przelewy>", {}, kBrakOperacjiXML});
    c.push_back({"PrefixedRootIsNoPayment",
                 decl + "<p:przelewy xmlns:p=\"urn:x\">" + kPrzelew + "</p:przelewy>",
                 {},
                 kBrakOperacjiXML});
    // Only przelew elements directly under the root count; the one inside grupa is skipped.
    c.push_back({"NestedPaymentNotCounted",
                 decl + "<przelewy><grupa>" + kPrzelew + "</grupa>" + kPrzelew + "</przelewy>",
                 {kLinia},
                 ""});
    // Traced: unknown elements are ignored, the first rach_obc wins (A over B), missing and empty
    // elements give empty values, and CDATA is taken as plain text, giving "A||5||a<b|".
    c.push_back({"MissingAndOtherElements",
                 decl
                     + "<przelewy><x/><przelew><kwota>5</kwota><uwagi>u</uwagi><rach_obc>A</rach_obc>"
                       "<rach_obc>B</rach_obc><nazwa></nazwa><tresc><![CDATA[a<b]]></tresc></przelew></przelewy>",
                 {"A||5||a<b|"},
                 ""});
    // Letters Windows-1250 lacks as their plain letters, signs as blanks, as
    // in the text exports: Søren Kierkegaard, "Płatność ñ 😀 x".
    c.push_back({"CharactersOutsideWindows1250",
                 decl
                     + "<przelewy><przelew><nazwa>S\xC3\xB8ren Kierkegaard</nazwa><tresc>P\xC5\x82"
                       "atno\xC5\x9B\xC4\x87 \xC3\xB1 \xF0\x9F\x98\x80 x</tresc></przelew></przelewy>",
                 {"|||Soren Kierkegaard|P\xB3"
                  "atno\x9C\xE6 n   x|"},
                 ""});
    // The predefined &amp; decodes to '&', while the bar inside tresc turns into a blank.
    c.push_back({"BarInValueBecomesBlank",
                 decl + "<przelewy><przelew><tresc>x|12.50</tresc><kwota>1&amp;2</kwota></przelew></przelewy>",
                 {"||1&2||x 12.50|"},
                 ""});
    // A value element holding a child element beside text is refused, not flattened.
    c.push_back({"MixedContentIsAnError",
                 decl + "<przelewy><przelew><tresc>a<b/>c</tresc></przelew></przelewy>",
                 {},
                 bladXml(BladXml::NadmiarTresci)});
    c.push_back(
        {"MalformedIsAnError", decl + "<przelewy><przelew></przelewy>", {}, bladXml(BladXml::NiedomknietyElement)});
    c.push_back({"CutFileIsAnUnclosedElement",
                 decl + "<przelewy>" + kPrzelew.substr(0, 33),
                 {},
                 bladXml(BladXml::NiedomknietyElement) + " (wiersz 2)\n\nOryginalny komunikat:\n"});
    // The entity is declared as external, and the document is refused with EncjaZewnetrzna rather
    // than read with its content.
    c.push_back({"ExternalEntityNeverFetched",
                 "<?xml version=\"1.0\"?><!DOCTYPE przelewy [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                 "<przelewy><przelew><tresc>&x;</tresc></przelew></przelewy>",
                 {},
                 bladXml(BladXml::EncjaZewnetrzna)});
    // Beside text too, and through an entity of the file's own, the message
    // names the external entity, not the mixed content it makes.
    c.push_back({"ExternalEntityBesideText",
                 "<?xml version=\"1.0\"?><!DOCTYPE przelewy [<!ENTITY x SYSTEM \"http://127.0.0.1:1/x\">]>"
                 "<przelewy><przelew><tresc>Op\xC5\x82"
                 "ata &x; za marzec</tresc></przelew></przelewy>",
                 {},
                 bladXml(BladXml::EncjaZewnetrzna)});
    c.push_back({"ExternalEntityThroughAnInternalOne",
                 "<?xml version=\"1.0\"?><!DOCTYPE przelewy [<!ENTITY x SYSTEM \"file:///etc/passwd\">"
                 "<!ENTITY a \"dane: &x;\">]><przelewy><przelew><nazwa>&a;</nazwa></przelew></przelewy>",
                 {},
                 bladXml(BladXml::EncjaZewnetrzna)});
    // A file-defined internal entity is refused as Odwolanie, unlike the predefined &amp; accepted
    // above.
    c.push_back({"InternalEntityBesideText",
                 "<?xml version=\"1.0\"?><!DOCTYPE przelewy [<!ENTITY f \"Firma\">]>"
                 "<przelewy><przelew><nazwa>&f; SA</nazwa></przelew></przelewy>",
                 {},
                 bladXml(BladXml::Odwolanie)});
    // Two entities that refer to each other are reported as a loop.
    c.push_back({"EntityLoop",
                 "<?xml version=\"1.0\"?><!DOCTYPE przelewy [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]>"
                 "<przelewy><przelew><tresc>&a;</tresc></przelew></przelewy>",
                 {},
                 bladXml(BladXml::PetlaEncji)});
    // Windows-1250 bytes do not form valid UTF-8, so declaring UTF-8 makes this an encoding error.
    c.push_back({"Windows1250BytesDeclaredUtf8",
                 decl + "<przelewy>" + cp::utf8ToCp1250(kPrzelew) + "</przelewy>",
                 {},
                 bladXml(BladXml::Kodowanie)});
    c.push_back({"UnknownEncoding",
                 "<?xml version=\"1.0\" encoding=\"x-nieznane\"?><przelewy>" + kPrzelew + "</przelewy>",
                 {},
                 bladXml(BladXml::Kodowanie)});
    // An external DTD is not loaded, and the document still reads normally.
    c.push_back({"ExternalDtdNeverLoaded",
                 "<?xml version=\"1.0\"?><!DOCTYPE przelewy SYSTEM \"http://127.0.0.1:1/x.dtd\">"
                 "<przelewy>"
                     + kPrzelew + "</przelewy>",
                 {kLinia},
                 ""});
    // A root with no payment children gives the no-payment box.
    c.push_back({"EmptyRoot", decl + "<przelewy/>", {}, kBrakOperacjiXML});
    // XML has no NUL: bytes of nothing after the document are not its end.
    c.push_back(
        {"NulBytesAfterTheDocument", decl + dokument + "\n" + std::string(64, '\0'), {}, bladXml(BladXml::ZnakNul)});
    c.push_back({"NulInAValue",
                 decl + "<przelewy><przelew><tresc>a" + std::string(1, '\0') + "b</tresc></przelew></przelewy>",
                 {},
                 bladXml(BladXml::ZnakNul)});
    // The same NUL rule holds after a UTF-16 document.
    c.push_back(
        {"NulInUtf16", utf16(deklaracja("UTF-16"), true, true) + std::string(4, '\0'), {}, bladXml(BladXml::ZnakNul)});
    // A byte that no character of the declared page has, after the root too.
    c.push_back(
        {"UndefinedByteAfterTheRoot",
         "<?xml version=\"1.0\" encoding=\"windows-1250\"?><przelewy>" + cp::utf8ToCp1250(kPrzelew) + "</przelewy>\x88",
         {},
         bladXml(BladXml::Kodowanie)});
    // A long name of letters that decode to three bytes each, ending past
    // the parser's first decoded piece of the file.
    c.push_back({"LongNameAcrossTheDecodedPiece",
                 "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<przelewy>" + std::string(41, ' ') + "<"
                     + std::string(150, '\x99') + "/>" + cp::utf8ToCp1250(kPrzelew) + "</przelewy>",
                 {kLinia},
                 ""});
    // Each name must be unique, since it becomes the test's name.
    return c;
}

// An empty fixture; the cases come from INSTANTIATE_TEST_SUITE_P below.
class WczytajXML : public ::testing::TestWithParam<XmlCase>
{
};

// The document read whole and walked with the lookups; false when refused.
bool calyDokument(const std::string& tekst, std::vector<std::string>& linie)
{
    // Any XmlError from parsing or from a lookup refuses the whole document.
    try {
        xmldom::Document d;
        d.loadBytes(tekst);
        // Payments are numbered from 1, the way WartoscElementuXML takes its index.
        const int n = LiczbaPrzelewowXML(d.node());
        for (int i = 1; i <= n; ++i) {
            std::string l;
            // kElementyXML gives the six element names in the line's order; bars become blanks as
            // the reader does it.
            for (int k = 0; k < 6; ++k) {
                std::string v = WartoscElementuXML(d.node(), i, kElementyXML[k]);
                std::replace(v.begin(), v.end(), '|', ' ');
                l += (k ? "|" : "") + v;
            }
            linie.push_back(l);
        }
    } catch (const xmldom::XmlError&) {
        // Clearing lets a refused document match a case that expects no lines.
        linie.clear();
        return false;
    }
    return true;
}

TEST_P(WczytajXML, GivesLinesOrTheBox)
{
    const XmlCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.xml"));
    writeBytes(path.toStdString(), c.text);
    // A stale line shows the reader replaces the vector's contents, and empties it on refusal.
    std::vector<std::string> linie{"stara"};
    const WynikWczytaniaPliku w = WczytajPlikXML(path, linie);
    EXPECT_EQ(linie, c.lines);
    EXPECT_EQ(w.ok, c.error.empty());
    // The check uses a prefix: when no error is expected, the empty prefix always matches and w.ok
    // decides instead.
    EXPECT_EQ(w.blad.substr(0, c.error.size()), c.error) << w.blad;
    // No case's box may contain the text "root:".
    EXPECT_EQ(w.blad.find("root:"), std::string::npos);
    // Read whole, the document gives the same; only the reader refuses a
    // document without payments.
    std::vector<std::string> cale;
    // The whole-document walk succeeds for no-payment documents too, because refusing them is only
    // the reader's rule.
    EXPECT_EQ(calyDokument(c.text, cale), c.error.empty() || c.error == kBrakOperacjiXML);
    EXPECT_EQ(cale, c.lines);
}

// Each case's name becomes the test's name.
INSTANTIATE_TEST_SUITE_P(Documents, WczytajXML, ::testing::ValuesIn(xmlCases()),
                         [](const auto& i) { return std::string(i.param.name); });

// A document far larger than the parser's pieces comes out whole and in
// order, read as it streams, with the bytes read rising to the file's size.
TEST(WczytajXMLStrumien, ManyPaymentsInOrderWithTheirProgress)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("duzy.xml"));
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<przelewy>\n";
    const int n = 5000;
    for (int i = 0; i < n; ++i)
        doc += "<przelew><kwota>" + std::to_string(i) + "</kwota><x><kwota>zle</kwota></x><tresc>T" + std::to_string(i)
            + "</tresc></przelew>\n<inny><przelew/></inny>\n";
    doc += "</przelewy>\n<!-- koniec -->\n";
    writeBytes(path.toStdString(), doc);
    std::vector<std::string> linie;
    qint64 ostatnie = 0;
    // The receiver gets each line with the bytes read so far and the file size; returning true
    // asks for more. The line is moved out of the reader's string.
    const WynikWczytaniaPliku w = WczytajPlikXML(path, [&](std::string& l, qint64 przeczytane, qint64 rozmiar) {
        EXPECT_EQ(rozmiar, static_cast<qint64>(doc.size()));
        EXPECT_GE(przeczytane, ostatnie);
        EXPECT_LE(przeczytane, rozmiar);
        ostatnie = przeczytane;
        linie.push_back(std::move(l));
        return true;
    });
    ASSERT_TRUE(w.ok) << w.blad;
    ASSERT_EQ(linie.size(), size_t(n));
    // Samples indices 0, 997, up to 4985, each expecting "||i||Ti|".
    for (int i = 0; i < n; i += 997)
        EXPECT_EQ(linie[size_t(i)], "||" + std::to_string(i) + "||T" + std::to_string(i) + "|");
    // By the last payment the reported progress must be past half the file, so it is read as it
    // streams rather than loaded and then reported.
    EXPECT_GT(ostatnie, static_cast<qint64>(doc.size()) / 2);

    // A fault after the last payment still refuses the whole file.
    writeBytes(path.toStdString(), doc + "<nadmiar>");
    linie.clear();
    const WynikWczytaniaPliku z = WczytajPlikXML(path, linie);
    EXPECT_FALSE(z.ok);
    EXPECT_TRUE(linie.empty());
    EXPECT_EQ(z.blad.substr(0, std::string(kBladXML).size()), kBladXML);

    // A receiver that says stop ends the reading at once.
    int ile = 0;
    writeBytes(path.toStdString(), doc);
    // The receiver returns true for its first two calls and false on the third, so reading stops
    // with ok set and przerwano raised after three lines.
    const WynikWczytaniaPliku s = WczytajPlikXML(path, [&](std::string&, qint64, qint64) { return ++ile < 3; });
    EXPECT_TRUE(s.ok);
    EXPECT_TRUE(s.przerwano);
    EXPECT_EQ(ile, 3);
}

TEST(WczytajXMLPeer, ValuesMatchPythonsOwnParser)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.xml"));
    writeBytes(path.toStdString(),
               "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<!-- z banku -->\n<przelewy>\n"
               " <przelew>\n  <rach_obc>PL61 1050</rach_obc>\n  <rachunek>  83101010230000261395100000 </rachunek>\n"
               "  <kwota>12,50</kwota><nazwa>\x8C"
               "l\xB9sk &amp; syn</nazwa><tresc>/TWP/S/DKL/032015</tresc>\n"
               " </przelew>\n <inny/>\n <przelew><bank>10501445</bank><nazwa>\xA3\xF3\x64\x9F</nazwa></przelew>\n"
               "</przelewy>\n");
    QProcess p;
    // The script prints, for each przelew directly under the root, the same six values joined by
    // bars in cp1250. A missing element or one without text gives an empty value.
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, xml.etree.ElementTree as E\n"
                            "r = E.parse(sys.argv[1]).getroot()\n"
                            "for p in r.findall('przelew'):\n"
                            "  v = []\n"
                            "  for n in ('rach_obc','rachunek','kwota','nazwa','tresc','bank'):\n"
                            "    e = p.find(n)\n"
                            "    v.append('' if e is None or e.text is None else e.text)\n"
                            "  sys.stdout.buffer.write(('|'.join(v) + '\\n').encode('cp1250'))\n"),
             path});
    // The test waits up to 30 seconds, and it relies on python3 being at /usr/bin/python3.
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    std::string want;
    std::vector<std::string> linie;
    ASSERT_TRUE(WczytajPlikXML(path, linie).ok);
    for (const auto& l : linie)
        want += l + "\n";
    // Both sides keep the spaces around the account number, decode &amp;, and write the text in
    // Windows-1250.
    EXPECT_EQ(p.readAllStandardOutput().toStdString(), want);
    // Two payments; the inny element between them is skipped.
    EXPECT_EQ(linie.size(), 2u);
}

TEST(WczytajXMLLookups, CountFindAndValueWalkTheRootsChildren)
{
    xmldom::Document d;
    d.loadBytes("<?xml version=\"1.0\"?><!-- k --><przelewy><przelew><kwota>1</kwota></przelew><x>"
                "<przelew><kwota>9</kwota></przelew></x><przelew><kwota>2</kwota><tresc>a<b/></tresc></przelew>"
                "</przelewy>");
    // Two payments: the one inside x is not a direct child of the root.
    EXPECT_EQ(LiczbaPrzelewowXML(d.node()), 2);
    EXPECT_EQ(WartoscElementuXML(d.node(), 1, "kwota"), "1");
    EXPECT_EQ(WartoscElementuXML(d.node(), 2, "kwota"), "2");
    EXPECT_EQ(WartoscElementuXML(d.node(), 2, "bank"), "");
    // An index past the count gives an empty value rather than an error.
    EXPECT_EQ(WartoscElementuXML(d.node(), 3, "kwota"), "");
    EXPECT_FALSE(ZnajdzPrzelewXML(d.node(), 3));
    // The document loaded despite the child element in tresc; the error is raised only when that
    // value is looked up.
    EXPECT_THROW(WartoscElementuXML(d.node(), 2, "tresc"), xmldom::XmlError);
    // A null node counts as no payments instead of throwing.
    EXPECT_EQ(LiczbaPrzelewowXML(xmldom::Node()), 0);
}

} // namespace
