/*
 * Carries out bulk changes and deletions on the orders table. WierszeDoZmiany or KluczeWidoku pick
 * the keys, each Ustaw command hands Seria a setter for one field, and Seria visits the rows in
 * key order inside one batch, counting rows posted and skipped. UsunWiersze removes its rows in
 * one call and then places the cursor. A db::DbError in either is rethrown as a db::PolishError
 * with a Polish message.
 */
#include "core/bulk.h"

#include "core/app_state.h"

#include <algorithm>
#include <cctype>

namespace {
// Takes a row out of a half-done edit after a failed setter or post. It is noexcept and swallows
// its own errors, so the exception already in flight is the one rethrown.
void porzucEdycje(db::Table& t) noexcept
{
    try {
        if (t.state() == db::State::Edit || t.state() == db::State::Insert)
            t.cancel();
    } catch (...) {
    }
}

// Trims bytes up to the blank at both ends, so tabs, line ends and other control bytes go too; "
// 12345678-1 " becomes "12345678-1".
std::string_view przytnij(std::string_view s)
{
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.remove_suffix(1);
    return s;
}
} // namespace

std::vector<db::Bookmark> KluczeWidoku(const db::Table& t)
{
    if (!t.isOpen())
        return {};
    return t.viewKeys();
}

std::vector<db::Bookmark> WierszeDoZmiany(const db::Table& t, const std::vector<db::Bookmark>& wybrane)
{
    // The selection counts only when it is larger than ProgZaznaczenia; otherwise the whole view
    // is taken. Selected keys no longer valid are dropped, and the rest keep their selection
    // order.
    if (static_cast<int>(wybrane.size()) <= app().ProgZaznaczenia)
        return KluczeWidoku(t);
    std::vector<db::Bookmark> k;
    for (db::Bookmark b : wybrane)
        if (t.bookmarkValid(b))
            k.push_back(b);
    return k;
}

WynikSerii Seria(db::Table& t, const std::vector<db::Bookmark>& klucze, const std::function<bool(db::Table&)>& ustaw,
                 const PostepSerii& postep)
{
    WynikSerii w;
    if (klucze.empty())
        return w;
    const db::Bookmark powrot = t.bookmark();
    // Rows are stored in key order: the file's pages are then changed one
    // after another, not all over it. Each row is still visited once and
    // checked on its own, and the cursor goes back to where it was.
    std::vector<db::Bookmark> kolejno = klucze;
    std::sort(kolejno.begin(), kolejno.end());
    db::DisabledControls z(t);
    try {
        SerialWork seryjnie;
        db::Batch batch(t);
        db::Walk walk(t, kolejno);
        int zrobione = 0;
        for (db::Bookmark k : kolejno) {
            // A key whose row can no longer be reached counts neither as changed nor as skipped,
            // but it still advances the progress count.
            if (t.gotoBookmark(k)) {
                try {
                    t.edit();
                    if (ustaw(t)) {
                        t.post();
                        ++w.zmienione;
                    } else {
                        t.cancel();
                        ++w.pominiete;
                    }
                } catch (...) {
                    // The row leaves edit state before the error goes on. A db::DbError then
                    // becomes the Polish error below; any other exception passes through
                    // unchanged.
                    porzucEdycje(t);
                    throw;
                }
            }
            if (postep)
                postep(++zrobione);
        }
        batch.commit();
    } catch (const db::DbError& e) {
        // Rolled back: nothing changed. Told in Polish, never with SQLite's statement.
        throw db::PolishError(db::polishFailure("Nie zmieniono \u017cadnej pozycji", e));
    }
    z.resume();
    // If the remembered row is gone (a change moved it out of a filtered view, say), the cursor
    // goes to the first row of a non-empty view.
    if (powrot && !t.gotoBookmark(powrot) && !t.isEmpty())
        t.first();
    return w;
}

WynikSerii UstawZapis(db::Table& t, const std::vector<db::Bookmark>& klucze, bool zaznacz, const PostepSerii& postep)
{
    return Seria(
        t, klucze,
        [zaznacz](db::Table& tab) {
            tab.field("Zapis").setAsString(zaznacz ? "T" : "N");
            return true;
        },
        postep);
}

WynikSerii UstawKwote(db::Table& t, const std::vector<db::Bookmark>& klucze, Amount kwota, const PostepSerii& postep)
{
    return Seria(
        t, klucze,
        [kwota](db::Table& tab) {
            tab.field("KO").setAsAmount(kwota);
            return true;
        },
        postep);
}

WynikSerii UstawTekst(db::Table& t, const std::vector<db::Bookmark>& klucze, const std::string& pole,
                      const std::string& tekst, const PostepSerii& postep)
{
    return Seria(
        t, klucze,
        [&](db::Table& tab) {
            tab.field(pole).setAsString(tekst);
            return true;
        },
        postep);
}

bool CzyRachunekWStarejFormie(std::string_view id)
{
    const std::string_view s = przytnij(id);
    // "12345678-0001" passes; "1234567-80" fails because its ninth character is '8'; a text
    // shorter than nine characters fails at once.
    if (s.size() < 9 || s[8] != '-')
        return false;
    for (int i = 0; i < 8; ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[static_cast<size_t>(i)])))
            return false;
    return true;
}

