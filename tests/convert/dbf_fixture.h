#pragma once
// Hand-built DBF bytes: a version-3 header, 32-byte descriptors, 0x0D, the
// records and an optional 0x1A, laid out byte by byte as the format says.
#include <QTemporaryDir>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

struct DbfLayout
{
    struct Field
    {
        std::string name; // stored as given (NUL-padded to 11)
        char type = 'C';
        int length = 1;
    };
    std::vector<Field> fields;
    std::vector<std::string> records; // each: flag byte + values, exactly the record length
    uint8_t language = 0xC8;
    bool eof = true;
    int extraHeader = 0; // bytes between 0x0D and the first record
    int64_t countOverride = -1; // header count other than records.size()
    int recLenOverride = -1;
};

inline std::string dbfBytes(const DbfLayout& s)
{
    int recLen = 1;
    for (const auto& f : s.fields)
        recLen += f.length;
    if (s.recLenOverride >= 0)
        recLen = s.recLenOverride;
    const int headerLen = 32 * int(s.fields.size()) + 33 + s.extraHeader;
    const uint32_t count = s.countOverride >= 0 ? uint32_t(s.countOverride) : uint32_t(s.records.size());
    std::string b(32, '\0');
    b[0] = 3;
    b[1] = 24;
    b[2] = 1;
    b[3] = 15;
    for (int i = 0; i < 4; ++i)
        b[4 + i] = char(count >> (8 * i));
    b[8] = char(headerLen & 0xFF);
    b[9] = char(headerLen >> 8);
    b[10] = char(recLen & 0xFF);
    b[11] = char(recLen >> 8);
    b[29] = char(s.language);
    for (const auto& f : s.fields) {
        std::string d(32, '\0');
        for (size_t i = 0; i < f.name.size() && i < 11; ++i)
            d[i] = f.name[i];
        d[11] = f.type;
        d[16] = char(f.length);
        b += d;
    }
    b += '\x0D';
    b += std::string(size_t(s.extraHeader), '\0');
    for (const auto& r : s.records)
        b += r;
    if (s.eof)
        b += '\x1A';
    return b;
}

inline void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
