// Typed amount text: parsing, then every way the program shows, rounds or
// adds it up. Whatever parses stays within the range.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/amount.h"
#include "platform/pl_locale.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Amount::ParseError error = Amount::ParseError::Malformed;
    const auto a = Amount::parse(text, &error);
    if (!a) {
        (void)pl::amountError(text, error);
        return 0;
    }
    if (!a->isValid() || *a > Amount::max() || *a < -Amount::max())
        std::abort();
    if (Amount::parse(a->toGeneralString()) != a)
        std::abort(); // the grid's text must read back as the same amount
    (void)a->toString();
    (void)pl::formatCurrency(*a);
    (void)a->toGrosze();
    (void)Amount::fromDoubleUp(a->toDouble());
    (void)roundUp(a->toDouble() * 1e300);
    Amount sum;
    for (int i = 0; i < 100; ++i)
        sum += -*a;
    (void)pl::formatNumber(sum - *a);
    return 0;
}
