/*
 * Turns a QVTX bank file into order records and posts them. CzytajPlikImportuQVTX reads the file's
 * bytes and hands them to CzytajImportQVTX. That function checks the header, converts each booking
 * line (one starting with 'I') from the bank's code page, and splits it into colon-separated
 * tagged fields that zapiszPole stores in a TPrzelew. Field errors are collected per line, and
 * once every line is read they empty the order list. ZapiszImportQVTX posts the surviving orders
 * through the caller's OdbiorcaImportu callbacks: rozpocznij first, zapisz per row, zatwierdz
 * last, and wycofaj only when a throw leaves the transaction open.
 */
#include "bankfiles/qvtx_import.h"

#include "bankfiles/verifier.h"
#include "bankfiles/verifier_text.h"
#include "core/app_state.h"
#include "core/brumo_tools.h"
#include "platform/codepage.h"
#include "platform/db/errors.h"

#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <exception>

namespace {

char duza(char c)
{
    // Upper-cases only ASCII a to z, by the fixed distance of 32 to 'A'. Bytes of the 8-bit code
    // page pass unchanged.
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

std::string linia(int nr)
{
    // Prefix for an error text: nr 7 gives "Linia 7: ". Callers pass the 1-based line number.
    return "Linia " + std::to_string(nr) + ": ";
}

// Grosze as plain digits, within what the amount type holds.
bool czytajGrosze(std::string_view text, int64_t& grosze)
{
    // kMax is the largest grosz count whose units still fit in Amount::kMaxUnits. This keeps the
    // later fromGrosze within the type's range.
    constexpr int64_t kMax = Amount::kMaxUnits / Amount::fromGrosze(1).units();
    // Up to 18 digits keep v below 10^18, which fits int64_t, so the loop cannot overflow before
    // the kMax test. A sign is rejected as a non-digit.
    if (text.empty() || text.size() > 18)
        return false;
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        // Worked example: "1250" builds 1, 12, 125, 1250 grosze.
        v = v * 10 + (c - '0');
    }
    if (v > kMax)
        return false;
    grosze = v;
    return true;
}

bool czytajKod(std::string_view text, int& kod)
{
    long long v = 0;
    // CzytajLiczbe accepts a sign and up to 18 digits; the range test then keeps only values that
    // fit a 32-bit int. So "-5" gives -5, while "3000000000" fails.
    if (!CzytajLiczbe(text, v) || v < -2147483647LL - 1 || v > 2147483647LL)
        return false;
    kod = static_cast<int>(v);
    return true;
}

// Stores one field; false (with `blad`) when the table's field cannot take it.
bool zapiszPole(TPrzelew& p, std::string_view pole, std::string& blad)
{
    // A field shorter than two characters has no tag and is skipped without error, like the empty
    // field after a trailing ':'.
    if (pole.size() < 2)
        return true;
    // Tags are compared case-insensitively, so "ko" and "KO" both fill the amount. The value is
    // whatever follows the two tag characters.
    const char t[2] = {duza(pole[0]), duza(pole[1])};
    const std::string_view tag(t, 2);
    const std::string_view v = pole.substr(2);
    const auto is = [&](const char* name) { return tag == name; };
    // Each known tag overwrites its field, so when a tag repeats, the last occurrence wins.
    // Unknown tags are ignored.
    if (is("KO")) {
        int64_t g = 0;
        if (!czytajGrosze(v, g)) {
            blad = "b\xB3\xEA"
                   "dna kwota \""
                + std::string(v) + "\"";
            return false;
        }
        p.KO = Amount::fromGrosze(g);
    } else if (is("SO")) {
        int kod = 0;
        // An empty SO clears the symbol instead of failing. Only a non-empty value outside the int
        // range or with non-digits is an error.
        if (v.empty()) {
            p.SO.reset();
        } else if (!czytajKod(v, kod)) {
            blad = "b\xB3\xEA"
                   "dny symbol operacji \""
                + std::string(v) + "\"";
            return false;
        } else {
            p.SO = kod;
        }
    } else if (is("D1")) {
        // Written year first (RRRRMM), stored month first (MMRRRR).
        const std::string_view mies = v.size() > 4 ? v.substr(4, 2) : std::string_view();
        // For "202403", mies is "03" and D1 becomes "032024". A value of four characters or fewer
        // keeps only those characters, with no month.
        p.D1 = std::string(mies) + std::string(v.substr(0, 4));
    } else if (is("ID")) {
        p.ID = v;
    } else if (is("NA")) {
        p.NA = v;
    } else if (is("UL")) {
        p.UL = v;
    } else if (is("PT")) {
        p.PT = v;
    } else if (is("TO")) {
        p.TO = v;
    } else if (is("PA")) {
        p.PA = v;
    } else if (is("DK")) {
        p.DK = v;
    } else if (is("ZS")) {
        p.ZS = v;
    } else if (is("TD")) {
        p.TD = v;
    } else if (is("ND")) {
        p.ND = v;
    } else if (is("NP")) {
        p.NP = v;
    } else if (is("TW")) {
        p.TW = v;
    } else if (is("D2")) {
        p.D2 = v;
    } else if (is("D3")) {
        p.D3 = v;
    } else if (is("OK")) {
        p.OK = v;
    } else if (is("SY")) {
        p.SY = v;
    } else if (is("RF")) {
        p.RF = v;
    }
    return true;
}

} // namespace

