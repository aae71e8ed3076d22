#pragma once
// The built-in conversion: a file of one of the seven formats is checked
// record by record and turned into a signed QVTX file with its tax-office
// file, or one ELIXIR file, with a report line for every problem found.
// No window here: the caller passes the template window's choices and a way
// to ask for the code page.
#include "convert/builtin_formats.h"
#include "convert/generic_converter.h"
#include "convert/line_reader.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct UstawieniaKonwersjiWbudowanej
{
    int FormatWbudowany = fUNI;
    // The template window's edits, Windows-1250.
    std::string NA_WN, UL_WN, PT_WN;
    std::string Separator;
    bool plikElixir = false; // `TypPliku`'s second entry
    // The code-page dialog for the input file: page 1-4, or 0 for none.
    // Unset: the page the file's letters show (what the dialog preselects).
    std::function<int(const QString& plik)> WybierzKodowanie;
};

struct WynikKonwersjiWbudowanej
{
    QString plikWyjsciowy; // the main file written, or empty
    QString plikUS; // the tax-office file written, or empty
    // The report, always written beside the input ("<input>.rap"); when it
    // could not be, `bladRaportu` says why.
    QString plikRaportu;
    bool raportZapisany = false;
    QString bladRaportu;
    // An error box to show (Windows-1250, "\n" between lines); empty when none.
    std::string blad;
    bool anulowano = false; // stopped through `postep`: nothing written, no report
    std::optional<std::string> OstatnieMD5, OstatnieMD5US; // set for the files written
    BrakPliku powod = BrakPliku::Nie; // why no file was written
};

// `wyjscie` is the proposed output name. Sets app().OstatnieMD5 and
// OstatnieMD5US for the files written. The input is read once, in pieces,
// and what the records give waits in temporary files, so memory stays flat
// whatever the input's size; no output replaces an older file until both
// are whole. `postep` is told the bytes read and may stop the run.
WynikKonwersjiWbudowanej KonwertujPlikWbudowany(const QString& wejscie, const QString& wyjscie,
                                                const UstawieniaKonwersjiWbudowanej& u,
                                                const PostepKonwersji& postep = {});

// The record checksum of UNI, UNZ and DBF records (others pass).
bool SprawdzSumeKontrolna(std::string_view rekord, int format);
// The checksum a record's fields 1 to n-1 give.
std::string SumaKontrolna(const std::vector<std::string>& pola, int n, int a);
// True when an amount text (decimal comma) is malformed.
bool BlednaKwota(std::string_view text);
std::string ObetnijZeraZLewej(std::string_view text);

// An amount text with decimal comma read exactly: its value times 100 as a
// whole number of grosze and, when not whole or too large, the text the
// amount shows as (general format, 15 digits).
struct KwotaRekordu
{
    int64_t grosze = 0;
    std::string tekst; // shortest form of the value times 100
    bool ujemna = false;
};
std::optional<KwotaRekordu> KwotaRazy100(std::string_view text);

// The złoty sum of the report: grosze / 100 in the shortest form, "12,5".
std::string ZlotyKrotko(int64_t grosze);