std::optional<std::string> KontoZKosztami(std::string_view id, std::string_view konto)
{
    if (!CzyRachunekWStarejFormie(id))
        return std::nullopt;
    // "12345678-4020" with konto "5010" gives "12345678-5010": the sort code and dash stay, and
    // everything after the dash is replaced.
    return std::string(przytnij(id).substr(0, 9)) + std::string(konto);
}

WynikSerii UstawKontoKosztow(db::Table& t, const std::vector<db::Bookmark>& klucze, const std::string& konto,
                             const PostepSerii& postep)
{
    return Seria(
        t, klucze,
        [&](db::Table& tab) {
            db::Field id = tab.field("ID");
            const auto nowe = KontoZKosztami(id.asString(), konto);
            // Returning false makes Seria cancel the edit and count the row as skipped.
            if (!nowe)
                return false;
            id.setAsString(*nowe);
            return true;
        },
        postep);
}

WynikSerii UstawRachunekWlasny(db::Table& t, const std::vector<db::Bookmark>& klucze, int nrRachunku,
                               const PostepSerii& postep)
{
    return Seria(
        t, klucze,
        [nrRachunku](db::Table& tab) {
            tab.field("Nr_r").setAsInt(nrRachunku);
            return true;
        },
        postep);
}

int UsunWiersze(db::Table& t, const std::vector<db::Bookmark>& klucze, const PostepSerii& postep)
{
    int usuniete = 0;
    if (klucze.empty())
        return usuniete;
    // Rows go in key order, so the file's pages are changed one after
    // another, not all over it. The cursor still ends where deleting them
    // in the given order leaves it: on the row that followed the last one
    // deleted, or on the last row.
    std::vector<db::Bookmark> kolejno;
    for (db::Bookmark k : klucze)
        if (t.bookmarkValid(k))
            kolejno.push_back(k);
    std::sort(kolejno.begin(), kolejno.end());
    // Invalid keys are dropped and duplicates merged, so each row is removed once.
    kolejno.erase(std::unique(kolejno.begin(), kolejno.end()), kolejno.end());
    // A key given twice goes at its first place: the last deleted is the
    // last one given for the first time.
    db::Bookmark ostatni = 0;
    {
        std::vector<char> widziany(kolejno.size(), 0);
        // For keys given as 7, 3, 7, the loop marks 7, then 3, and passes over the repeated 7, so
        // ostatni is 3.
        for (db::Bookmark k : klucze) {
            const auto at = std::lower_bound(kolejno.begin(), kolejno.end(), k);
            if (at != kolejno.end() && *at == k && !widziany[static_cast<size_t>(at - kolejno.begin())]) {
                widziany[static_cast<size_t>(at - kolejno.begin())] = 1;
                ostatni = k;
            }
        }
    }
    db::Bookmark potem = 0;
    if (ostatni) {
        const std::vector<db::Bookmark> widok = t.viewKeys();
        // This is computed before anything is removed, while recNoOf and the view keys still
        // describe the full view. The first following key not being deleted is where the cursor
        // should land.
        for (int p = t.recNoOf(ostatni); p < static_cast<int>(widok.size()); ++p)
            if (!std::binary_search(kolejno.begin(), kolejno.end(), widok[static_cast<size_t>(p)])) {
                potem = widok[static_cast<size_t>(p)];
                break;
            }
    }
    db::DisabledControls z(t);
    try {
        int zrobione = 0;
        t.removeRows(kolejno, [&](size_t n) {
            // removeRows reports a running total n; the loop fills any gaps, so postep is called
            // once for every number up to n.
            if (postep)
                while (zrobione < static_cast<int>(n))
                    postep(++zrobione);
        });
        usuniete = static_cast<int>(kolejno.size());
        // Keys dropped as invalid or repeated are still reported, so the last count equals
        // klucze.size().
        if (postep)
            for (size_t i = kolejno.size(); i < klucze.size(); ++i)
                postep(++zrobione);
        if (usuniete > 0 && !(potem && t.gotoBookmark(potem)) && !t.isEmpty())
            t.last();
    } catch (const db::DbError& e) {
        throw db::PolishError(db::polishFailure("Nie usuni\u0119to \u017cadnej pozycji", e));
    }
    z.resume();
    return usuniete;
}

std::string PytanieOUsuniecie(int n)
{
    if (n < 2)
        return "Czy chcesz usun\xB9\xE6 zaznaczon\xB9 pozycj\xEA?";
    // 3 and 22 take "zaznaczone pozycje"; 5, 12 and 113 take "zaznaczonych pozycji", because
    // endings 12-14 are excluded.
    const bool kilka = n % 10 >= 2 && n % 10 <= 4 && !(n % 100 >= 12 && n % 100 <= 14);
    return "Czy chcesz usun\xB9\xE6 " + std::to_string(n) + (kilka ? " zaznaczone pozycje?" : " zaznaczonych pozycji?");
}

std::string PrzeciwnyZapis(const std::string& zapis)
{
    return zapis == "N" ? "T" : "N";
}
