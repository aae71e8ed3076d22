/*
 * Reads the DBF and XML inputs of the built-in formats into lines of "|"-joined values, one line
 * per live DBF row or per XML payment, handed to a receiver with progress figures or gathered into
 * a list. The receiver versions do the reading; the list versions wrap them and empty the list on
 * failure. It also turns XML parser errors into Polish messages and finds a DBF table's character
 * page. The page comes from the header's language byte, else from the encoding detector fed the
 * table's lines. Other inputs, and tables that do not open as this format, go to KodowaniePliku.
 */
#include "convert/builtin_input.h"

#include "convert/builtin_formats.h"
#include "convert/dbf.h"
#include "convert/line_reader.h"
#include "core/brumo_tools.h"
#include "platform/codepage.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

// The 17 fields, in the order their values are joined into a line; a table lacking any one of them
// is refused.
const char* const kPolaDBF[17] = {"KOD",        "POZ",       "NR_ODDZ_W",  "NR_RACH_W",  "NR_KONTA_W", "NR_SUBK_W",
                                  "NR_SUBK_PW", "NR_ODDZ_M", "NR_RACH_M",  "NR_KONTA_M", "NR_SUBK_M",  "NR_SUBK_PM",
                                  "TYTUL",      "KWOTA",     "KOD_WALUTY", "KLIENT_M",   "SUM_K"};
// The six child elements of a payment, in the order their texts are joined into a line.
const char* const kElementyXML[6] = {"rach_obc", "rachunek", "kwota", "nazwa", "tresc", "bank"};

// Messages are 8-bit text like the records; the Polish letters are written as single bytes.
const char* const kBladDBF = "B\xB3\xB9"
                             "d podczas otwierania pliku DBF\n\nOryginalny komunikat:\n";
const char* const kBrakOperacjiXML = "B\xB3\xB9"
                                     "d - brak operacji w pliku XML albo niepoprawna struktura pliku";
const char* const kBladXML = "B\xB3\xB9"
                             "d podczas wczytywania pliku XML\n\n";

namespace {

// A "|" inside a value would shift every field behind it into the wrong
// place (a title's text into the amount): it becomes a blank, as cleaning
// would make it anyway.
void dopiszWartosc(std::string& linia, std::string wartosc, bool pierwsza)
{
    std::replace(wartosc.begin(), wartosc.end(), '|', ' ');
    // Only the first value goes without a separator, so a DBF row's 17 values give 16 "|" and
    // field N of the line is value N.
    if (!pierwsza)
        linia += '|';
    linia += wartosc;
}

} // namespace

namespace {

// Appended to both encoding-conflict messages, which refuse the file.
QString nieWczytany()
{
    return QStringLiteral(" Plik nie jest wczytywany, bo polskie litery zostałyby zniekształcone.");
}

} // namespace

// A conflict is spelled out with both encodings only when the declaration names one; otherwise the
// message depends on the error's kind alone.
std::string OpisBleduXML(const xmldom::XmlError& e)
{
    if (e.rodzaj() != xmldom::BladXml::SprzeczneKodowanie || e.kodowanieDeklaracji().empty())
        return OpisBleduXML(e.rodzaj());
    return cp::w(QStringLiteral("Początek pliku XML wskazuje kodowanie ")
                 + QString::fromStdString(e.kodowaniePoczatku())
                 + QStringLiteral(", a deklaracja pliku podaje kodowanie ")
                 + QString::fromStdString(e.kodowanieDeklaracji()) + QStringLiteral(".") + nieWczytany());
}

std::string OpisBleduXML(xmldom::BladXml rodzaj)
{
    using xmldom::BladXml;
    switch (rodzaj) {
    case BladXml::Odczyt:
        return "Nie mo\xBFna odczyta\xE6 pliku XML.";
    case BladXml::PetlaEncji:
        return "Plik XML zawiera encje, kt\xF3re odwo\xB3uj\xB9 si\xEA same do siebie (p\xEAtla encji).";
    case BladXml::Kodowanie:
        return "Znaki pliku XML nie s\xB9 zapisane w kodowaniu podanym w jego deklaracji "
               "albo to kodowanie nie jest obs\xB3ugiwane.";
    case BladXml::NiedomknietyElement:
        return "Plik XML jest niekompletny: element nie zosta\xB3 zamkni\xEAty albo zamkni\xEAto inny "
               "(plik m\xF3g\xB3 zosta\xE6 obci\xEAty).";
    case BladXml::EncjaZewnetrzna:
        return cp::w(QStringLiteral("Plik XML odwołuje się do encji zewnętrznej (innego pliku lub adresu), "
                                    "której program nie odczytuje."));
    case BladXml::Odwolanie:
        return "Warto\x9C\xE6 w pliku XML zawiera odwo\xB3"
               "anie do encji, kt\xF3rego program nie rozwija.";
    case BladXml::NadmiarTresci:
        return "Element pliku XML zawiera zamiast samego tekstu inne elementy lub komentarze.";
    case BladXml::SprzeczneKodowanie:
        return cp::w(QStringLiteral("Początek pliku XML (znacznik BOM albo zapis UTF-16) wskazuje inne kodowanie "
                                    "znaków niż deklaracja pliku.")
                     + nieWczytany());
    case BladXml::ZnakNul:
        return cp::w(QStringLiteral("Plik XML zawiera bajty zerowe (znak NUL), których dokument XML nie może zawierać; "
                                    "plik mógł zostać uszkodzony."));
    case BladXml::Inny:
        break;
    }
    // Reached by Inny and by any kind the switch does not list.
    return "Plik nie jest poprawnym dokumentem XML.";
}

