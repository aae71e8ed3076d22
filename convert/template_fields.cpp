/*
 * Cuts fields out of a line in one walk from the left, passing each field's byte range to a
 * callback that returns false to stop the walk early. Every public reader is a different callback
 * on that walk: one field's position, the first few positions, a field's text and the field count.
 * A fast path for a one-byte separator and qualifier searches with memchr, the general path with
 * string_view::find, and both must give the same fields. The remaining functions are small text
 * helpers for fixed columns, leading zeros, blanking bytes and an output file name.
 */
#include "convert/template_fields.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// An empty pattern never matches. That is how, in the general walk, an empty qualifier never opens
// a field and an empty separator never splits one.
bool zaczynaSie(std::string_view linia, size_t p, std::string_view wzor)
{
    return !wzor.empty() && linia.substr(p, wzor.size()) == wzor;
}

// The walk below for a separator and a qualifier of one byte or none, as
// nearly every template has them: a byte compared, a byte sought.
template <typename F> void przejdzPolaZnakami(std::string_view linia, std::string_view S, std::string_view Q, F&& pole)
{
    // With no separator `s` is 0, but every test of it is guarded by `maS`, so a NUL byte in the
    // line is never taken for a separator. `szukaj` returns n rather than npos when the byte is
    // absent, also when `od` is already n.
    const char* d = linia.data();
    const size_t n = linia.size();
    const bool maS = !S.empty(), maQ = !Q.empty();
    const char s = maS ? S[0] : 0, q = maQ ? Q[0] : 0;
    const auto szukaj = [&](char c, size_t od) {
        const void* z = std::memchr(d + od, c, n - od);
        return z ? static_cast<size_t>(static_cast<const char*>(z) - d) : n;
    };
    size_t p = 0;
    while (p < n) {
        // With S="," and Q='"', the line "a,b"x,c (the first a preceded by a quote, the b followed
        // by one) gives [1,4) for a,b, then [5,6) for x, the text after the closing qualifier,
        // then [7,8) for c.
        if (maQ && d[p] == q) {
            const size_t od = p + 1;
            const size_t zamkniecie = szukaj(q, od);
            // An unclosed qualifier gives a field from just after it to the next separator, and
            // the walk ends there, so anything after that separator is never reported.
            if (zamkniecie == n) {
                pole(od, maS ? szukaj(s, od) : n);
                return;
            }
            if (!pole(od, zamkniecie))
                return;
            p = zamkniecie + 1;
            if (maS && p < n && d[p] == s)
                ++p;
        } else if (!maS || d[p] != s) {
            const size_t k = maS ? szukaj(s, p) : n;
            if (k == n) {
                pole(p, n);
                return;
            }
            if (!pole(p, k))
                return;
            p = k + 1;
        } else {
            // A separator right at p is an empty field: ",a" gives [0,0) and then [1,2). After a
            // trailing separator p reaches n and the loop ends, so "a," has one field.
            if (!pole(p, p))
                return;
            ++p;
        }
    }
}

// Calls `pole(start, koniec)` for every field in order until it returns false.
template <typename F> void przejdzPola(std::string_view linia, std::string_view S, std::string_view Q, F&& pole)
{
    // Both walks must give the same fields, so a change to the field rules has to be made in both.
    if (S.size() <= 1 && Q.size() <= 1) {
        przejdzPolaZnakami(linia, S, Q, pole);
        return;
    }
    size_t p = 0;
    while (p < linia.size()) {
        if (zaczynaSie(linia, p, Q)) {
            const size_t od = p + Q.size();
            const size_t zamkniecie = linia.find(Q, od);
            if (zamkniecie == std::string_view::npos) {
                size_t k = S.empty() ? std::string_view::npos : linia.find(S, od);
                if (k == std::string_view::npos)
                    k = linia.size();
                pole(od, k);
                return;
            }
            if (!pole(od, zamkniecie))
                return;
            p = zamkniecie + Q.size();
            if (zaczynaSie(linia, p, S))
                p += S.size();
        } else if (!zaczynaSie(linia, p, S)) {
            const size_t k = S.empty() ? std::string_view::npos : linia.find(S, p);
            if (k == std::string_view::npos) {
                pole(p, linia.size());
                return;
            }
            if (!pole(p, k))
                return;
            p = k + S.size();
        } else {
            if (!pole(p, p))
                return;
            p += S.size();
        }
    }
}

} // namespace

