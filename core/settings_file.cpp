/*
 * Reads and writes wirgo.ini one line per value in a fixed order. UstawieniaZBajtow walks a Linie
 * cursor through twenty positions, each helper consuming a line only while one is left, and
 * UstawieniaNaBajty writes the same positions back with CR LF ends. Scrambled lines go through
 * przesun with +8 when written and 256-8 when read, which undo each other modulo 256. The read
 * order and the write order must stay in step: a new value has to go at the same position in both.
 */
#include "core/settings_file.h"

#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/paths.h"

#include <QFile>

namespace {

std::string przesun(std::string_view text, int o)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>((static_cast<unsigned char>(c) + o) & 0xFF);
    return out;
}

// Lines ended by CR LF, LF or CR; the last line needs no end.
class Linie
{
public:
    explicit Linie(std::string_view b)
        : m_b(b)
    {
    }
    // True once past the last byte, so a file ending in CR LF yields no extra empty line.
    bool koniec() const { return m_pos >= m_b.size(); }
    // A CR, an LF or a CR LF pair each end one line; LF followed by CR counts as two ends, with an
    // empty line between them.
    std::string_view nastepna()
    {
        const size_t start = m_pos;
        while (m_pos < m_b.size() && m_b[m_pos] != '\r' && m_b[m_pos] != '\n')
            ++m_pos;
        const std::string_view linia = m_b.substr(start, m_pos - start);
        if (m_pos < m_b.size() && m_b[m_pos] == '\r')
            ++m_pos;
        if (m_pos < m_b.size() && m_b[m_pos] == '\n')
            ++m_pos;
        return linia;
    }

private:
    std::string_view m_b;
    size_t m_pos = 0;
};

void tekst(Linie& l, std::string& pole, size_t maks, bool szyfr)
{
    if (l.koniec())
        return;
    const std::string_view linia = l.nastepna();
    // The cut comes after unscrambling, so the limit counts characters as the control holds them;
    // a maks of 0 means no limit.
    pole = szyfr ? Odszyfruj(linia) : std::string(linia);
    if (maks && pole.size() > maks)
        pole.resize(maks);
}

void znacznik(Linie& l, bool& pole)
{
    if (!l.koniec())
        pole = l.nastepna() != "0";
}

// A plain decimal number in [od, do_]; anything else keeps `pole` as it was.
void liczba(std::string_view linia, int& pole, int od, int do_)
{
    while (!linia.empty() && (linia.front() == ' ' || linia.front() == '\t'))
        linia.remove_prefix(1);
    while (!linia.empty() && (linia.back() == ' ' || linia.back() == '\t'))
        linia.remove_suffix(1);
    // More than nine digits are refused before the loop, so n stays below 10^9 and cannot overflow
    // an int. Example: " 12 " trims to "12" and gives 12, while "-1" or "1e3" keeps pole.
    if (linia.empty() || linia.size() > 9)
        return;
    int n = 0;
    for (char c : linia) {
        if (c < '0' || c > '9')
            return;
        n = n * 10 + (c - '0');
    }
    if (n >= od && n <= do_)
        pole = n;
}

void indeks(Linie& l, int& pole, int maks)
{
    if (!l.koniec())
        liczba(Odszyfruj(l.nastepna()), pole, 0, maks);
}

// Drops bytes that would stand as CR or LF in the file.
std::string bezKoncaLinii(std::string_view text, int o)
{
    std::string out;
    for (char c : text) {
        // b is the byte as it will stand in the file: with o = 8 a character of byte 5 becomes 13,
        // a CR, and is dropped; with o = 0 CR and LF themselves are dropped.
        const int b = (static_cast<unsigned char>(c) + o) & 0xFF;
        if (b != '\r' && b != '\n')
            out += c;
    }
    return out;
}

void piszS(std::string& out, std::string_view text)
{
    out += Zaszyfruj(bezKoncaLinii(text, 8));
    out += "\r\n";
}

void piszT(std::string& out, std::string_view text)
{
    out += bezKoncaLinii(text, 0);
    out += "\r\n";
}

void piszB(std::string& out, bool b)
{
    out += b ? "1\r\n" : "0\r\n";
}

void piszN(std::string& out, int n)
{
    out += std::to_string(n);
    out += "\r\n";
}

std::string komunikatBledu(const QString& szczegoly)
{
    return "Nie mo\xBFna zapisa\xE6 pliku ustawie\xF1 \"" + cp::w(SciezkaPlikuUstawien()) + "\".\n" + cp::w(szczegoly);
}

