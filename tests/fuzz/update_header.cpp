// The first bytes of an unpacked update, as the unpacker checks them before
// it goes on: any bytes are refused with a message or taken, never read
// past their end.
#include <cstdint>
#include <vector>

#include "update/self_update.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input's size, so reads past its end are caught.
    const std::vector<char> bytes(data, data + size);
    try {
        upd::SprawdzNaglowek(bytes.data(), static_cast<qint64>(bytes.size()));
    } catch (const upd::EAktualizacja&) {
    }
    return 0;
}
