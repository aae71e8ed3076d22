/*
 * Splits a device's bytes into lines while holding only one piece of the input at a time. doczytaj
 * refills the buffer, drops a UTF-8 mark at the very start and makes end of input and read errors
 * sticky. nastepna scans the buffer for the next CR or LF and returns a view into it, copying into
 * m_linia only when a line spans pieces. A CR that ends one piece is remembered in m_poCR, so the
 * LF starting the next piece is not read as an empty line. KodowaniePliku reads a file in the same
 * piece size to detect its encoding.
 */
#include "convert/line_reader.h"

#include "convert/input_encoding.h"
#include "core/brumo_tools.h"

#include <QFile>

#include <algorithm>
#include <cstring>

CzytnikLinii::CzytnikLinii(QIODevice& zrodlo, qint64 kawalek)
    : m_d(zrodlo)
    , m_kawalek(std::max<qint64>(1, kawalek))
{
}

bool CzytnikLinii::doczytaj()
{
    // Once the end or an error is seen, every later call returns false without touching the
    // device.
    if (m_koniec || m_blad)
        return false;
    m_bufor.resize(static_cast<size_t>(m_kawalek));
    const qint64 n = m_d.read(m_bufor.data(), m_kawalek);
    if (n <= 0) {
        m_bufor.clear();
        m_poz = 0;
        m_blad = n < 0;
        m_koniec = true;
        return false;
    }
    m_bufor.resize(static_cast<size_t>(n));
    m_poz = 0;
    const bool pierwszy = m_przeczytane == 0;
    m_przeczytane += n;
    if (pierwszy) {
        // A byte-order mark before the first line is no part of it; a small
        // piece may hold only its start.
        while (m_bufor.size() < 3) {
            char c[3];
            const qint64 k = m_d.read(c, static_cast<qint64>(3 - m_bufor.size()));
            if (k <= 0)
                break;
            m_bufor.append(c, static_cast<size_t>(k));
            m_przeczytane += k;
        }
        m_poz = DlugoscBOM(m_bufor);
        // A first piece holding nothing but the mark gives no text, so the next piece is read; it
        // is no longer the first and keeps its bytes.
        if (m_poz == m_bufor.size())
            return doczytaj();
    }
    return true;
}

bool CzytnikLinii::nastepna(std::string_view& linia)
{
    m_linia.clear();
    bool czesc = false;
    for (;;) {
        if (m_poz == m_bufor.size() && !doczytaj()) {
            // A partial last line is dropped on a read error. Text ending with a line end gives no
            // empty line after it.
            if (m_blad || !czesc)
                return false;
            linia = m_linia;
            return true;
        }
        if (m_poCR) {
            m_poCR = false;
            if (m_bufor[m_poz] == '\n') {
                ++m_poz;
                continue;
            }
        }
        const char* p = m_bufor.data() + m_poz;
        const size_t n = m_bufor.size() - m_poz;
        // The line ends at the first LF or CR: each sought at memchr's pace.
        const char* e = static_cast<const char*>(std::memchr(p, '\n', n));
        if (!e)
            e = p + n;
        // The CR search stops before the LF, so whichever comes first ends the line.
        if (const void* cr = std::memchr(p, '\r', static_cast<size_t>(e - p)))
            e = static_cast<const char*>(cr);
        if (e == p + n) {
            m_linia.append(p, n);
            czesc = true;
            m_poz = m_bufor.size();
            continue;
        }
        const std::string_view kawalek(p, static_cast<size_t>(e - p));
        m_poz += kawalek.size() + 1;
        if (*e == '\r') {
            if (m_poz < m_bufor.size()) {
                if (m_bufor[m_poz] == '\n')
                    ++m_poz;
            } else {
                m_poCR = true;
            }
        }
        if (czesc) {
            m_linia.append(kawalek);
            linia = m_linia;
        } else {
            linia = kawalek;
        }
        return true;
    }
}

bool PustaLinia(std::string_view linia)
{
    for (const char c : linia)
        if (static_cast<unsigned char>(c) > 32)
            return false;
    return true;
}

std::optional<int> KodowaniePliku(const QString& plik, QString* blad)
{
    QFile f(plik);
    WykrywaczKodowania w;
    bool pierwszy = true;
    if (f.open(QIODevice::ReadOnly)) {
        std::string kawalek(static_cast<size_t>(CzytnikLinii::kKawalek), '\0');
        for (;;) {
            const qint64 n = f.read(kawalek.data(), CzytnikLinii::kKawalek);
            if (n < 0)
                break;
            if (n == 0)
                return w.wynik();
            const std::string_view k(kawalek.data(), static_cast<size_t>(n));
            // Only the first piece can hold the mark, and it settles the answer before the
            // detector sees any byte.
            if (pierwszy && DlugoscBOM(k) == 3)
                return static_cast<int>(kUTF8);
            pierwszy = false;
            w.dodaj(k);
        }
    }
    if (blad)
        *blad = f.errorString();
    return std::nullopt;
}
