#pragma once
// Conversion with a user template: each input line is cut into an order as
// the template describes, checked, and becomes a QVTX or ELIXIR line; bad
// lines go to the report. The input is read once, in pieces, and the output
// and report are written through temporary files, so a large input keeps
// memory flat and a failure leaves no half-written file. A line is cut in
// the page the user chose for the input (Windows-1250 when none was), and
// what is cut out is written in ISO-8859-2, the bank's page, as are the
// template's own texts (always Windows-1250); a control code in a text is
// written as a blank. Nothing here throws.
#include "convert/input_encoding.h"
#include "convert/line_reader.h"
#include "convert/template_fields.h"
#include "convert/template_file.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct UstawieniaKonwersji
{
    bool WymaganyNRB = false;
    bool BlokadaLimituLinii = true;
    bool md55 = true; // clear: the signature covers the salt line too
    // The input's `KodowanieZnakow` as chosen, 1-4; 0 (none chosen) reads it
    // as Windows-1250. A byte-order mark always means UTF-8.
    int kodowanie = 0;
};

// An amount as the template reads it: whole grosze, or the text that the
// report names when it is no amount.
struct KwotaLinii
{
    bool ok = false;
    std::string tekst; // grosze without leading zeros, as computed
    int64_t grosze = 0;
};

// `SEP_KO`, `KO_miejsc_po_przec` and the parts of one line's amount: with
// `wJednymPolu` the whole field is `calosc`, else `zlote` and `ulamek`.
KwotaLinii KwotaSzablonu(bool wJednymPolu, std::string_view calosc, std::string_view zlote, std::string_view ulamek,
                         std::string_view separator, std::string_view miejscPoPrzecinku);

// The template's whole-file pass, line by line.
class KonwerterSzablonu
{
public:
    KonwerterSzablonu(const Szablon& s, const UstawieniaKonwersji& u, const QDate& dzisiaj);

    // False with the message when the debit account is of another bank.
    bool sprawdzRachunekWinien(std::string& blad) const;
    // False with the message when a QVTX file would carry a debit code
    // (`SO_WN`) that is no operation code.
    bool sprawdzKodWinien(std::string& blad) const;

    // One input line (without its end): its output lines (to be written in
    // order after the head) and its report lines, each appended with CR LF.
    void linia(std::string_view linia, std::string& wyjscie, std::string& raport);
    // The same as separate lines.
    void linia(std::string_view linia, std::vector<std::string>& wyjscie, std::vector<std::string>& raport);

    // What goes before the lines (QVTX header and collective debit line);
    // `koniec` is the time the conversion ended.
    std::vector<std::string> glowa(const QDateTime& koniec) const;
    // What follows the lines: the QVTX trailer.
    std::vector<std::string> stopka() const;
    // The report's end: the limit warning and the frame.
    std::vector<std::string> koniecRaportu() const;

    bool elixir() const { return m_elixir; }
    int LimitLinii() const { return m_limit; }
    int64_t liczba() const { return m_liczba; }
    int64_t suma() const { return m_suma; }
    int64_t bledne() const { return m_bledne; }

    // The order fields a template cuts out of a line.
    enum Kod : int {
        ID,
        ID_LK,
        ID_NO,
        ID_RA,
        ID_KO,
        ID_SU,
        ID_LO,
        ID_WA,
        KO,
        KO_CA,
        KO_UL,
        NA,
        NA_CD,
        UL,
        PT,
        TO,
        SO_MA,
        kKodow
    };

private:
    struct Miejsce
    {
        int nr = 0, od = 0, dO = 0;
    };
    // A skip or replacement rule with its texts in the input's page.
    struct Regula
    {
        int od = 0, dO = 0, nr = 0;
        std::string tekst, na;
    };

    void przygotujLinie(std::string_view l);
    const std::vector<PolozeniePola>& pola();
    std::string_view surowe(Kod k);
    void przygotujIso();
    // A field in ISO-8859-2, trimmed: a view
    // of the converted line or of `bufor`, valid while both stay.
    std::string_view pole(Kod k, std::string& bufor, char brak = ' ');
    std::string pole(Kod k, char brak = ' ');
    // The same with ":", the double quote, "|" and control codes blanked, as
    // the bank's texts are.
    std::string_view tekst(Kod k, std::string& bufor);
    size_t kolumna(size_t bajt);
    size_t bajtKolumny(size_t kolumna);
    bool pomin(std::string_view linia);
    std::string_view zamien(std::string_view linia);
    void rachunek(std::string& id);
    void doRaportu(std::string_view iso, std::string& raport) const;
    std::string czesciElixir(std::string_view a, std::string_view b, std::string_view c, std::string_view d) const;
    void dopiszElixir(std::string& wyjscie, std::string_view rachunekMa, std::string_view grosze,
                      std::string_view nazwaMa, std::string_view ulica, std::string_view miasto,
                      std::string_view tytulMa) const;

