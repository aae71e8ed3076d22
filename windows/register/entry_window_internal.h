#pragma once
// Small helpers shared by the entry window's own files; no part of its interface.
#include "platform/codepage.h"

#include <QStringList>
#include <string>
#include <vector>

namespace entry_detail {

// Sets a flag for the lifetime of the guard.
class Flaga
{
public:
    explicit Flaga(bool& f)
        : m_f(f)
        , m_stara(f)
    {
        m_f = true;
    }
    ~Flaga() { m_f = m_stara; }
    Flaga(const Flaga&) = delete;
    Flaga& operator=(const Flaga&) = delete;

private:
    bool& m_f;
    bool m_stara;
};

inline QStringList pozycje(const std::vector<std::string>& v)
{
    QStringList l;
    for (const auto& s : v)
        l << cp::q(s);
    return l;
}

// The payee a ZUS order gets (Windows-1250).
const char* const kNazwaZUS = "Zak\xB3"
                              "ad Ubezpiecze\xF1 Spo\xB3"
                              "ecznych";

} // namespace entry_detail
