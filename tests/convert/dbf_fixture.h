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

// A table of the built-in DBF format: its 17 fields at the widths of the
// exports, each row a deletion flag and 17 values (KWOTA right-aligned).
inline DbfLayout dbfPrzelewy(const std::vector<std::pair<char, std::vector<std::string>>>& rows)
{
    const int widths[17] = {3, 3, 8, 4, 12, 4, 4, 8, 4, 12, 4, 4, 60, 12, 3, 40, 10};
    const char* names[17] = {"KOD",        "POZ",       "NR_ODDZ_W",  "NR_RACH_W",  "NR_KONTA_W", "NR_SUBK_W",
                             "NR_SUBK_PW", "NR_ODDZ_M", "NR_RACH_M",  "NR_KONTA_M", "NR_SUBK_M",  "NR_SUBK_PM",
                             "TYTUL",      "KWOTA",     "KOD_WALUTY", "KLIENT_M",   "SUM_K"};
    DbfLayout s;
    for (int i = 0; i < 17; ++i)
        s.fields.push_back({names[i], i == 13 ? 'N' : 'C', widths[i]});
    for (const auto& [flag, v] : rows) {
        std::string r(1, flag);
        for (int i = 0; i < 17; ++i) {
            std::string x = v[size_t(i)];
            if (i == 13)
                x.insert(0, size_t(widths[i]) - x.size(), ' ');
            else
                x.resize(size_t(widths[i]), ' ');
            r += x;
        }
        s.records.push_back(r);
    }
    return s;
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
