/*
 * Builds and drives a chain of content decoders for an HTTP body. A process-wide registry lists
 * the decoder classes, and each handler copies that list when it is built. Prepare turns a
 * Content-Encoding value into a chain ending in a writer that feeds the received stream and the
 * document callback. WriteBuffer and Complete then push bytes and the end of the body through that
 * chain. HeaderText makes the matching Accept-Encoding value and caches it until a setter or
 * Invalidate marks it dirty.
 */
#include "update/net/net_coding.h"

#include "update/net/net_library.h"

#include <QIODevice>

#include <cmath>

namespace {

// Passes data on unchanged; "*" does the same when a server names it.
class PassThrough : public THttpCoding
{
public:
    using THttpCoding::THttpCoding;
    void WriteBuffer(const char* buffer, int length) override { FOutput->WriteBuffer(buffer, length); }
};

std::vector<THttpCodingList::Entry>& registry()
{
    // The function-local static is built on first use, so "identity" and "*" are listed before any
    // RegisterCoding call adds to them.
    static std::vector<THttpCodingList::Entry> list = [] {
        std::vector<THttpCodingList::Entry> l;
        const auto make = [](THttpCodingWriter* out) { return std::make_unique<PassThrough>(out); };
        l.push_back({{"identity", true, make}, 0.0f});
        l.push_back({{"*", true, make}, 0.0f});
        return l;
    }();
    return list;
}

// "0.###" with "." whatever the program's decimal separator.
std::string formatQuality(float q)
{
    // Keeps at most three decimals and trims trailing zeros: 0.5 becomes "0.5", 0.05 becomes
    // "0.05" and 1 becomes "1".
    const long long n = std::llround(static_cast<double>(q) * 1000.0);
    std::string s = std::to_string(n / 1000);
    long long frac = n % 1000;
    if (frac != 0) {
        std::string f = std::to_string(frac);
        f.insert(0, 3 - f.size(), '0');
        while (!f.empty() && f.back() == '0')
            f.pop_back();
        s += "." + f;
    }
    return s;
}

} // namespace

void THttpCodingList::RegisterCoding(const THttpCodingClass& cls, float quality)
{
    // Handlers copy the registry when they are constructed, so a coding registered later is seen
    // only by handlers built after it.
    registry().push_back({cls, quality});
}

const std::vector<THttpCodingList::Entry>& THttpCodingList::Entries()
{
    return registry();
}

class THttpCodingHandler::PlainWriter : public THttpCodingWriter
{
public:
    PlainWriter(QIODevice** stream, DocDataFn fn)
        : FStream(stream)
        , FDocData(std::move(fn))
    {
    }
    void WriteBuffer(const char* buffer, int length) override
    {
        // The stream pointer is read on every write, so whichever stream the client holds at that
        // moment gets the bytes. A null stream is skipped, and the callback still runs.
        if (FStream && *FStream)
            (*FStream)->write(buffer, length);
        if (FDocData)
            FDocData(buffer, length);
    }

private:
    QIODevice** FStream;
    DocDataFn FDocData;
};

THttpCodingHandler::THttpCodingHandler(QIODevice** rcvdStream, DocDataFn onDocData)
    : FPlain(std::make_unique<PlainWriter>(rcvdStream, std::move(onDocData)))
    , FTarget(FPlain.get())
{
    for (const auto& e : THttpCodingList::Entries())
        FItems.push_back({e.Class, true, e.Quality});
}

THttpCodingHandler::~THttpCodingHandler() = default;

void THttpCodingHandler::SetEnabled(bool v)
{
    FEnabled = v;
    FDirty = true;
}

void THttpCodingHandler::SetUseQuality(bool v)
{
    FUseQuality = v;
    FDirty = true;
}

std::string THttpCodingHandler::HeaderText()
{
    // When the handler is disabled the result is empty, whatever is cached.
    if (!FEnabled)
        return {};
    if (!FDirty)
        return FHeaderText;
    std::string text;
    int enabled = 0;
    for (const auto& i : FItems)
        if (i.Enabled && i.Class.Active)
            ++enabled;
    for (const auto& i : FItems) {
        if (!i.Enabled || !i.Class.Active)
            continue;
        // With the default registry, where identity and "*" both have quality 0, this gives
        // "identity;q=0, *;q=0" when quality is used. Without quality it gives "" because only
        // items with quality above 0 are listed.
        if (FUseQuality && enabled >= 2) {
            text += (text.empty() ? "" : ", ") + i.Class.Coding + ";q=" + formatQuality(i.Quality);
        } else if (i.Quality > 0) {
            text += (text.empty() ? "" : ", ") + i.Class.Coding;
        }
    }
    FHeaderText = text;
    FDirty = false;
    return FHeaderText;
}

void THttpCodingHandler::ClearChain()
{
    FTarget = FPlain.get();
    FChain.clear();
}

bool THttpCodingHandler::Prepare(const std::string& contentEncoding)
{
    ClearChain();
    if (!FEnabled || contentEncoding.empty())
        return true;
    size_t from = 0;
    // The condition `from <= size` also reads the piece after a trailing comma, so "gzip," asks
    // for an empty name as well.
    while (from <= contentEncoding.size()) {
        const auto comma = contentEncoding.find(',', from);
        const std::string name
            = netlib::trim(std::string_view(contentEncoding)
                               .substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        from = comma == std::string::npos ? contentEncoding.size() + 1 : comma + 1;
        // The last registered class of that name wins.
        const THttpCodingItem* found = nullptr;
        for (const auto& i : FItems)
            if (netlib::sameText(i.Class.Coding, name))
                found = &i;
        // An unknown name drops the whole chain, so the body then reaches the plain writer
        // undecoded and the false result reports it.
        if (!found || !found->Class.Create) {
            ClearChain();
            return false;
        }
        FChain.push_back(found->Class.Create(FTarget));
        // Each new decoder writes into the previous target, so for "a, b" the raw bytes enter b,
        // which passes them to a, which passes them to the plain writer.
        FTarget = FChain.back().get();
    }
    return true;
}

void THttpCodingHandler::Complete()
{
    // The decoders are completed from the one receiving raw bytes inward, so each one flushes its
    // rest into a stage that has not yet completed.
    for (auto it = FChain.rbegin(); it != FChain.rend(); ++it)
        (*it)->Complete();
}

void THttpCodingHandler::WriteBuffer(const char* buffer, int length)
{
    FTarget->WriteBuffer(buffer, length);
}
