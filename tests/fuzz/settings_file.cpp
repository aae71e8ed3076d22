// The settings file wirgo.ini: any bytes give settings, and the settings
// written back read back unchanged.
#include <cstdint>
#include <string_view>

#include "core/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto read = UstawieniaZBajtow(std::string_view(reinterpret_cast<const char*>(data), size));
    const auto again = UstawieniaZBajtow(UstawieniaNaBajty(read.ustawienia));
    if (!(again.ustawienia == read.ustawienia))
        __builtin_trap();
    return 0;
}
