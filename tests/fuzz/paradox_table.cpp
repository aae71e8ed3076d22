// A version-1 table file found in the program folder at the first start,
// read whole and record after record: both give the same records, or both
// refuse the table for the same reason, and nothing comes after a refusal.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/paradox_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const paradox::Wynik w = paradox::czytaj(bytes);
    for (const auto& wiersz : w.tabela.wiersze)
        for (const auto& v : wiersz)
            if (const auto* d = std::get_if<int64_t>(&v))
                (void)paradox::data(*d);

    paradox::Czytnik c(bytes);
    std::vector<paradox::Wartosc> wiersz;
    size_t n = 0;
    while (c.nastepny(wiersz)) {
        if (w.blad == paradox::Blad::Brak && (n >= w.tabela.wiersze.size() || wiersz != w.tabela.wiersze[n]))
            std::abort();
        ++n;
    }
    if (c.blad() != w.blad || c.opis() != w.opis || c.nastepny(wiersz)
        || (w.blad == paradox::Blad::Brak && (n != w.tabela.wiersze.size() || c.pola().size() != w.tabela.pola.size())))
        std::abort();
    return 0;
}
