#pragma once
// Readers of the two built-in formats that are not text files: a DBF table
// and an XML document become text records, one line per payment with the
// values joined by "|". Lines are Windows-1250 (DBF: the table's own bytes).
#include "convert/xml_dom.h"

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class TqzDBF;

// The outcome of one read. With `ok` false, `blad` is the text of the error
// box (Windows-1250, lines broken by "\n") and the list is empty.
struct WynikWczytaniaPliku
{
    bool ok = true;
    std::string blad;
    bool przerwano = false; // the receiver stopped the reading
};

// Takes one record line (it may keep it by moving) with the bytes of the
// file read so far and the file's size; false stops the reading.
using OdbiorRekordu = std::function<bool(std::string& linia, qint64 przeczytane, qint64 rozmiar)>;

// The 17 fields of a DBF record line, in their order.
extern const char* const kPolaDBF[17];
// The 6 elements of an XML record line, in their order.
extern const char* const kElementyXML[6];

// Live rows of the table, read without changing the file. An error (file
// missing or not a table, a field missing, a read error) leaves no line.
WynikWczytaniaPliku WczytajPlikDBF(TqzDBF& qzDBF1, const QString& plik, std::vector<std::string>& linie);
WynikWczytaniaPliku WczytajPlikDBF(const QString& plik, std::vector<std::string>& linie);
// The same, one line at a time, so a large table is never held whole. An
// error may come after lines were given: the receiver then drops them.
WynikWczytaniaPliku WczytajPlikDBF(TqzDBF& qzDBF1, const QString& plik, const OdbiorRekordu& odbior);
// Opens the table and checks its fields only: what a read would refuse at
// once, told before anything else is asked.
WynikWczytaniaPliku SprawdzPlikDBF(const QString& plik);

// `KodowanieZnakow` of a built-in format's input, as the code-page dialog
// preselects it. A DBF table names its page in its language byte (0x64 and
// 0x87 CP852, 0xC8 Windows-1250); without one of those the letters of its
// records tell (its header and numbers are no text). Any other file: what
// KodowaniePliku finds in its bytes. nullopt with the system's text when
// the file cannot be read.
std::optional<int> KodowanieWejscia(const QString& plik, int format, QString* blad = nullptr);
// The page a DBF language byte names, 0 for none of ours.
int StronaBajtuJezyka(unsigned char bajt);

// The "przelew" children of the root "przelewy", in one pass.
WynikWczytaniaPliku WczytajPlikXML(const QString& plik, std::vector<std::string>& linie);
// The same, streamed: the document is read in pieces and never held whole.
WynikWczytaniaPliku WczytajPlikXML(const QString& plik, const OdbiorRekordu& odbior);

// The Part's lookups over a loaded document (each walks from the start).
int LiczbaPrzelewowXML(xmldom::Node node);
xmldom::Node ZnajdzPrzelewXML(xmldom::Node node, int i);
std::string WartoscElementuXML(xmldom::Node node, int i, const std::string& nazwa);

extern const char* const kBladDBF; // "Błąd podczas otwierania pliku DBF\n\nOryginalny komunikat:\n"
extern const char* const kBrakOperacjiXML; // "Błąd - brak operacji w pliku XML albo niepoprawna struktura pliku"
extern const char* const kBladXML; // "Błąd podczas wczytywania pliku XML\n\n"
// The Polish sentence for an XML reader's error (Windows-1250); the box
// shows it after kBladXML, then the parser's own text.
std::string OpisBleduXML(xmldom::BladXml rodzaj);
// The same for one error, naming what it found where it can.
std::string OpisBleduXML(const xmldom::XmlError& e);
