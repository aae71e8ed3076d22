// Typed amount text: parsing, then every way the program shows or rounds it.
#include <cstdint>
#include <string_view>

#include "platform/amount.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto a = Amount::parse(text)) {
        (void)a->toString();
        (void)a->toGeneralString();
        (void)a->toGrosze();
    }
    return 0;
}