namespace {

// Opens the table read-only and checks its fields; with `odbior` it then
// gives every live row's line. Errors of the component come as exceptions,
// its own reports too.
WynikWczytaniaPliku czytajDBF(TqzDBF& qzDBF1, const QString& plik, const OdbiorRekordu* odbior)
{
    // A table left open from an earlier read is closed first; a failure there is ignored so the
    // new file can still be opened.
    if (qzDBF1.FileIsOpen()) {
        try {
            qzDBF1.Close();
        } catch (const DbfError&) {
        }
    }
    // The handler is taken out while reading and put back after the try block, whether reading
    // ended normally or a DbfError was caught.
    auto onError = std::move(qzDBF1.OnError);
    qzDBF1.OnError = nullptr;
    WynikWczytaniaPliku w;
    try {
        qzDBF1.ReadOnly = true;
        qzDBF1.SetFileName(plik.toStdString());
        if (!qzDBF1.Open())
            throw DbfError("Cannot open DBF file");
        // A table without one of the fields is not this format: refused
        // before any record, so it never turns into payments with empty values.
        for (const char* pole : kPolaDBF)
            if (!qzDBF1.HasField(pole))
                throw DbfError(std::string("Field \"") + pole + "\" not found");
        // Without a receiver no row is read: only opening and the field check run, which is all
        // SprawdzPlikDBF needs.
        const int64_t n = odbior ? qzDBF1.GetRecordCount() : 0;
        const qint64 rozmiar = QFileInfo(plik).size();
        // Progress is the file size times the rows passed over the row count: 1000 bytes and 4
        // rows give 250, 500, 750, 1000. Deleted rows are skipped but still counted, and Next
        // moves past them.
        for (int64_t i = 0; i < n; ++i) {
            if (!qzDBF1.CurrentRecDeleted()) {
                std::string linia;
                for (int k = 0; k < 17; ++k)
                    dopiszWartosc(linia, qzDBF1.GetFieldByName(kPolaDBF[k]), k == 0);
                // A receiver answering false stops the reading; the table is still closed below
                // and the result stays ok, marked as interrupted.
                if (!(*odbior)(linia, static_cast<qint64>(rozmiar * (i + 1) / n), rozmiar)) {
                    w.przerwano = true;
                    break;
                }
            }
            qzDBF1.Next();
        }
        qzDBF1.Close();
    } catch (const DbfError& e) {
        // Any component error, the field check's included, makes the result a failure with the
        // component's text after the Polish heading.
        w.ok = false;
        w.blad = std::string(kBladDBF) + e.what();
        try {
            qzDBF1.Close();
        } catch (const DbfError&) {
        }
    }
    qzDBF1.OnError = std::move(onError);
    return w;
}

} // namespace

WynikWczytaniaPliku WczytajPlikDBF(TqzDBF& qzDBF1, const QString& plik, const OdbiorRekordu& odbior)
{
    return czytajDBF(qzDBF1, plik, &odbior);
}

WynikWczytaniaPliku SprawdzPlikDBF(const QString& plik)
{
    TqzDBF qzDBF1;
    return czytajDBF(qzDBF1, plik, nullptr);
}

// The receiver never stops the reading, so the list holds every live row; after a failure it is
// emptied, never left partial.
WynikWczytaniaPliku WczytajPlikDBF(TqzDBF& qzDBF1, const QString& plik, std::vector<std::string>& linie)
{
    linie.clear();
    const WynikWczytaniaPliku w = WczytajPlikDBF(qzDBF1, plik, [&](std::string& l, qint64, qint64) {
        linie.push_back(std::move(l));
        return true;
    });
    if (!w.ok)
        linie.clear();
    return w;
}

WynikWczytaniaPliku WczytajPlikDBF(const QString& plik, std::vector<std::string>& linie)
{
    TqzDBF qzDBF1;
    return WczytajPlikDBF(qzDBF1, plik, linie);
}

// The table header's language byte; any value not listed gives kUndetermined.
int StronaBajtuJezyka(unsigned char bajt)
{
    switch (bajt) {
    case 0x64: // code page 852, as our own tables are written
    case 0x87: // code page 852, the Slovenian driver
        return kCP852;
    case 0xC8: // code page 1250
        return kWin1250;
    default:
        return kUndetermined;
    }
}

