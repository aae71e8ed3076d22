// The code-page tables against iconv, the independent peer.
#include "../peer/iconv_peer.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace {

using peer::iconv;

struct PageCase
{
    const char* name;
    cp::Page page;
    const char* iconvName;
};

class CodePageVsIconv : public ::testing::TestWithParam<PageCase>
{
};

TEST_P(CodePageVsIconv, EveryDefinedByteDecodesAsIconvDoes)
{
    const auto& c = GetParam();
    int compared = 0;
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        const auto peer = iconv(c.iconvName, "UTF-8", one);
        if (!peer)
            continue; // undefined in the page: we keep the byte, iconv refuses
        const QString ours = cp::toUnicode(one, c.page);
        EXPECT_EQ(ours.toUtf8().toStdString(), *peer) << c.name << " byte " << b;
        // and back again
        EXPECT_EQ(cp::fromUnicode(ours, c.page), one) << c.name << " byte " << b;
        ++compared;
    }
    EXPECT_GE(compared, 250);
}

INSTANTIATE_TEST_SUITE_P(Pages, CodePageVsIconv,
                         ::testing::Values(PageCase{"cp1250", cp::Page::Cp1250, "CP1250"},
                                           PageCase{"iso88592", cp::Page::Iso88592, "ISO-8859-2"},
                                           PageCase{"cp852", cp::Page::Cp852, "CP852"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(CodePage, PageToPageMatchesIconvAndReplacesWhatTheTargetLacks)
{
    // Every Windows-1250 byte that ISO-8859-2 can hold converts as iconv does.
    for (int b = 0x80; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        if (!iconv("CP1250", "UTF-8", one))
            continue; // undefined in Windows-1250
        const auto peer = iconv("CP1250", "ISO-8859-2", one);
        const std::string ours = cp::convert(one, cp::Page::Cp1250, cp::Page::Iso88592);
        if (peer)
            EXPECT_EQ(ours, *peer) << "byte " << b;
        else
            EXPECT_EQ(ours, "?") << "byte " << b;
    }
}

TEST(CodePage, Utf8RoundTripAndBadInput)
{
    const std::string polish = "za\xBF\xF3\xB3\xE6 g\xEA\x9C\x6C\xB9 ja\x9F\xF1"; // zażółć gęślą jaźń
    const std::string utf8 = cp::cp1250ToUtf8(polish);
    EXPECT_EQ(utf8, "za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85 ja\xC5\xBA\xC5\x84");
    EXPECT_EQ(cp::utf8ToCp1250(utf8), polish);
    EXPECT_TRUE(cp::isValidUtf8(utf8));
    // A lone continuation byte, a truncated sequence and a character outside
    // Windows-1250 each become one '?'.
    EXPECT_EQ(cp::utf8ToCp1250("a\x80z"), "a?z");
    EXPECT_EQ(cp::utf8ToCp1250("a\xC5"), "a?");
    EXPECT_EQ(cp::utf8ToCp1250("\xE6\x97\xA5"), "?");
    EXPECT_FALSE(cp::isValidUtf8("\xC0\xAF")); // overlong
}

} // namespace
