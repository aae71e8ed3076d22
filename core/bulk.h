#pragma once
// Changes to many orders at once, and the marking of orders for export.
// Every walk takes the keys of its rows first and visits each of them once,
// in one transaction, with views suspended and the serial-work flags set, so
// a change of the field the view is filtered or sorted by skips nothing. The
// view is rebuilt once at the end and the cursor goes back to its row (the
// first row when that row has left the view). Failures throw db::Error; the
// transaction is then rolled back and nothing is changed. A failed write (a
// full disk, say) is a db::PolishError: what() says so in Polish (UTF-8).
// Standard headers first: moc's preprocessor trips over <compare> otherwise.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/amount.h"
#include "platform/db/table.h"

// Called after each row of a walk with the number of rows done.
using PostepSerii = std::function<void(int)>;

struct WynikSerii
{
    int zmienione = 0; // rows posted
    int pominiete = 0; // rows left as they were
};

// Every key of the view, in view order.
std::vector<db::Bookmark> KluczeWidoku(const db::Table& t);

// The rows a bulk command changes: every row in view when at most
// ProgZaznaczenia rows are selected, else the selected rows still in view.
std::vector<db::Bookmark> WierszeDoZmiany(const db::Table& t, const std::vector<db::Bookmark>& wybrane);

// The walk: for each key the row is put in edit state and `ustaw` sets the
// command's fields; it returns false to leave the row as it was.
WynikSerii Seria(db::Table& t, const std::vector<db::Bookmark>& klucze, const std::function<bool(db::Table&)>& ustaw,
                 const PostepSerii& postep = {});

// The commands.
WynikSerii UstawZapis(db::Table& t, const std::vector<db::Bookmark>& klucze, bool zaznacz,
                      const PostepSerii& postep = {});
WynikSerii UstawKwote(db::Table& t, const std::vector<db::Bookmark>& klucze, Amount kwota,
                      const PostepSerii& postep = {});
// `pole` is "TO" or "RF"; `tekst` is Windows-1250.
WynikSerii UstawTekst(db::Table& t, const std::vector<db::Bookmark>& klucze, const std::string& pole,
                      const std::string& tekst, const PostepSerii& postep = {});
// Only payee accounts of the old form change; the others are counted as skipped.
WynikSerii UstawKontoKosztow(db::Table& t, const std::vector<db::Bookmark>& klucze, const std::string& konto,
                             const PostepSerii& postep = {});
WynikSerii UstawRachunekWlasny(db::Table& t, const std::vector<db::Bookmark>& klucze, int nrRachunku,
                               const PostepSerii& postep = {});

// A payee account of the old form: after trimming, an 8-digit sort code and "-".
bool CzyRachunekWStarejFormie(std::string_view id);
// The account with its cost part replaced: the first 9 characters of the
// trimmed account followed by `konto`; nullopt for an account not of the old form.
std::optional<std::string> KontoZKosztami(std::string_view id, std::string_view konto);

// Deletes the rows of these keys in one transaction; returns how many went.
int UsunWiersze(db::Table& t, const std::vector<db::Bookmark>& klucze, const PostepSerii& postep = {});

// The delete question for n selected rows (Windows-1250): one row below 2,
// else the Polish plural forms.
std::string PytanieOUsuniecie(int n);

// The one-row mark toggle: "N" becomes "T", anything else "N".
std::string PrzeciwnyZapis(const std::string& zapis);
