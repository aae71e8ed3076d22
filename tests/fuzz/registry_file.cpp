// The registry file: any bytes load, and what is saved loads back the same.
#include <cstdint>
#include <string_view>

#include "platform/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    registry::Store s;
    s.fromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string saved = s.toBytes();
    registry::Store again;
    again.fromBytes(saved);
    if (again.toBytes() != saved)
        __builtin_trap();
    for (const auto& key : s.keys())
        for (const auto& name : s.valueNames(key))
            if (s.value(key, name) != again.value(key, name))
                __builtin_trap();
    return 0;
}
