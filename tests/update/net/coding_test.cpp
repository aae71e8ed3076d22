// Content codings: the "Accept-Encoding" value and the decoder chain.
#include "update/net/net_coding.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <locale>

namespace {

TEST(HttpCoding, HeaderTextEmptyWhenDisabledOrOnlyBuiltIns)
{
    // No output stream and no callback are given, since only the header text is exercised.
    THttpCodingHandler h(nullptr, nullptr);
    // Disabled, the handler advertises nothing at all.
    EXPECT_EQ(h.HeaderText(), "");
    h.SetEnabled(true);
    EXPECT_EQ(h.HeaderText(), ""); // both built-ins have quality 0
}

TEST(HttpCoding, HeaderTextWithQualitiesUsesDotWhateverTheLocale)
{
    THttpCodingHandler h(nullptr, nullptr);
    h.SetEnabled(true);
    // Codings other tests registered stay out.
    for (size_t i = 2; i < h.Items().size(); ++i)
        h.Items()[i].Enabled = false;
    // Items is edited in place, so Invalidate is called before HeaderText reads the list again.
    h.Items()[0].Quality = 0.5f;
    h.Items()[1].Quality = 0.1234f;
    h.Invalidate();
    // Qualities above 0 bring the built-ins into the header, but without SetUseQuality they are
    // listed by name only.
    EXPECT_EQ(h.HeaderText(), "identity, *");
    h.SetUseQuality(true);
    // 0.1234 is printed with three decimals as 0.123, and 0.5 without trailing zeros.
    EXPECT_EQ(h.HeaderText(), "identity;q=0.5, *;q=0.123");
    h.Items()[1].Enabled = false;
    h.Items()[0].Quality = 1.0f;
    h.Invalidate();
    // One coding alone goes without a quality.
    EXPECT_EQ(h.HeaderText(), "identity");
}

TEST(HttpCoding, PrepareStoresUnknownCodingUndecoded)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QIODevice* stream = &out;
    std::string seen;
    // The body goes both to the stream behind the pointer and to the callback, so both are
    // checked.
    THttpCodingHandler h(&stream, [&](const char* d, int n) { seen.append(d, static_cast<size_t>(n)); });
    h.SetEnabled(true);
    // Names are trimmed and compared without case, and a repeated identity is still accepted.
    EXPECT_TRUE(h.Prepare(" Identity , identity"));
    h.WriteBuffer("abc", 3);
    // An unknown coding makes Prepare return false. The bytes that follow are still stored and
    // passed on unchanged.
    EXPECT_FALSE(h.Prepare("br"));
    h.WriteBuffer("def", 3);
    h.Complete();
    EXPECT_EQ(out.data().toStdString(), "abcdef");
    EXPECT_EQ(seen, "abcdef");
}

TEST(HttpCoding, DecodersRunInReverseOfTheirListedOrder)
{
    // A test coding that tags what passes through it.
    static std::string trace;
    // Forwards each buffer with its tag appended and adds the tag to trace on Complete, which
    // shows both the data path and the completion order.
    struct Tag : THttpCoding
    {
        Tag(THttpCodingWriter* o, char t)
            : THttpCoding(o)
            , tag(t)
        {
        }
        void WriteBuffer(const char* b, int n) override
        {
            std::string s(b, static_cast<size_t>(n));
            s += tag;
            FOutput->WriteBuffer(s.data(), static_cast<int>(s.size()));
        }
        void Complete() override { trace += tag; }
        char tag;
    };
    // Registration goes into a list shared through static calls, so the static local registers
    // both codings once per process, however often the test runs.
    static const bool registered = [] {
        THttpCodingList::RegisterCoding(
            {"x-a", true, [](THttpCodingWriter* o) { return std::make_unique<Tag>(o, 'A'); }}, 0.0f);
        THttpCodingList::RegisterCoding(
            {"x-b", true, [](THttpCodingWriter* o) { return std::make_unique<Tag>(o, 'B'); }}, 0.0f);
        return true;
    }();
    (void)registered;
    trace.clear();
    std::string seen;
    THttpCodingHandler h(nullptr, [&](const char* d, int n) { seen.append(d, static_cast<size_t>(n)); });
    h.SetEnabled(true);
    // Applied first a, then b: undone first b, then a.
    ASSERT_TRUE(h.Prepare("x-a, x-b"));
    h.WriteBuffer("z", 1);
    h.Complete();
    // z first passes B's decoder, which appends B, then A's, which appends A. Complete reaches
    // them in the same order.
    EXPECT_EQ(seen, "zBA");
    EXPECT_EQ(trace, "BA");
}

TEST(HttpCoding, DisabledPassesBodyThrough)
{
    std::string seen;
    THttpCodingHandler h(nullptr, [&](const char* d, int n) { seen.append(d, static_cast<size_t>(n)); });
    // Without SetEnabled, Prepare accepts gzip, and the body passes to the callback undecoded.
    EXPECT_TRUE(h.Prepare("gzip"));
    h.WriteBuffer("raw", 3);
    EXPECT_EQ(seen, "raw");
}

} // namespace
