/*
 * Builds and parses NTLM version 1 messages as little-endian byte strings: Header lays down the
 * zero-filled fixed part, AddBuffer appends each payload item and points its security buffer at
 * it, and the finished message goes out as Base64. NtlmGetMessage2 reads the server's challenge,
 * bounds-checking every buffer through Buffer, and NtlmGetMessage3 answers it with NtlmResponse
 * over the LM and NT password hashes.
 */
#include "update/net/net_ntlm.h"

#include <cstring>

#include "update/net/net_des.h"
#include "update/net/net_md4.h"
#include "update/net/net_mime.h"

namespace {

const char kSignature[8] = {'N', 'T', 'L', 'M', 'S', 'S', 'P', '\0'};

// Writes into bytes that must already exist; the string is sized by Header, and nothing here grows
// it.
void Put16(std::string& m, size_t at, unsigned v)
{
    m[at] = char(v & 0xff);
    m[at + 1] = char((v >> 8) & 0xff);
}

void Put32(std::string& m, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        m[at + i] = char((v >> (8 * i)) & 0xff);
}

unsigned Get16(std::string_view m, size_t at)
{
    return unsigned(uint8_t(m[at])) | unsigned(uint8_t(m[at + 1])) << 8;
}

uint32_t Get32(std::string_view m, size_t at)
{
    return uint32_t(Get16(m, at)) | uint32_t(Get16(m, at + 2)) << 16;
}

// A security buffer: length, the same as maximum, offset; the data appended.
void AddBuffer(std::string& m, size_t header, std::string_view data)
{
    Put16(m, header, unsigned(data.size()));
    Put16(m, header + 2, unsigned(data.size()));
    // The offset is the current length, so the data lands exactly where the header says; headers
    // must lie inside the fixed part sized by Header.
    Put32(m, header + 4, uint32_t(m.size()));
    m.append(data);
}

// UTF-16 little-endian: each QChar unit becomes its low byte, then its high byte, so "A" becomes
// 41 00.
std::string Unicode(std::string_view text, cp::Page page)
{
    const QString s = cp::toUnicode(text, page);
    std::string out;
    out.reserve(s.size() * 2);
    for (const QChar c : s) {
        out += char(c.unicode() & 0xff);
        out += char(c.unicode() >> 8);
    }
    return out;
}

QString FromUnicode(std::string_view bytes)
{
    QString s;
    // An odd final byte is ignored.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        s += QChar(char16_t(Get16(bytes, i)));
    return s;
}

std::string Header(uint32_t type, size_t size)
{
    std::string m(size, '\0');
    std::memcpy(m.data(), kSignature, 8);
    Put32(m, 8, type);
    return m;
}

// The bytes a security buffer at `header` points at, when they lie inside.
bool Buffer(std::string_view m, size_t header, std::string_view& out)
{
    if (header + 8 > m.size())
        return false;
    const size_t len = Get16(m, header);
    const size_t off = Get32(m, header + 4);
    // Comparing off first keeps m.size() - off from wrapping; len then has to fit in what remains.
    if (off > m.size() || len > m.size() - off)
        return false;
    out = m.substr(off, len);
    return true;
}

} // namespace

std::string NtlmGetMessage1(std::string_view host, std::string_view domain)
{
    uint32_t flags = 0x8207;
    if (!host.empty())
        flags |= 0x2000;
    if (!domain.empty())
        flags |= 0x1000;
    std::string m = Header(1, 32);
    Put32(m, 12, flags);
    const std::string h = cp::fromUnicode(cp::toUnicode(host).toUpper());
    const std::string d = cp::fromUnicode(cp::toUnicode(domain).toUpper());
    // Host first in the payload, though the domain's buffer comes first.
    const size_t hostAt = m.size();
    AddBuffer(m, 24, h);
    // The domain buffer is written by hand because its data follows the host's: with host "PC",
    // the host sits at 32 and the domain at 34.
    Put16(m, 16, unsigned(d.size()));
    Put16(m, 18, unsigned(d.size()));
    Put32(m, 20, uint32_t(hostAt + h.size()));
    m.append(d);
    return Base64Encode(m);
}

