// What the user reads of an exception: our own Windows-1250 texts and the
// UTF-8 that file names and SQLite bring, each decoded as what it is.
#include "platform/db/errors.h"
#include "platform/ui/application.h"
#include "platform/ui/msgbox.h"

#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdexcept>

namespace {

// One case: name becomes the test's suffix, what holds the bytes given to the exception, and shown
// holds the UTF-8 the result must equal.
struct Tekst
{
    const char* name;
    const char* what; // the exception's bytes
    const char* shown; // UTF-8 of what the box must show
};

class ExceptionText : public ::testing::TestWithParam<Tekst>
{
};

TEST_P(ExceptionText, DecodesTheBytesAsWhatTheyAre)
{
    // what() of a std::runtime_error returns the same characters it was built from, so
    // msg::exceptionText sees exactly the case's bytes.
    const std::runtime_error e(GetParam().what);
    // Comparing against fromUtf8(shown) passes only if exceptionText chose the right decoding for
    // each case: ASCII as is, lone high bytes as the code page, and a valid UTF-8 sequence such as
    // the file name left as UTF-8.
    EXPECT_EQ(msg::exceptionText(e), QString::fromUtf8(GetParam().shown));
}

// Adjacent literals are split after a hex escape because escapes are greedy: "\xB9d" would be one
// escape, while "\xB9" "d" keeps the letter. The name lambda makes each case's name its suffix, so
// names must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Windows, ExceptionText,
    ::testing::Values(Tekst{"ascii", "Index not found: nrach", "Index not found: nrach"},
                      Tekst{"windows1250", "'\xBF\xF3\xB3\xE6 z\xB3' is not a valid value for field KO",
                            "'żółć zł' is not a valid value for field KO"},
                      Tekst{"windows1250Capitals",
                            "B\xB3\xB9"
                            "d \x8C\x8F\xAF\xA3",
                            "Błąd ŚŹŻŁ"},
                      Tekst{"utf8FileName", "Table file not found: /home/ania/Pulpit/żółw/bazagl.sqlite",
                            "Table file not found: /home/ania/Pulpit/żółw/bazagl.sqlite"},
                      Tekst{"nonBreakingSpace",
                            "1\xA0"
                            "234,00 z\xB3",
                            "1\u00A0234,00 zł"}),
    [](const auto& p) { return std::string(p.param.name); });

// What no handler caught reaches the one box at the top: a table's failure
// in Polish, without SQLite's text or statement.
struct Nieobsluzony
{
    // Name, a callable that throws what the top handler must report, and the expected UTF-8 text.
    const char* name;
    std::function<void()> rzuc;
    const char* shown; // UTF-8
};

class UncaughtError : public ::testing::TestWithParam<Nieobsluzony>
{
protected:
    // Each case starts a fresh box script with no answers and ends it afterward, so the size check
    // below counts only the boxes this case produced.
    void SetUp() override { msg::scriptForTests({}); }
    void TearDown() override { msg::endScriptForTests(); }
};

TEST_P(UncaughtError, ShowsOneErrorBox)
{
    // PokazNieobsluzonyBlad is called inside the catch block, where the exception is still in
    // flight, including the int that derives from nothing.
    try {
        GetParam().rzuc();
    } catch (...) {
        PokazNieobsluzonyBlad();
    }
    // ASSERT, not EXPECT, so that index 0 below is never read from an empty list.
    ASSERT_EQ(msg::shownForTests().size(), 1u);
    EXPECT_EQ(msg::shownForTests()[0].kind, msg::Kind::Error);
    // toStdString yields UTF-8, so the box text is compared byte by byte with shown.
    EXPECT_EQ(msg::shownForTests()[0].text.toStdString(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, UncaughtError,
    ::testing::Values(
        Nieobsluzony{
            "tableBusy",
            [] { throw db::DbError(SQLITE_BUSY, SQLITE_BUSY, "database is locked", "SELECT rowid FROM bazagl"); },
            "Nie wykonano polecenia: tabela jest używana przez inny program."},
        Nieobsluzony{"tableInWrongState", [] { throw db::StateError("Dataset bazagl not in edit or insert mode"); },
                     "Nie wykonano polecenia: błąd wewnętrzny tabeli.\n\nOryginalny komunikat:\nDataset bazagl not "
                     "in edit or insert mode"},
        Nieobsluzony{"ourOwnText",
                     [] {
                         // Literal split after the hex escape so the following letter stays a
                         // letter.
                         throw std::runtime_error("B\xB3\xB9"
                                                  "d zapisu");
                     },
                     "Błąd zapisu"},
        Nieobsluzony{"notAnException", [] { throw 7; }, "Nieznany błąd programu."}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