bool zapisz(std::string_view bajty, std::string* blad)
{
    QString err;
    if (atomicfile::write(SciezkaPlikuUstawien(), bajty, &err))
        return true;
    if (blad)
        *blad = komunikatBledu(err);
    return false;
}

// No settings file is anywhere near this; a larger one is not ours.
constexpr qint64 kNajwiekszyPlik = 1 << 20;

} // namespace

std::string Zaszyfruj(std::string_view text)
{
    return przesun(text, 8);
}

std::string Odszyfruj(std::string_view text)
{
    return przesun(text, 256 - 8);
}

QString SciezkaPlikuUstawien()
{
    return paths::inProgramFolder(QStringLiteral("wirgo.ini"));
}

WczytaneUstawienia UstawieniaZBajtow(std::string_view bytes)
{
    WczytaneUstawienia w;
    TUstawienia& u = w.ustawienia;
    Linie l(bytes);
    // An empty file gives the defaults with pokazOkno still true.
    if (l.koniec())
        return w;

    tekst(l, u.Edit1, MaksEdit1, true);
    tekst(l, u.Edit2, MaksEdit2, true);
    tekst(l, u.Edit3, MaksEdit3, true);
    tekst(l, u.Edit4, MaksEdit4, true);
    tekst(l, u.Edit5, MaksEdit5, true);
    tekst(l, u.Edit6, MaksEdit6, true);
    // A file that ends within the first six lines keeps pokazOkno true; only a seventh line turns
    // it off.
    if (l.koniec())
        return w;
    w.pokazOkno = false;

    indeks(l, u.TypPrzelewu, 3);
    znacznik(l, u.ParamiWNMA);
    znacznik(l, u.TytulNaWydruku);
    tekst(l, u.Directoryy, 0, false);
    if (!l.koniec()) {
        // Copies must be 1 to 999 and the report choice 0 or 1; anything else keeps the default.
        liczba(l.nastepna(), u.LiczbaKopWydr, 1, 999);
        if (!l.koniec())
            liczba(l.nastepna(), u.DrukRaportu, 0, 1);
    }
    znacznik(l, u.DaneAdres);
    znacznik(l, u.StartMenu);
    znacznik(l, u.RodzajWydruk);
    tekst(l, u.DomyslnySzablon, 0, false);
    // The checksum option is always on after loading, whatever the file says.
    if (!l.koniec())
        l.nastepna();
    u.md55 = true;
    u.TypPliku = 0;
    indeks(l, u.TypPliku, 1);
    u.CBDopTytWynagr = true;
    znacznik(l, u.CBDopTytWynagr);
    u.CBBDopTytWynagr = 0;
    indeks(l, u.CBBDopTytWynagr, 1);
    return w;
}

WczytaneUstawienia WczytajPlikUstawien()
{
    QFile f(SciezkaPlikuUstawien());
    if (!f.open(QIODevice::ReadOnly))
        return WczytaneUstawienia{};
    // At most 1 MiB is read; a larger file is parsed from its first megabyte only.
    const QByteArray b = f.read(kNajwiekszyPlik);
    return UstawieniaZBajtow(std::string_view(b.constData(), static_cast<size_t>(b.size())));
}

std::string UstawieniaNaBajty(const TUstawienia& u)
{
    std::string out;
    piszS(out, u.Edit1);
    piszS(out, u.Edit2);
    piszS(out, u.Edit3);
    piszS(out, u.Edit4);
    piszS(out, u.Edit5);
    piszS(out, u.Edit6);
    // Written as a scrambled decimal line, which indeks unscrambles on reading.
    piszS(out, std::to_string(u.TypPrzelewu));
    piszB(out, u.ParamiWNMA);
    piszB(out, u.TytulNaWydruku);
    piszT(out, u.Directoryy);
    piszN(out, u.LiczbaKopWydr);
    piszN(out, u.DrukRaportu);
    piszB(out, u.DaneAdres);
    piszB(out, u.StartMenu);
    piszB(out, u.RodzajWydruk);
    piszT(out, u.DomyslnySzablon);
    piszB(out, u.md55);
    piszS(out, std::to_string(u.TypPliku));
    piszB(out, u.CBDopTytWynagr);
    piszS(out, std::to_string(u.CBBDopTytWynagr));
    return out;
}

bool ZapiszPlikUstawien(const TUstawienia& u, std::string* blad)
{
    return zapisz(UstawieniaNaBajty(u), blad);
}

bool ZapiszPustyPlikUstawien(std::string* blad)
{
    // Zero bytes: UstawieniaZBajtow then gives every default with pokazOkno true.
    return zapisz({}, blad);
}