TNTLM_Msg2_Info NtlmGetMessage2(std::string_view text)
{
    TNTLM_Msg2_Info info;
    const std::string m = Base64Decode(text);
    // At least 32 bytes guarantees that the 8 challenge bytes at offset 24 exist.
    if (m.size() < 32 || std::memcmp(m.data(), kSignature, 8) != 0 || Get32(m, 8) != 2)
        return info;
    std::memcpy(info.Challenge.data(), m.data() + 24, 8);
    info.Valid = true;
    // The names are not needed for the answer, and some servers (squid's
    // helper among them) fill their buffers with junk: a buffer that points
    // outside the message is left empty rather than spoiling the challenge.
    std::string_view target;
    if (Buffer(m, 12, target))
        info.TargetName = FromUnicode(target);
    // Old servers end the message before the target information.
    std::string_view list;
    if (m.size() < 48 || !Buffer(m, 40, list))
        return info;
    size_t at = 0;
    while (at + 4 <= list.size()) {
        const unsigned type = Get16(list, at);
        const size_t len = Get16(list, at + 2);
        // A type 0 entry of length 0 ends the list; because at + 4 fits, the subtraction cannot
        // wrap, and an entry running past the buffer stops the walk.
        if ((type == 0 && len == 0) || len > list.size() - at - 4)
            break;
        const std::string_view value = list.substr(at + 4, len);
        if (type == 1)
            info.NetBiosComputerName = FromUnicode(value);
        else if (type == 2)
            info.NetBiosDomainName = FromUnicode(value);
        at += 4 + len;
    }
    return info;
}

TNtlmHash NtlmLmHash(std::string_view password, cp::Page codePage)
{
    std::string pw = cp::fromUnicode(cp::toUnicode(password, codePage).toUpper(), codePage);
    // Longer passwords are cut to 14 bytes and shorter ones padded with zeros; each 7-byte half
    // becomes a DES key encrypting the same fixed 8-byte text.
    pw.resize(14, '\0');
    const TDesBlock magic = {'K', 'G', 'S', '!', '@', '#', '$', '%'};
    TNtlmHash hash;
    for (int half = 0; half < 2; ++half) {
        const TDesBlock out
            = DesEncryptBlock(DesKeyFrom7(reinterpret_cast<const uint8_t*>(pw.data()) + 7 * half), magic);
        std::memcpy(hash.data() + 8 * half, out.data(), 8);
    }
    return hash;
}

TNtlmHash NtlmNtHash(std::string_view password, cp::Page codePage)
{
    return MD4Digest(Unicode(password, codePage));
}

TNtlmResponse NtlmResponse(const TNtlmHash& hash, const std::array<uint8_t, 8>& challenge)
{
    // 16 hash bytes and 5 zeros make three 7-byte DES keys, each encrypting the challenge into 8
    // of the 24 response bytes.
    uint8_t keys[21] = {};
    std::memcpy(keys, hash.data(), 16);
    TDesBlock plain;
    std::memcpy(plain.data(), challenge.data(), 8);
    TNtlmResponse response;
    for (int i = 0; i < 3; ++i) {
        const TDesBlock out = DesEncryptBlock(DesKeyFrom7(keys + 7 * i), plain);
        std::memcpy(response.data() + 8 * i, out.data(), 8);
    }
    return response;
}

std::string NtlmGetMessage3(std::string_view domain, std::string_view host, std::string_view user,
                            std::string_view password, const std::array<uint8_t, 8>& challenge, cp::Page codePage)
{
    const TNtlmResponse lm = NtlmResponse(NtlmLmHash(password, codePage), challenge);
    const TNtlmResponse nt = NtlmResponse(NtlmNtHash(password, codePage), challenge);
    std::string m = Header(3, 64);
    // Payload order is domain, user, host, LM, NT, whatever the order of their buffer headers in
    // the fixed part.
    AddBuffer(m, 28, Unicode(domain, codePage));
    AddBuffer(m, 36, Unicode(user, codePage));
    AddBuffer(m, 44, Unicode(host, codePage));
    AddBuffer(m, 12, std::string_view(reinterpret_cast<const char*>(lm.data()), lm.size()));
    AddBuffer(m, 20, std::string_view(reinterpret_cast<const char*>(nt.data()), nt.size()));
    Put32(m, 52 + 4, uint32_t(m.size())); // the empty session key ends the payload
    Put32(m, 60, 0x8205);
    return Base64Encode(m);
}
