#include "platform/paradox_reader.h"

#include "platform/codepage.h"

#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
// The library's header declares C functions without saying so.
extern "C" {
#include <paradox.h>
}

namespace paradox {

namespace {

struct Bledy
{
    std::string ostatni;
};

void obsluzBlad(pxdoc_t*, int, const char* tekst, void* dane)
{
    if (dane && tekst)
        static_cast<Bledy*>(dane)->ostatni = tekst;
}

Typ typ(char t)
{
    switch (t) {
    case pxfAlpha:
        return Typ::Alpha;
    case pxfShort:
        return Typ::Short;
    case pxfLong:
        return Typ::Long;
    case pxfAutoInc:
        return Typ::AutoInc;
    case pxfCurrency:
        return Typ::Currency;
    case pxfNumber:
        return Typ::Number;
    case pxfDate:
        return Typ::Date;
    case pxfTime:
        return Typ::Time;
    case pxfLogical:
        return Typ::Logical;
    default:
        return Typ::Inny;
    }
}

struct Dokument
{
    pxdoc_t* px = nullptr;
    FILE* fp = nullptr;
    ~Dokument()
    {
        if (px) {
            PX_close(px);
            PX_delete(px);
        }
        if (fp)
            std::fclose(fp);
    }
};

enum class Naglowek { Dobry, Uszkodzony, Zaszyfrowany };

// The library follows the header's block numbers and the chain of data
// blocks without checking them, so a damaged file can keep it seeking for
// ever. Both are checked against the file first. An encrypted table's chain
// can only be read through the library's decryption, which loops the same
// way on a damaged one (or on a plain table whose header claims a key), so
// such a table is never handed to the library: it is refused anyway.
Naglowek sprawdzNaglowek(FILE* fp)
{
    if (std::fseek(fp, 0, SEEK_END) != 0)
        return Naglowek::Uszkodzony;
    const long rozmiar = std::ftell(fp);
    unsigned char h[0x78];
    if (rozmiar < static_cast<long>(sizeof h) || std::fseek(fp, 0, SEEK_SET) != 0
        || std::fread(h, 1, sizeof h, fp) != sizeof h)
        return Naglowek::Uszkodzony;
    const auto slowo = [](const unsigned char* b) { return static_cast<long>(b[0] | (b[1] << 8)); };
    const auto dlugie = [&](const unsigned char* b) {
        return static_cast<uint32_t>(slowo(b)) | (static_cast<uint32_t>(slowo(b + 2)) << 16);
    };
    // Only data tables (keyed or not) of the known format versions.
    const unsigned typPliku = h[0x04];
    const unsigned wersja = h[0x39];
    if ((typPliku != 0 && typPliku != 2) || wersja < 3 || wersja > 12)
        return Naglowek::Uszkodzony;
    const long naglowek = slowo(h + 0x02);
    const long blok = static_cast<long>(h[0x05]) * 1024;
    const long blokow = slowo(h + 0x0C);
    if (naglowek < static_cast<long>(sizeof h) || blok <= 0 || naglowek > rozmiar
        || blokow > (rozmiar - naglowek) / blok)
        return Naglowek::Uszkodzony;
    // The older versions keep the key at 0x25; the newer ones mark that
    // field and keep it at 0x5C.
    const uint32_t klucz1 = dlugie(h + 0x25);
    const uint32_t klucz2 = wersja >= 5 ? dlugie(h + 0x5C) : 0;
    if ((klucz1 != 0 && klucz1 != 0xFF00FF00u) || klucz2 != 0)
        return Naglowek::Zaszyfrowany;
    // Walk the chain from the first block: every link within the file, no loop.
    std::vector<bool> odwiedzony(static_cast<size_t>(blokow) + 1, false);
    long nr = slowo(h + 0x0E);
    while (nr != 0) {
        if (nr > blokow || odwiedzony[static_cast<size_t>(nr)])
            return Naglowek::Uszkodzony;
        odwiedzony[static_cast<size_t>(nr)] = true;
        unsigned char b[2];
        if (std::fseek(fp, naglowek + (nr - 1) * blok, SEEK_SET) != 0 || std::fread(b, 1, 2, fp) != 2)
            return Naglowek::Uszkodzony;
        nr = slowo(b);
    }
    return std::fseek(fp, 0, SEEK_SET) == 0 ? Naglowek::Dobry : Naglowek::Uszkodzony;
}

Wynik czytajPlik(FILE* fp)
{
    Wynik w;
    Bledy bledy;
    Dokument d;
    d.fp = fp;
    switch (sprawdzNaglowek(fp)) {
    case Naglowek::Dobry:
        break;
    case Naglowek::Uszkodzony:
        w.blad = Blad::Uszkodzona;
        return w;
    case Naglowek::Zaszyfrowany:
        w.blad = Blad::Zaszyfrowana;
        return w;
    }
    d.px = PX_new3(obsluzBlad, nullptr, nullptr, nullptr, &bledy);
    if (!d.px) {
        w.blad = Blad::Otwarcie;
        return w;
    }
    PX_set_parameter(d.px, "warning", "false");
    if (PX_open_fp(d.px, fp) < 0 || !d.px->px_head) {
        w.blad = Blad::Uszkodzona;
        w.opis = bledy.ostatni;
        return w;
    }
    const pxhead_t* h = d.px->px_head;
    if (h->px_encryption != 0) {
        w.blad = Blad::Zaszyfrowana;
        return w;
    }
    const int liczbaPol = PX_get_num_fields(d.px);
    const pxfield_t* pola = PX_get_fields(d.px);
    const int rozmiarRekordu = PX_get_recordsize(d.px);
    if (liczbaPol <= 0 || !pola || rozmiarRekordu <= 0) {
        w.blad = Blad::Uszkodzona;
        w.opis = bledy.ostatni;
        return w;
    }
    int suma = 0;
    for (int i = 0; i < liczbaPol; ++i) {
        Pole p;
        p.nazwa = pola[i].px_fname ? pola[i].px_fname : "";
        p.typ = typ(pola[i].px_ftype);
        p.rozmiar = pola[i].px_flen;
        if (p.rozmiar <= 0) {
            w.blad = Blad::Uszkodzona;
            return w;
        }
        suma += p.rozmiar;
        w.tabela.pola.push_back(std::move(p));
    }
    if (suma > rozmiarRekordu) {
        w.blad = Blad::Uszkodzona;
        return w;
    }
    const bool cp852 = h->px_doscodepage == 852;
    std::vector<char> rekord(static_cast<size_t>(rozmiarRekordu));
    const int ile = PX_get_num_records(d.px);
    for (int r = 0; r < ile; ++r) {
        int usuniety = 0;
        if (!PX_get_record2(d.px, r, rekord.data(), &usuniety, nullptr)) {
            w.blad = Blad::Uszkodzona;
            w.opis = bledy.ostatni;
            return w;
        }
        if (usuniety)
            continue;
        std::vector<Wartosc> wiersz;
        char* pole = rekord.data();
        for (const Pole& p : w.tabela.pola) {
            Wartosc v;
            switch (p.typ) {
            case Typ::Alpha: {
                char* tekst = nullptr;
                if (PX_get_data_alpha(d.px, pole, p.rozmiar, &tekst) > 0 && tekst) {
                    std::string s(tekst, strnlen(tekst, static_cast<size_t>(p.rozmiar)));
                    v = cp852 ? cp::convert(s, cp::Page::Cp852, cp::Page::Cp1250) : s;
                }
                if (tekst)
                    d.px->free(d.px, tekst);
                break;
            }
            case Typ::Short: {
                short s = 0;
                if (PX_get_data_short(d.px, pole, p.rozmiar, &s) > 0)
                    v = static_cast<int64_t>(s);
                break;
            }
            case Typ::Long:
            case Typ::AutoInc:
            case Typ::Date:
            case Typ::Time: {
                long l = 0;
                // A blank date reads as day 0 or before.
                if (PX_get_data_long(d.px, pole, p.rozmiar, &l) > 0 && !(p.typ == Typ::Date && l <= 0))
                    v = static_cast<int64_t>(l);
                break;
            }
            case Typ::Currency:
            case Typ::Number: {
                double x = 0;
                if (PX_get_data_double(d.px, pole, p.rozmiar, &x) > 0)
                    v = x;
                break;
            }
            case Typ::Logical: {
                char b = 0;
                if (PX_get_data_byte(d.px, pole, p.rozmiar, &b) > 0)
                    v = static_cast<int64_t>(b != 0);
                break;
            }
            case Typ::Inny:
                break;
            }
            wiersz.push_back(std::move(v));
            pole += p.rozmiar;
        }
        w.tabela.wiersze.push_back(std::move(wiersz));
    }
    return w;
}

} // namespace

int Tabela::pole(std::string_view nazwa) const
{
    for (size_t i = 0; i < pola.size(); ++i) {
        const std::string& n = pola[i].nazwa;
        if (n.size() == nazwa.size() && std::equal(n.begin(), n.end(), nazwa.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return static_cast<int>(i);
    }
    return -1;
}

Wynik czytaj(const QString& plik)
{
    FILE* fp = std::fopen(QFile::encodeName(plik).constData(), "rb");
    if (!fp) {
        Wynik w;
        w.blad = Blad::Otwarcie;
        w.opis = std::strerror(errno);
        return w;
    }
    return czytajPlik(fp);
}

Wynik czytaj(std::string_view bajty)
{
    // The library reads through a stream; a copy keeps the caller's bytes
    // untouched.
    FILE* fp = std::tmpfile();
    if (!fp || (!bajty.empty() && std::fwrite(bajty.data(), 1, bajty.size(), fp) != bajty.size())
        || std::fseek(fp, 0, SEEK_SET) != 0) {
        if (fp)
            std::fclose(fp);
        Wynik w;
        w.blad = Blad::Otwarcie;
        return w;
    }
    return czytajPlik(fp);
}

std::string data(int64_t dni)
{
    if (dni <= 0 || dni > 3652059) // 9999-12-31
        return {};
    int r = 0, m = 0, d = 0;
    PX_SdnToGregorian(static_cast<long>(dni) + 1721425, &r, &m, &d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", r, m, d);
    return buf;
}

} // namespace paradox
