/*
 * Unicode for the upper 128 bytes of each 8-bit page.
 */
#pragma once

namespace cp::tables {
extern const char16_t kCp1250[128];
extern const char16_t kIso88592[128];
extern const char16_t kCp852[128];
} // namespace cp::tables
