// A version-1 table file found in the program folder at the first start.
#include <cstdint>
#include <string_view>

#include "platform/paradox_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const paradox::Wynik w = paradox::czytaj(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& wiersz : w.tabela.wiersze)
        for (const auto& v : wiersz)
            if (const auto* d = std::get_if<int64_t>(&v))
                (void)paradox::data(*d);
    return 0;
}
