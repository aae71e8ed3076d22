// The template file WGS.cfg as read from disk: every section is loaded, and
// what a loaded template writes must load back to the same template.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "convert/template_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ListaLinii linie = LinieZBajtow(bytes);
    const auto nazwy = NazwySekcji(linie);
    for (size_t i = 0; i < nazwy.size() && i < 8; ++i) {
        Szablon s;
        const auto w = WczytajSzablon(linie, nazwy[i], s);
        if (!w.znaleziony || !w.ok)
            continue;
        ListaLinii zapis;
        ZapiszSekcje(s, zapis);
        Szablon ponownie;
        const auto p = WczytajSzablon(LinieZBajtow(BajtyZLinii(zapis)), s.SNazwa, ponownie);
        if (!p.znaleziony || !p.ok || !(ponownie == s))
            std::abort();
    }
    UsunWszystkieSekcje(nazwy.empty() ? std::string() : nazwy.front(), linie);
    (void)BajtyZLinii(linie);
    return 0;
}
