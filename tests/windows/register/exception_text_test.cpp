// What the user reads of an exception: our own Windows-1250 texts and the
// UTF-8 that file names and SQLite bring, each decoded as what it is.
#include "platform/ui/msgbox.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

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
    const std::runtime_error e(GetParam().what);
    EXPECT_EQ(msg::exceptionText(e), QString::fromUtf8(GetParam().shown));
}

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

} // namespace