ImportQVTX CzytajImportQVTX(std::string_view bajty, std::optional<int> nrR)
{
    ImportQVTX w;
    const std::vector<std::string_view> linie = PodzielLinie(bajty);
    // An empty input also ends here, with no header flag and no errors.
    if (linie.empty() || !linie[0].starts_with(":QVTX:"))
        return w;
    w.naglowekQVTX = true;
    int ksiegowe = 0;
    for (size_t i = 1; i < linie.size(); ++i) {
        const std::string l = IsoNaWinZBanku(linie[i]);
        if (l.empty() || l[0] != 'I')
            continue;
        ++ksiegowe;
        TPrzelew p;
        bool dobra = true;
        size_t start = 0;
        // Walks the colon-separated fields, the last running to the line's end. Fields after a
        // failed one are still stored, so one line can report several errors.
        for (;;) {
            const size_t sep = l.find(':', start);
            const std::string_view pole
                = std::string_view(l).substr(start, sep == std::string::npos ? std::string::npos : sep - start);
            std::string blad;
            if (!zapiszPole(p, pole, blad)) {
                // i is 0-based, so i + 1 is the 1-based file line, used both in BladImportu and in
                // the text.
                w.bledy.push_back({static_cast<int>(i + 1), linia(static_cast<int>(i + 1)) + blad});
                dobra = false;
            }
            if (sep == std::string::npos)
                break;
            start = sep + 1;
        }
        p.Nr_r = nrR;
        // Marked as every post marks; the checks unmark an incomplete row.
        p.Zapis = "T";
        // Debit lines (codes of 500 and more) are the payer's side: dropped.
        if (dobra && p.SO.value_or(0) < 500) {
            // linieKsiegowe gets the running count at this order. For booking lines credit, debit,
            // credit, the entries are 1 and 3.
            w.przelewy.push_back(std::move(p));
            w.linieKsiegowe.push_back(ksiegowe);
        }
    }
    // One error anywhere drops every order already collected, leaving only the errors.
    if (!w.bledy.empty()) {
        w.przelewy.clear();
        w.linieKsiegowe.clear();
    }
    return w;
}

bool CzytajPlikImportuQVTX(const QString& sciezka, std::optional<int> nrR, ImportQVTX& wynik, std::string* blad)
{
    QFile plik(sciezka);
    QByteArray bajty;
    // A directory is not opened, and readAll runs only on an opened file.
    if (!QFileInfo(sciezka).isDir() && plik.open(QIODevice::ReadOnly))
        bajty = plik.readAll();
    // Fails both when opening failed and when reading raised an error. The message is the shared
    // open-error text followed by the absolute path.
    if (!plik.isOpen() || plik.error() != QFileDevice::NoError) {
        if (blad)
            *blad = std::string(kBladOtwarciaPliku) + "\n" + cp::w(QFileInfo(sciezka).absoluteFilePath());
        return false;
    }
    // Bytes that are no QVTX file still return true; the verdict is in wynik.naglowekQVTX, not in
    // the return value.
    wynik = CzytajImportQVTX(std::string_view(bajty.constData(), static_cast<size_t>(bajty.size())), nrR);
    return true;
}

WynikZapisuImportu ZapiszImportQVTX(const std::vector<TPrzelew>& przelewy, const OdbiorcaImportu& odbiorca)
{
    WynikZapisuImportu w;
    // The guard lives until return, so it spans every callback below, the rollback included.
    SerialWork seryjnie;
    bool otwarta = false;
    try {
        odbiorca.rozpocznij();
        // Set only after rozpocznij returns, so a throw from rozpocznij itself triggers no
        // rollback.
        otwarta = true;
        int n = 0;
        for (const TPrzelew& p : przelewy) {
            odbiorca.zapisz(p);
            ++n;
            // postep is optional and gets the rows posted so far, 1 after the first.
            if (odbiorca.postep)
                odbiorca.postep(n);
        }
        odbiorca.zatwierdz();
        // If zatwierdz throws, otwarta stays true and the rollback below runs; once it returns,
        // nothing is rolled back.
        otwarta = false;
        w.ok = true;
        // zapisane stays 0 on any failure, even when some rows were posted before it.
        w.zapisane = n;
    } catch (const db::Error& e) {
        // The table's reason in Polish, never its English text (UTF-8).
        w.blad = db::polishReason(e);
    } catch (const std::exception& e) {
        // Other standard exceptions pass their what() text through unchanged.
        w.blad = e.what();
    } catch (...) {
        w.blad = "B\xB3\xB9"
                 "d importu";
    }
    // Runs after the catch blocks so every failure path shares it. wycofaj is optional, and
    // nothing here catches a throw from it.
    if (otwarta && odbiorca.wycofaj)
        odbiorca.wycofaj();
    return w;
}