    UstawieniaKonwersji m_u;
    StronaWejscia m_strona;
    bool m_elixir = false;
    bool m_separator = false;
    bool m_jedenDoJednego = false;
    bool m_rachW1Polu = false, m_kontoW1Polu = false, m_kwotaW1Polu = false;
    int m_limit = 3000;
    std::string m_data; // yyyymmdd of the ELIXIR lines
    // The template's values as written to the bank (ISO-8859-2) and as
    // typed, for the report.
    std::string m_rachunekWinienTyp, m_soWnTyp;
    bool m_zlyKodWn = false;
    std::string m_rachunekWinien, m_soWn, m_naWn, m_ulWn, m_ptWn, m_toWn, m_rfWn, m_nagNrod;
    std::string m_domNo, m_domKo, m_domTo, m_domSo, m_sepKo, m_miejsc;
    // Separator and qualifier in the input's page; an empty one never occurs.
    std::string m_sep, m_kwal;
    Miejsce m_miejsca[kKodow];
    size_t m_maksNr = 0; // the highest field number any code or rule reads
    std::vector<Regula> m_pomin, m_zamien;
    const TablicaBajtow* m_isoNaWin = nullptr; // for the report
    // What every line repeats of the template.
    std::string m_wnPoczatek, m_wnDane, m_wnRf;
    std::string m_elixirPlatnik, m_elixirNadawca, m_elixirReferencja;

    // The line being read, in the input's page, and where its fields and
    // characters lie.
    std::string_view m_linia;
    std::string m_zamieniona, m_zamieniona2;
    std::vector<PolozeniePola> m_pola;
    bool m_polaGotowe = false;
    std::vector<uint32_t> m_znaki;
    bool m_znakiGotowe = false;
    bool m_ascii = true;
    // The line in ISO-8859-2 (one-byte pages: byte for byte), and fields
    // cut out on their own; kept to spare allocations.
    std::string_view m_iso;
    std::string m_isoBufor;
    bool m_isoGotowa = false;
    std::string m_id, m_nazwa, m_bufor, m_bufor2, m_bufor3, m_bufor4;

    int64_t m_liczba = 0;
    int64_t m_suma = 0;
    int64_t m_bledne = 0;
};

// Why a conversion wrote no bank file (the result window's heading says it).
enum class BrakPliku {
    Nie, // a file was written
    NazwaZleceniodawcy, // no payer name in the template
    ZlyPlik, // the input is damaged or of another format
    BrakPrzelewow, // no order passed the checks
    BladPliku, // a file could not be read or written
};

struct WynikKonwersji
{
    bool ok = false; // false: `blad` says why; no output and no report were written
    bool anulowano = false; // stopped by the user: nothing written, `blad` empty
    std::string blad; // Windows-1250
    // Empty when no order passed: the report alone is written then.
    QString plikWynikowy;
    QString plikRaportu;
    std::string md5; // `OstatnieMD5`
    int64_t liczba = 0;
    int64_t suma = 0; // grosze
    int64_t bledne = 0; // input lines reported
    int LimitLinii = 3000;
};

// "<input>.wgs" beside the input, or in `Sciezka` when it is set.
QString NazwaPlikuWyjsciowego(const QString& wejscie, const std::string& sciezka);
QString NazwaPlikuRaportu(const QString& wejscie);

// The whole conversion of a file; the clock gives the ELIXIR date and the
// QVTX header's time.
WynikKonwersji KonwertujSzablonem(const Szablon& s, const QString& wejscie, const UstawieniaKonwersji& u,
                                  const PostepKonwersji& postep = {});

// The result window's upper pane for a conversion (Windows-1250 lines).
// Without any file written its heading says so and what to do.
std::vector<std::string> PodsumowanieKonwersji(const QString& plikWynikowy, const std::string& md5,
                                               const QString& plikUS, const std::string& md5US,
                                               const QString& plikRaportu, BrakPliku powod = BrakPliku::BrakPrzelewow);

// Reads a file in pieces and hands every line (CzytnikLinii: a byte-order
// mark before the first is dropped) to `linia`. False with the system's
// text when the file cannot be read.
bool CzytajLinie(const QString& sciezka, const std::function<void(std::string_view)>& linia, QString* blad);
