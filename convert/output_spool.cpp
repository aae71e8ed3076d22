#include "convert/output_spool.h"

namespace {

constexpr size_t kBufor = 1 << 16;

} // namespace

LinieNaPozniej::LinieNaPozniej(const QString& folder)
    : m_plik(folder + QStringLiteral("/.wirgo-XXXXXX"))
{
}

bool LinieNaPozniej::otworz()
{
    return m_plik.open();
}

void LinieNaPozniej::dodaj(std::string_view linia)
{
    m_bufor += linia;
    m_bufor += "\r\n";
    ++m_ile;
    if (m_bufor.size() >= kBufor)
        oproznij();
}

bool LinieNaPozniej::oproznij()
{
    if (!m_bufor.empty()
        && m_plik.write(m_bufor.data(), static_cast<qint64>(m_bufor.size())) != static_cast<qint64>(m_bufor.size()))
        m_blad = true;
    m_bufor.clear();
    return !m_blad;
}

bool LinieNaPozniej::przepisz(QIODevice& cel, MD5Context* md5)
{
    if (!oproznij() || !m_plik.seek(0))
        return false;
    std::string kawalek(kBufor, '\0');
    for (;;) {
        const qint64 n = m_plik.read(kawalek.data(), static_cast<qint64>(kawalek.size()));
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (md5)
            MD5Update(*md5, kawalek.data(), static_cast<size_t>(n));
        if (cel.write(kawalek.data(), n) != n)
            return false;
    }
}

bool ZapiszLinie(QIODevice& cel, std::string_view linia, MD5Context* md5)
{
    std::string t(linia);
    t += "\r\n";
    if (md5)
        MD5Update(*md5, t.data(), t.size());
    return cel.write(t.data(), static_cast<qint64>(t.size())) == static_cast<qint64>(t.size());
}