bool PozycjaPola(int n, std::string_view linia, std::string_view separator, std::string_view kwalifikator,
                 PolozeniePola& polozenie)
{
    // The callback lets the walk run until the n-th field. A line with fewer fields leaves
    // `polozenie` untouched and returns false.
    if (n < 1)
        return false;
    int nr = 0;
    bool jest = false;
    przejdzPola(linia, separator, kwalifikator, [&](size_t s, size_t k) {
        if (++nr < n)
            return true;
        polozenie = {s, k};
        jest = true;
        return false;
    });
    return jest;
}

void PolozeniaPol(std::string_view linia, std::string_view separator, std::string_view kwalifikator, size_t ile,
                  std::vector<PolozeniePola>& polozenia)
{
    // The vector is cleared first so that no old positions survive. The early return for ile == 0
    // matters because the callback pushes before it checks the count, so a walk would leave one
    // entry.
    polozenia.clear();
    if (ile == 0)
        return;
    przejdzPola(linia, separator, kwalifikator, [&](size_t s, size_t k) {
        polozenia.push_back({s, k});
        return polozenia.size() < ile;
    });
}

std::string PobierzPoleZKwalifikatorem(int n, std::string_view linia, std::string_view separator,
                                       std::string_view kwalifikator)
{
    PolozeniePola p;
    if (!PozycjaPola(n, linia, separator, kwalifikator, p))
        return {};
    return std::string(linia.substr(p.start, p.koniec - p.start));
}

// An empty line gives 0. A line holding only the separator gives 1, its one empty field.
int LiczbaPol(std::string_view separator, std::string_view linia, std::string_view kwalifikator)
{
    int n = 0;
    przejdzPola(linia, separator, kwalifikator, [&](size_t, size_t) {
        ++n;
        return true;
    });
    return n;
}

std::string KopiujKolumny(std::string_view linia, int od, int dO)
{
    // Columns count from 1 and dO is inclusive, so od-1 is the start and dO the exclusive end. For
    // example, od=3 and dO=5 on "abcdefg" give "cde". A dO past the end is cut to the line's
    // length, and an od past it gives an empty result rather than reaching substr.
    if (od < 1 || dO <= od || static_cast<size_t>(od) > linia.size())
        return {};
    const size_t s = static_cast<size_t>(od - 1);
    const size_t k = std::min(static_cast<size_t>(dO), linia.size());
    return Przytnij(linia.substr(s, k - s));
}

std::string UsunWiodaceZera(std::string_view text)
{
    // "00120" gives "120". For an all-zero or empty text find_first_not_of returns npos, hence
    // "0".
    const size_t p = text.find_first_not_of('0');
    return p == std::string_view::npos ? std::string("0") : std::string(text.substr(p));
}

std::string WyczyscZnaki(std::string_view text, std::string_view zbior)
{
    std::string out(text);
    // Each byte is replaced in place, so the result always has the length of `text`.
    for (char& c : out)
        if (zbior.find(c) != std::string_view::npos)
            c = ' ';
    return out;
}

std::string NazwaPlikuWynikowego(const QDateTime& kiedy)
{
    const QDate d = kiedy.date();
    const QTime t = kiedy.time();
    // On 7 March at 9:05:03 the name is "A0307INT.90503". The time part is at most 235959, so the
    // name fits the buffer.
    char buf[32];
    std::snprintf(buf, sizeof buf, "A%02d%02dINT.%d", d.month(), d.day(),
                  t.hour() * 10000 + t.minute() * 100 + t.second());
    return buf;
}
