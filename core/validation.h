#pragma once
// Checks run before every post of an order (`bazagl`) or an own account
// (`rach`), whoever posts. They never refuse a row: they complete derived
// fields, normalise a few values and clear the export mark of a row with
// errors. What to tell the user comes back as data; the window that posted
// shows it. Reads the mode flags of app() and the clock of clk::now().
#include "core/records.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Highest amount in złoty a bank file can carry.
inline constexpr Amount kKwotaMaksymalna = Amount::fromZloty(2147483644);

// What the entry window's controls hold when it posts. Only the entry window
// fills one; every other poster passes none. Texts are Windows-1250.
struct EntryContext
{
    int TypPrzelewu = -1; // operation type index 0..3, -1 none selected
    int TytPlatn = -1; // ZUS title index 0..3 (titles 51..54), -1 none
    // Tax-period combos as shown; a hidden combo gives an empty text.
    std::string OKRok, OKTyp, OKre1, OKre2;
    std::string NIP; // text of the NIP edit
    std::optional<std::string> TypDokum; // selected identifier-type item, none = nullopt
    std::string NrDokum; // text of the identifier-number edit
    std::optional<std::string> TypWpl; // selected payment-type item, none = nullopt
    std::optional<int> Nr_r; // own-account chooser's key, none = nullopt
};

enum class NoticeKind { Error, Warning, Information };

// One message box to show: kind (OK button) and Windows-1250 text. Lines of a
// composed text are joined with "\r"; the window turns them into line breaks.
struct Notice
{
    NoticeKind kind;
    std::string text;
};

struct OrderValidation
{
    std::vector<std::string> lines; // every failed check in order, the warning among them
    bool error = false; // some line is an error
    bool warning = false; // the tax-office warning is among the lines
    std::optional<Notice> notice; // the box to show, if any
};

struct AccountValidation
{
    std::vector<std::string> failed; // text of every failed check, in order
    std::vector<Notice> notices; // the boxes to show, in order
};

// Before-post of `bazagl`: completes and checks the row in place. `ctx` is
// taken over only when it is given and EdycjaZFormularza is set.
OrderValidation BazadBeforePost(TPrzelew& row, const EntryContext* ctx);

// Before-post of `rach`: checks the row in place and fills the defaults.
AccountValidation RachunkiBeforePost(TRachunekWlasny& row);
// After-insert of `rach`: a new own account starts marked.
void RachunkiAfterInsert(TRachunekWlasny& row);

// A declaration period MMRRRR: the month (characters 1-2) and the year
// (characters 3-6), each given only when those characters are digits alone.
struct OkresDeklaracji
{
    std::optional<int> miesiac;
    std::optional<int> rok;
};
OkresDeklaracji CzytajOkresDeklaracji(std::string_view mmrrrr);

// The social-insurance institution's accounts by payment title 51..54.
// `kompaktowy` and `stary` are empty where a title has no such form.
struct KontoZUS
{
    int tytul;
    const char* grupowany; // stored form
    const char* cyfry; // 26 digits
    const char* kompaktowy; // form the entry window fills for 51..53
    const char* stary; // pre-NRB form
};
inline constexpr KontoZUS KontaZUS[4] = {
    {51, "83 1010 1023 0000 2613 9510 0000", "83101010230000261395100000", "83 10101023 0000261395100000",
     "10101023-26-139-51-111"},
    {52, "78 1010 1023 0000 2613 9520 0000", "78101010230000261395200000", "78 10101023 0000261395200000",
     "10101023-26-139-52-111"},
    {53, "73 1010 1023 0000 2613 9530 0000", "73101010230000261395300000", "73 10101023 0000261395300000",
     "10101023-26-139-53-111"},
    {54, "68 1010 1023 0000 2613 9540 0000", "68101010230000261395400000", "", ""},
};
