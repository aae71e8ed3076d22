#pragma once
// Conversion with a user template: each input line is cut into an order as
// the template describes, checked, and becomes a QVTX or ELIXIR line; bad
// lines go to the report. The input is read once, in pieces, and the output
// and report are written through temporary files, so a large input keeps
// memory flat and a failure leaves no half-written file. Bytes of 8-bit
// input pass through without code-page conversion; UTF-8 input is read as
// characters and written in ISO-8859-2, its bank lines and the template's
// alike. Nothing here throws.
#include "convert/line_reader.h"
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
    // The input's `KodowanieZnakow` as chosen: 4 reads it as UTF-8, any other
    // page passes its bytes through. A byte-order mark always means UTF-8.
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

    // One input line (without its end): its output lines (to be written in
    // order after the head) and its report lines.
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

private:
    std::string pole(std::string_view kod, std::string_view linia) const;
    bool pomin(std::string_view linia) const;
    std::string zamien(std::string linia) const;
    std::string rachunek(std::string_view linia) const;
    std::string naIso(std::string_view t) const;
    std::string doRaportu(std::string_view t) const;

    UstawieniaKonwersji m_u;
    bool m_utf8 = false;
    Szablon m_wIso; // with UTF-8 input: the template's texts in ISO-8859-2
    const Szablon& m_s;
    bool m_elixir = false;
    bool m_separator = false;
    bool m_jedenDoJednego = false;
    int m_limit = 3000;
    std::string m_data; // yyyymmdd of the ELIXIR lines
    std::string m_rachunekWinien, m_soWn;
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
