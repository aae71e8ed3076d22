#pragma once
// For the targets that build their input from fields: a reader over the fuzz
// bytes, and the scratch folder the target's tables live in for the whole run.
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzinput {

// Past the end every byte reads as 0 and every text as empty.
struct Reader
{
    const uint8_t* p;
    size_t n;
    bool empty() const { return n == 0; }
    uint8_t byte()
    {
        if (n == 0)
            return 0;
        --n;
        return *p++;
    }
    // Eight bytes, the first the most significant.
    uint64_t word()
    {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v = (v << 8) | byte();
        return v;
    }
    // A length byte and that many bytes, cut short at the end.
    std::string text()
    {
        const size_t len = std::min<size_t>(byte(), n);
        std::string s(reinterpret_cast<const char*>(p), len);
        p += len;
        n -= len;
        return s;
    }
};

// Made at first use and removed at exit. In memory where the system has it:
// every post syncs, and speed is coverage here.
inline const QString& scratchFolder()
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/wirgo-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/wirgo-fuzz-XXXXXX"));
    static const QString path = dir.path();
    return path;
}

} // namespace fuzzinput
