/*
 * Writes an output file whose first line is known only after its other lines. PlikZGlowa keeps
 * lines that come before ustawGlowe in memory and, past 4 MiB, in a LinieNaPozniej spool file
 * beside the target. Once set, the head goes first, then the spooled lines, then the rest from
 * memory, so order is kept. An optional MD5 runs over every byte in that order, and its hex digest
 * is written last, outside the sum. Errors are sticky in m_blad: zatwierdz commits only an
 * error-free file, and WyslijNaDysk starts write-back every 8 MiB.
 */
#include "convert/output_spool.h"

#include <QFileInfo>

#include <fcntl.h>

namespace {

constexpr size_t kBufor = 1 << 16;
// Lines kept in memory while a file's head is not yet known.
constexpr size_t kWMamieci = 4 << 20;
// How much written a saved file hands to the disk at a time.
constexpr int64_t kDoDysku = 8 << 20;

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

void LinieNaPozniej::dodajLinie(std::string_view linie, int64_t ile)
{
    // The bytes go as given, with no line end added; `ile` only counts them.
    m_ile += ile;
    // A large piece goes as it is, not through the buffer.
    if (linie.size() >= kBufor) {
        // The buffer is written first so the large piece lands after what came before it. After a
        // failure nothing more is written.
        if (oproznij()
            && m_plik.write(linie.data(), static_cast<qint64>(linie.size())) != static_cast<qint64>(linie.size()))
            m_blad = true;
        return;
    }
    m_bufor += linie;
    if (m_bufor.size() >= kBufor)
        oproznij();
}

bool LinieNaPozniej::oproznij()
{
    if (!m_bufor.empty()
        && m_plik.write(m_bufor.data(), static_cast<qint64>(m_bufor.size())) != static_cast<qint64>(m_bufor.size()))
        m_blad = true;
    // The buffer is cleared even when the write failed, and the failure stays in m_blad for later
    // calls.
    m_bufor.clear();
    return !m_blad;
}

bool LinieNaPozniej::przepisz(QIODevice& cel, MD5Context* md5)
{
    // Anything still buffered is written before rewinding, so the copy holds every line.
    if (!oproznij() || !m_plik.seek(0))
        return false;
    std::string kawalek(kBufor, '\0');
    int64_t wyslane = 0;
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
        WyslijNaDysk(cel, wyslane);
    }
}

PlikZGlowa::PlikZGlowa(const QString& nazwa, bool zPodpisem)
    : m_nazwa(nazwa)
    , m_plik(nazwa)
    , m_zPodpisem(zPodpisem)
{
    MD5Init(m_kontekst);
}

bool PlikZGlowa::otworz()
{
    return m_plik.open(QIODevice::WriteOnly);
}

QString PlikZGlowa::bladTekst() const
{
    // A spool failure leaves the target without an error of its own, so the spool's text is the
    // one that tells.
    if (m_plik.error() == QFileDevice::NoError && m_czeka)
        return m_czeka->bladTekst();
    return m_plik.errorString();
}

void PlikZGlowa::zapisz(std::string_view b)
{
    if (b.empty())
        return;
    if (m_zPodpisem)
        MD5Update(m_kontekst, b.data(), b.size());
    if (m_plik.write(b.data(), static_cast<qint64>(b.size())) != static_cast<qint64>(b.size()))
        m_blad = true;
    WyslijNaDysk(m_plik, m_wyslane);
}

void PlikZGlowa::oproznij()
{
    zapisz(m_bufor);
    m_bufor.clear();
}

void PlikZGlowa::ustawGlowe(std::string_view linia)
{
    if (m_maGlowe)
        return;
    m_maGlowe = true;
    if (!linia.empty()) {
        m_bufor += linia;
        m_bufor += "\r\n";
    }
    // The head is flushed before the spooled lines are copied so it stays first. Lines still in
    // memory came after the spooled ones and follow them below.
    if (m_czeka) {
        oproznij();
        if (!m_czeka->przepisz(m_plik, m_zPodpisem ? &m_kontekst : nullptr))
            m_blad = true;
        m_czeka.reset();
    }
    m_bufor += m_przedGlowa;
    m_przedGlowa = std::string();
    if (m_bufor.size() >= kBufor)
        oproznij();
}

void PlikZGlowa::dodajLinie(std::string_view linie, int64_t ile)
{
    m_ile += ile;
    if (m_maGlowe) {
        // A large piece goes as it is, not through the buffer.
        if (linie.size() >= kBufor) {
            oproznij();
            zapisz(linie);
            return;
        }
        m_bufor += linie;
        if (m_bufor.size() >= kBufor)
            oproznij();
        return;
    }
    // Waiting for the head: a little in memory, the rest beside the file.
    m_przedGlowa += linie;
    if (m_przedGlowa.size() < kWMamieci)
        return;
    if (!m_czeka) {
        // m_przedGlowa holds at least 4 MiB here, beyond the spool's buffer size, so it is written
        // straight through. Its lines were already counted above, hence 0.
        m_czeka = std::make_unique<LinieNaPozniej>(QFileInfo(m_nazwa).absolutePath());
        if (!m_czeka->otworz())
            m_blad = true;
    }
    m_czeka->dodajLinie(m_przedGlowa, 0);
    m_przedGlowa.clear();
}

bool PlikZGlowa::zakoncz(std::string_view stopka)
{
    // A file that never got a head gets none: an empty head adds no line, but waiting lines are
    // still written.
    ustawGlowe({});
    if (!stopka.empty()) {
        m_bufor += stopka;
        m_bufor += "\r\n";
    }
    oproznij();
    if (m_zPodpisem) {
        MD5Digest d;
        MD5Final(d, m_kontekst);
        // The digest line is written after MD5Final, so it is not part of the sum it states.
        m_md5Tekst = MD5Hex(d);
        if (!ZapiszLinie(m_plik, m_md5Tekst))
            m_blad = true;
    }
    return !m_blad;
}

bool PlikZGlowa::zatwierdz()
{
    return !m_blad && m_plik.commit();
}

void PlikZGlowa::porzuc()
{
    m_plik.cancelWriting();
}

void WyslijNaDysk(QIODevice& cel, int64_t& wyslane)
{
    auto* plik = qobject_cast<QSaveFile*>(&cel);
    if (!plik)
        return;
    const int64_t zapisane = plik->pos();
    // Qt's own buffer is flushed first so that the requested range is really in the file.
    if (zapisane - wyslane < kDoDysku || !plik->flush())
        return;
    // Only a start: whether it was taken shows at the commit's flush.
    (void)::sync_file_range(plik->handle(), wyslane, zapisane - wyslane, SYNC_FILE_RANGE_WRITE);
    wyslane = zapisane;
}

bool ZapiszLinie(QIODevice& cel, std::string_view linia, MD5Context* md5)
{
    std::string t(linia);
    t += "\r\n";
    // The sum covers the line end too, as the bytes are written.
    if (md5)
        MD5Update(*md5, t.data(), t.size());
    return cel.write(t.data(), static_cast<qint64>(t.size())) == static_cast<qint64>(t.size());
}
