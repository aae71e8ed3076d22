#pragma once
// NTLM version 1 messages: negotiate (1), challenge (2) and authenticate (3),
// each carried as Base64 in the authentication headers.
#include <QString>
#include <array>
#include <string>
#include <string_view>

#include "platform/codepage.h"

struct TNTLM_Msg2_Info
{
    bool Valid = false;
    std::array<uint8_t, 8> Challenge{};
    QString TargetName;
    QString NetBiosComputerName; // target information, type 1
    QString NetBiosDomainName; // target information, type 2
};

std::string NtlmGetMessage1(std::string_view host, std::string_view domain);
// Valid when the signature, type and server challenge are there. Every other
// length and offset is checked against the decoded bytes; a name whose
// buffer lies outside the message is left empty.
TNTLM_Msg2_Info NtlmGetMessage2(std::string_view text);
// Names and password are 8-bit text of `codePage`.
std::string NtlmGetMessage3(std::string_view domain, std::string_view host, std::string_view user,
                            std::string_view password, const std::array<uint8_t, 8>& challenge,
                            cp::Page codePage = cp::Page::Cp1250);

using TNtlmHash = std::array<uint8_t, 16>;
using TNtlmResponse = std::array<uint8_t, 24>;
TNtlmHash NtlmLmHash(std::string_view password, cp::Page codePage = cp::Page::Cp1250);
TNtlmHash NtlmNtHash(std::string_view password, cp::Page codePage = cp::Page::Cp1250);
// The hash, padded to 21 bytes, as three DES keys over the challenge.
TNtlmResponse NtlmResponse(const TNtlmHash& hash, const std::array<uint8_t, 8>& challenge);