std::optional<int> KodowanieWejscia(const QString& plik, int format, QString* blad)
{
    // Only a table that opens as this format is read as one.
    if (format != fDBF || !SprawdzPlikDBF(plik).ok)
        return KodowaniePliku(plik, blad);
    QFile f(plik);
    if (!f.open(QIODevice::ReadOnly)) {
        if (blad)
            *blad = f.errorString();
        return std::nullopt;
    }
    // The header is 32 bytes; a shorter read skips straight to detection.
    const QByteArray naglowek = f.read(32);
    f.close();
    // A language byte naming a page settles the encoding without reading any row.
    if (naglowek.size() == 32)
        if (const int strona = StronaBajtuJezyka(static_cast<unsigned char>(naglowek[29])))
            return strona;
    WykrywaczKodowania w;
    std::string tekst;
    TqzDBF qzDBF1;
    const WynikWczytaniaPliku r = WczytajPlikDBF(qzDBF1, plik, [&](std::string& linia, qint64, qint64) {
        tekst += linia;
        tekst += "\r\n";
        // Lines, each ended with CR LF, go to the detector in chunks of at least 64 KiB, so the
        // whole table is never held as one text.
        if (tekst.size() >= (1u << 16)) {
            w.dodaj(tekst);
            tekst.clear();
        }
        return true;
    });
    // If the rows cannot be read, the raw bytes decide.
    if (!r.ok)
        return KodowaniePliku(plik, blad);
    w.dodaj(tekst);
    return w.wynik();
}

// Counts the "przelew" children of every "przelewy" child, so payments split over several lists
// add up.
int LiczbaPrzelewowXML(xmldom::Node node)
{
    int n = 0;
    for (xmldom::Node c = node.firstChild(); c; c = c.nextSibling())
        if (c.isElement() && c.name() == "przelewy")
            for (xmldom::Node p = c.firstChild(); p; p = p.nextSibling())
                if (p.isElement() && p.name() == "przelew")
                    ++n;
    return n;
}

// Numbered from 1 in document order across all "przelewy" lists; 0, a negative number or one past
// the count gives a null node.
xmldom::Node ZnajdzPrzelewXML(xmldom::Node node, int i)
{
    int n = 0;
    for (xmldom::Node c = node.firstChild(); c; c = c.nextSibling())
        if (c.isElement() && c.name() == "przelewy")
            for (xmldom::Node p = c.firstChild(); p; p = p.nextSibling())
                if (p.isElement() && p.name() == "przelew" && ++n == i)
                    return p;
    return xmldom::Node();
}

// Searches again from the start for each call; an absent payment or element gives an empty text.
std::string WartoscElementuXML(xmldom::Node node, int i, const std::string& nazwa)
{
    const xmldom::Node p = ZnajdzPrzelewXML(node, i);
    return p ? p.childElement(nazwa).text() : std::string();
}

WynikWczytaniaPliku WczytajPlikXML(const QString& plik, const OdbiorRekordu& odbior)
{
    WynikWczytaniaPliku w;
    bool jest = false;
    try {
        // One pass over the payments, the document never held whole.
        xmldom::forEachChild(plik, "przelewy", "przelew", [&](xmldom::Node p, qint64 przeczytane, qint64 rozmiar) {
            std::string linia;
            for (int k = 0; k < 6; ++k)
                dopiszWartosc(linia, p.childElement(kElementyXML[k]).text(), k == 0);
            // Set before the receiver is asked, so a receiver stopping at the first payment still
            // counts as having found one.
            jest = true;
            if (!odbior(linia, przeczytane, rozmiar)) {
                w.przerwano = true;
                return false;
            }
            return true;
        });
    } catch (const xmldom::XmlError& e) {
        w.ok = false;
        // The Polish sentence first; the parser's English text is a detail.
        w.blad = std::string(kBladXML) + OpisBleduXML(e);
        // The line number is added only when the parser gives one above 0.
        if (e.wiersz() > 0)
            w.blad += " (wiersz " + std::to_string(e.wiersz()) + ")";
        w.blad += std::string("\n\nOryginalny komunikat:\n") + e.what();
        return w;
    }
    // A well-formed file with no payment at all is refused rather than read as empty.
    if (!jest) {
        w.ok = false;
        w.blad = kBrakOperacjiXML;
    }
    return w;
}

// Like the DBF list: every payment's line, or an empty list after a failure, including a file with
// no payments.
WynikWczytaniaPliku WczytajPlikXML(const QString& plik, std::vector<std::string>& linie)
{
    linie.clear();
    const WynikWczytaniaPliku w = WczytajPlikXML(plik, [&](std::string& l, qint64, qint64) {
        linie.push_back(std::move(l));
        return true;
    });
    if (!w.ok)
        linie.clear();
    return w;
}
