#pragma once
// QVTX bank file lines and the signature rule. The builders take values that
// are already prepared (cleaned, Windows-1250) and return one line without
// its CR LF, every text in the bank's page (ISO-8859-2, no control byte).
// Pure functions; nothing here fails.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Program name and version in the header of a file the export wizard writes
// (the converters write "wirgos.exe").
inline constexpr const char* kProgramQVTX = "wirgo.exe";
inline constexpr const char* kWersjaQVTX = "2.37";
// The line the template converter adds to the signed text when `md55` is off.
inline constexpr const char* kSolSzablonu = "wendoal";

// Operation codes of the lines.
inline constexpr int kKodObciazenia = 593; // debit of an ordinary or salary transfer, collective debit
inline constexpr int kKodObciazeniaZUS = 840;
inline constexpr int kKodObciazeniaUS = 842;
inline constexpr int kKodUznania = 43;

// One order's values as they go into a bank file: cleaned, trimmed, amount in
// whole grosze, operation code settled. Windows-1250.
struct WartosciZlecenia
{
    int64_t Nr = 0; // key of the order's row
    int64_t KO = 0; // grosze
    int SO = kKodUznania;
    bool ZUS = false; // `ZS` "T": the line carries the social-insurance part
    std::string ID, NA, UL, PT, TO, PA;
    std::string TD, ND, NP, TW, D1, D2, D3, OK, SY, RF;
};

// One own account's values: number normalised, `PA` empty when unset or
// "brak", all cleaned. Windows-1250.
struct WartosciRachunku
{
    int64_t Nr_r = 0;
    std::string Nr_rach, Opis, PA, RF;
};

// The payer's name, street and town from the settings, cleaned.
struct DanePlatnika
{
    std::string NA, UL, PT;
};

// ":QVTX:1.0:" (":US:1.0:" for a tax-office file), sort code, "yyyymmdd",
// "hhmm", program, version, ":".
std::string NaglowekQVTX(bool plikUS, std::string_view kodRozliczeniowy, std::string_view data, std::string_view czas,
                         std::string_view program = kProgramQVTX);

// Credit line of an ordinary or salary order (type 1); `PA` only with `opcjaPA`.
std::string LiniaPrzelewuQVTX(const WartosciZlecenia& w, bool opcjaPA);
// The social-insurance part that ends a type 2 line, from "ZST" on.
std::string LiniaZUSQVTX(const WartosciZlecenia& w);
// The tax part that ends a type 3 line (no marker tag).
std::string LiniaUSQVTX(const WartosciZlecenia& w);
// Credit line of a social-insurance order (type 2).
std::string LiniaUznaniaZUSQVTX(const WartosciZlecenia& w, bool opcjaPA);
// Credit line of a tax-office order (type 3).
std::string LiniaUznaniaUSQVTX(const WartosciZlecenia& w);
// The credit line an order gets: type 3 in a tax-office file, else type 2 for
// a social-insurance order, else type 1.
std::string LiniaUznaniaQVTX(const WartosciZlecenia& w, bool plikUS, bool opcjaPA);

// Code of an order's own debit line (type 4): 842 in a tax-office file, 840
// for code 340, else 593, or 43 in the variant KVD.
int KodLiniiWn(const WartosciZlecenia& w, bool plikUS, bool opcjaKVD);
// Debit line of one order (types 4 and 5): the own account, its `PA` only
// with `opcjaPA`, the payer, the order's title and, when `zRF`, its reference.
std::string LiniaWnQVTX(const WartosciZlecenia& w, const WartosciRachunku& r, const DanePlatnika& p, int kod,
                        bool opcjaPA, bool zRF);
// Collective debit line of one own account (type 6) for `sumaGroszy`.
std::string LiniaZbiorczaQVTX(const WartosciRachunku& r, const DanePlatnika& p, int64_t sumaGroszy, bool opcjaKVD);

// ":count:sum:".
std::string StopkaQVTX(int64_t liczbaLinii, int64_t sumaGroszy);

// The text a signature covers: every line followed by CR LF.
std::string TekstLinii(const std::vector<std::string>& linie);
// `PodpisMD5`: the MD5 text of the lines (each with CR LF) and, when given,
// one added line with its own CR LF that is not part of the file.
std::string PodpisMD5(const std::vector<std::string>& linie, std::optional<std::string_view> dodatkowaLinia = {});
// The added line of a wizard file when `md55` is off: header date and time.
std::string LiniaDatyCzasu(std::string_view data, std::string_view czas);
