#pragma once
// The file preview's logic without the window: the kind of a file by its
// first line, the QVTX (and tax-office) report with the signature, count and
// sum checks, and the saving of the report. ELIXIR and DROV files have their
// own reports (elixir_drov_report.h). Report lines are Windows-1250;
// nothing here throws on any input, and each result holds only its own
// file's text.
#include <QString>
#include <string>
#include <string_view>
#include <vector>

enum class RodzajPliku { QVTX, DROV, DROVKsiegowania, Elixir };

// Which report a file gets, by its first line.
RodzajPliku RozpoznajPlik(std::string_view pierwszaLinia);

// Which form of `PodpisMD5` the last line matched.
enum class WariantPodpisu {
    Niesprawdzany, // the report stopped before the signature
    Bledny, // no variant matched (or the file has no signature line)
    Zwykly,
    DataCzas, // with the header's date and time line
    Szablon, // with the template converter's constant line
};

struct RaportPliku
{
    RodzajPliku rodzaj = RodzajPliku::QVTX;
    // The report box, top to bottom, ending "_______________", "Koniec wydruku.".
    std::vector<std::string> raport;
    // The "Zawartość pliku" tab: the file's lines as read.
    std::vector<std::string> zawartosc;
    // The verdict, for callers that act on it.
    bool formatPoprawny = false; // recognised header and a valid trailer
    WariantPodpisu podpis = WariantPodpisu::Niesprawdzany;
    bool zgodnaIlosc = false;
    bool zgodnaSuma = false;
};

// The report of a file's bytes. `sciezka` is the file's full name, used
// only in the texts.
RaportPliku RaportQVTX(std::string_view bajty, const QString& sciezka);
// As the preview does: the report of the file's kind (by its first line).
RaportPliku RaportDlaPliku(std::string_view bajty, const QString& sciezka);

struct PodgladPlikuWynik
{
    bool otwarty = false; // false: show kBladOtwarciaPliku, no window
    QString blad; // system text when not opened
    QString nazwa; // file name without folder, the save name's stem
    QString tytul; // window caption
    RaportPliku raport;
};

// `PodgladPliku` without the window: reads the file and makes its report.
PodgladPlikuWynik PodgladPliku(const QString& sciezka);

// "Wystąpił błąd podczas otwierania pliku:"
extern const char* const kBladOtwarciaPliku;

// The lines as the report box saves them: each followed by CR LF.
std::string TekstRaportu(const std::vector<std::string>& linie);
// The name offered for saving: the file name with "_raport.txt" appended.
QString NazwaRaportu(const QString& nazwaPliku);
// Writes the report (temporary file, then rename). False with `blad` set
// when it cannot be written; an older file of that name then stays.
bool ZapiszRaport(const QString& sciezka, const std::vector<std::string>& linie, QString* blad = nullptr);

// Amount of whole grosze as złoty in the fixed format: "1\xA0513,00".
std::string KwotaGroszy(__int128 grosze);
