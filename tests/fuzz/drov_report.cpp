// The bank's DROV invoice and ledger files shown in the file preview.
#include <cstdint>
#include <string_view>

#include "bankfiles/elixir_drov_report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)RaportDROV(text, QStringLiteral("/tmp/drov.txt"));
    (void)RaportDROVKsiegowania(text, QStringLiteral("/tmp/drov.csv"));
    (void)ZnakiUtf8(text, 71, 140);
    return 0;
}
