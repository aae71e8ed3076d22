// QVTX files taken in by the import: reading the orders, then what posting
// them does with each one (validation) and how the grid shows the amounts.
#include <cstdint>
#include <optional>
#include <string_view>

#include "bankfiles/qvtx_import.h"
#include "core/validation.h"
#include "platform/pl_locale.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const std::optional<int> nrR : {std::optional<int>(), std::optional<int>(3)}) {
        const ImportQVTX wynik = CzytajImportQVTX(bytes, nrR);
        Amount suma;
        for (TPrzelew p : wynik.przelewy) {
            if (p.KO)
                suma += *p.KO;
            (void)BazadBeforePost(p, nullptr);
        }
        (void)pl::formatCurrency(suma);
        OdbiorcaImportu o;
        o.rozpocznij = [] {};
        o.zapisz = [](const TPrzelew& p) {
            TPrzelew kopia = p;
            (void)BazadBeforePost(kopia, nullptr);
        };
        o.zatwierdz = [] {};
        o.wycofaj = [] {};
        (void)ZapiszImportQVTX(wynik.przelewy, o);
    }
    return 0;
}
