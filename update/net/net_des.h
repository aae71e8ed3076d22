#pragma once
// Single-block DES encryption for the LM and NT responses of NTLM.
#include <array>
#include <cstdint>

using TDesBlock = std::array<uint8_t, 8>;

TDesBlock DesEncryptBlock(const TDesBlock& key, const TDesBlock& plain);
// Spreads 7 key bytes over 8, each with an odd parity bit at the bottom.
TDesBlock DesKeyFrom7(const uint8_t* key7);
