// NTLM challenges from a server or proxy header: the raw message bytes,
// sent through Base64 as the header would carry them.
#include <cstdint>
#include <string>
#include <string_view>

#include "update/net/net_mime.h"
#include "update/net/net_ntlm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    const TNTLM_Msg2_Info info = NtlmGetMessage2(Base64Encode(raw));
    // The header text itself, as any bytes.
    (void)NtlmGetMessage2(raw);
    if (info.Valid)
        (void)NtlmGetMessage3("", "host", "user", "pass", info.Challenge);
    return 0;
}
