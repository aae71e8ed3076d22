// The sentence a failed table operation shows: what did not happen and the
// Polish reason; SQLite's English text only where the reason says little,
// and never the statement.
#include "platform/db/errors.h"

#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <sqlite3.h>
#include <stdexcept>

namespace {

// One parameter row: the test name gtest shows, a callable that must throw, and the exact UTF-8
// sentence expected back.
struct Zdanie
{
    const char* name;
    // If this returns instead of throwing, the test fails with "nothing thrown" and no sentence is
    // checked.
    std::function<void()> rzuc;
    const char* tekst; // UTF-8
};

class PolishFailure : public ::testing::TestWithParam<Zdanie>
{
};

TEST_P(PolishFailure, TellsWhatDidNotHappenAndWhy)
{
    try {
        GetParam().rzuc();
        FAIL() << "nothing thrown";
    } catch (const std::exception& e) {
        // Every case passes the same prefix; the last two cases show that a PolishError or
        // FilterError is returned as its own sentence, with the prefix dropped.
        EXPECT_EQ(db::polishFailure("Nie zapisano pozycji", e), GetParam().tekst);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Db, PolishFailure,
    ::testing::Values(
        Zdanie{"fullDisk",
               [] {
                   // The SQL statement is handed to the error but must not reach the sentence;
                   // only the code picks the reason.
                   throw db::DbError(SQLITE_FULL, SQLITE_FULL, "database or disk is full",
                                     "UPDATE bazagl SET KO = ? WHERE rowid = ?");
               },
               "Nie zapisano pozycji: brak miejsca na dysku."},
        Zdanie{"triggerWithItsOwnText",
               [] {
                   // The extended code SQLITE_CONSTRAINT_TRIGGER picks the trigger reason, and the
                   // trigger's own text "refused by audit" is left out.
                   throw db::DbError(SQLITE_CONSTRAINT, SQLITE_CONSTRAINT_TRIGGER, "refused by audit",
                                     "DELETE FROM bazagl WHERE rowid = ?");
               },
               "Nie zapisano pozycji: plik tabeli odrzucił zapis pozycji (wyzwalacz dodany przez inny program)."},
        Zdanie{"readOnlyOnOpening",
               [] {
                   // An Io open error whose extended code is SQLITE_READONLY_DBMOVED still gets
                   // the read-only reason, and the file path in the message is not shown.
                   throw db::OpenError(db::OpenErrorKind::Io, "attempt to write a readonly database: /x/rach.sqlite",
                                       SQLITE_READONLY, SQLITE_READONLY_DBMOVED);
               },
               "Nie zapisano pozycji: brak dostępu do zapisu (plik lub folder tylko do odczytu)."},
        // A code without a Polish text: SQLite's message says more, its statement does not.
        Zdanie{"codeWithoutAPolishText",
               [] {
                   // SQLITE_ERROR has only the generic reason "(kod 1)", so SQLite's text follows
                   // after a blank line and the "Oryginalny komunikat:" header, while the UPDATE
                   // statement stays out.
                   throw db::DbError(SQLITE_ERROR, SQLITE_ERROR, "no such column: D3",
                                     "UPDATE bazagl SET D3 = ? WHERE rowid = ?");
               },
               "Nie zapisano pozycji: błąd bazy danych (kod 1).\n\nOryginalny komunikat:\nno such column: D3"},
        Zdanie{"faultOfTheLayer", [] { throw db::StateError("Dataset rach not in edit or insert mode"); },
               "Nie zapisano pozycji: błąd wewnętrzny tabeli.\n\nOryginalny komunikat:\nDataset rach not in edit or "
               "insert mode"},
        Zdanie{"valueTheFieldCannotTake", [] { throw db::ConversionError("KO", "12x"); },
               "Nie zapisano pozycji: niepoprawna wartość pola KO."},
        Zdanie{"outOfMemory", [] { throw std::bad_alloc(); }, "Nie zapisano pozycji: brak pamięci."},
        // Windows-1250 bytes are no detail a box could show.
        Zdanie{"detailThatIsNoUtf8",
               [] {
                   // These bytes are not valid UTF-8, so the expected sentence stops at the
                   // generic reason with no original message appended.
                   throw std::runtime_error("B\xB3\xB9"
                                            "d");
               },
               "Nie zapisano pozycji: błąd wewnętrzny tabeli."},
        // Already a whole Polish sentence: kept as it is.
        Zdanie{"toldInPolish",
               [] { throw db::PolishError("Nie zmieniono \u017cadnej pozycji: brak miejsca na dysku."); },
               "Nie zmieniono żadnej pozycji: brak miejsca na dysku."},
        Zdanie{"filter", [] { throw db::FilterError("Błąd w filtrze tabeli: nie ma pola XY"); },
               "Błąd w filtrze tabeli: nie ma pola XY"}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
