// An ELIXIR file shown in the file preview: its report and its fields.
#include <cstdint>
#include <string_view>

#include "bankfiles/elixir_drov_report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)RaportElixir(text, QStringLiteral("/tmp/A0312INT.1"));
    for (int n = 0; n <= 17; ++n)
        (void)PoleElixir(n, text);
    return 0;
}
