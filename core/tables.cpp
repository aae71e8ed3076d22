/*
 * Defines the layouts of the bazagl, rach and kontrah tables, creates and opens them at start-up,
 * and converts between a table's row buffer or a snapshot Row and the plain record structs.
 * OtworzTabele opens rach, then the orders, then kontrah. The orders may only be held at first and
 * finished later by DokonczOtwarcieZlecen. Missing tables are created and damaged files are moved
 * aside through otworzLubUtworz. Record mapping walks a per-record Pola list of named members;
 * buffer reads and writes cache field positions per table layout in a thread-local Uklad. The
 * Tabele pointer given to ustawTabele is shared global state read through tabele().
 */
#include "core/tables.h"

#include "platform/clock.h"
#include "platform/codepage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using db::FieldDef;
using db::FieldType;
using db::IndexDef;

namespace {
// Stored as given by ustawTabele and returned as is by tabele(); nothing here deletes it, so the
// caller keeps the object alive.
Tabele* g_tabele = nullptr;

// Shorthands for field definitions: only String fields carry a size, while Integer and Currency
// get 0.
FieldDef S(const char* n, int size)
{
    return {n, FieldType::String, size};
}
FieldDef I(const char* n)
{
    return {n, FieldType::Integer, 0};
}
FieldDef C(const char* n)
{
    return {n, FieldType::Currency, 0};
}

// The four secondary indexes share one definition list with the primary.
const IndexDef kPrimary{"", "Nr", db::Primary};
} // namespace

// Each table gets its folder, file base name and definitions here, so it can later be created or
// opened without further setup.
Tabele::Tabele(const QString& folder)
    : Bazad(folder, "bazagl")
    , Rachunki(folder, "rach")
    , kontrah(folder, "kontrah")
{
    Bazad.setDefinitions(PolaBazagl(), IndeksyBazagl());
    Rachunki.setDefinitions(PolaRach(), IndeksyRach());
    kontrah.setDefinitions(PolaKontrah(), IndeksyKontrah());
}

Tabele* tabele()
{
    return g_tabele;
}
void ustawTabele(Tabele* t)
{
    g_tabele = t;
}

std::vector<FieldDef> PolaBazagl()
{
    // The AutoInc key Nr must stay first: WypelnijKontrahentow maps fields by position starting at
    // index 1.
    return {{"Nr", FieldType::AutoInc, 0},
            I("Nr_r"),
            S("ID", 50),
            S("NA", 70),
            S("UL", 35),
            S("PT", 35),
            S("TO", 140),
            I("SO"),
            C("KO"),
            S("PA", 16),
            S("DK", 30),
            S("ZS", 1),
            S("TD", 1),
            S("ND", 14),
            S("NP", 10),
            S("TW", 1),
            S("D1", 6),
            S("D2", 2),
            S("OK", 7),
            S("SY", 7),
            {"Data", FieldType::Date, 0},
            {"Czas", FieldType::Time, 0},
            {"Usuniety", FieldType::SmallInt, 0},
            S("Zapis", 1),
            S("D3", 15),
            S("RF", 35)};
}

std::vector<IndexDef> IndeksyBazagl()
{
    const unsigned ci = db::CaseInsensitive;
    // Apart from the primary key, every index is case-insensitive. OtworzTabele checks for all
    // four named ones by name.
    return {
        kPrimary, {"rach", "ID;NA", ci}, {"nazw", "NA;ID", ci}, {"adr", "PT;UL;NA", ci}, {"Nr_r", "Nr_r;NA;ID", ci}};
}

std::vector<FieldDef> PolaRach()
{
    return {{"Nr_r", FieldType::AutoInc, 0},
            S("Nr_rach", 50),
            S("Opis", 140),
            S("Zapis", 1),
            S("PA", 16),
            I("SO"),
            I("DomyslOper"),
            S("RF", 35)};
}

std::vector<IndexDef> IndeksyRach()
{
    // Written out instead of using kPrimary because this table's key field is Nr_r, not Nr.
    return {{"", "Nr_r", db::Primary}, {"nrach", "Nr_rach;Nr_r", db::CaseInsensitive}};
}

std::vector<FieldDef> PolaKontrah()
{
    // Most names match the orders layout so WypelnijKontrahentow can copy by name. Nr_r, Data,
    // Czas, Usuniety, Zapis and RF exist only in the orders and get no counterpart. SY is 6
    // characters here against 7 in the orders.
    return {{"Nr", FieldType::AutoInc, 0},
            S("ID", 50),
            S("NA", 70),
            S("UL", 35),
            S("PT", 35),
            S("TO", 140),
            I("SO"),
            C("KO"),
            S("PA", 16),
            S("DK", 30),
            S("ZS", 1),
            S("TD", 1),
            S("ND", 14),
            S("NP", 10),
            S("TW", 1),
            S("D1", 6),
            S("D2", 2),
            S("D3", 15),
            S("OK", 7),
            S("SY", 6)};
}

std::vector<IndexDef> IndeksyKontrah()
{
    const unsigned ci = db::CaseInsensitive;
    return {kPrimary, {"rach", "ID;NA", ci}, {"nazw", "NA;ID", ci}, {"adr", "PT;UL;NA", ci}};
}

namespace {
// Closes first so an already open table can be recreated. The named index then becomes the current
// order of the fresh table.
void utworz(db::Table& t, std::vector<FieldDef> pola, std::vector<IndexDef> indeksy, const std::string& indeks)
{
    t.close();
    t.setDefinitions(std::move(pola), std::move(indeksy));
    t.create();
    t.setIndexName(indeks);
}
} // namespace

void UtworzTabeleRach(Tabele& t)
{
    utworz(t.Rachunki, PolaRach(), IndeksyRach(), "nrach");
}

void UtworzTabeleBazagl(Tabele& t)
{
    utworz(t.Bazad, PolaBazagl(), IndeksyBazagl(), "nazw");
    // Only the orders creator registers the table password with the session, after the table
    // exists.
    db::session::addPassword(kHasloTabeli);
}

void UtworzTabeleKontrah(Tabele& t)
{
    utworz(t.kontrah, PolaKontrah(), IndeksyKontrah(), "nazw");
}

void WypelnijKontrahentow(Tabele& t)
{
    db::Table& z = t.Bazad;
    db::Table& k = t.kontrah;
    // Both tables have controls disabled for the copy. They are re-enabled on the normal path and
    // on the exception path alike, kontrah first.
    z.disableControls();
    k.disableControls();
    try {
        // All appends into kontrah are committed together by batch.commit(); an exception skips
        // the commit and is rethrown after controls are restored.
        db::Batch batch(k);
        // Map each order field (the key excepted) to the counterparty field of the same name.
        std::vector<std::pair<int, int>> mapa;
        const auto& pola = z.fields();
        // Starting at 1 leaves out the orders key, so kontrah's own AutoInc key numbers the new
        // rows. An orders field with no same-named kontrah field stays out of the map.
        for (int i = 1; i < static_cast<int>(pola.size()); ++i)
            if (auto f = k.findField(pola[static_cast<size_t>(i)].name))
                mapa.emplace_back(i, f->index());
        // The callback always returns true, so the scan goes on: each order becomes its own
        // counterparty, with duplicates not merged.
        z.scan(1, [&](const db::Row& r) {
            k.append();
            for (const auto& [zi, ki] : mapa)
                k.field(ki).setValue(r.value(zi));
            k.post();
            return true;
        });
        batch.commit();
    } catch (...) {
        k.enableControls();
        z.enableControls();
        throw;
    }
    k.enableControls();
    z.enableControls();
}

std::vector<db::Column> KolumnySiatki()
{
    // The entries' order is the grid's column order; each gives the field, its title and its
    // width.
    return {{"Zapis", QStringLiteral("Z"), 13},
            {"NA", QStringLiteral("Nazwa (nazwisko i imie)"), 150},
            {"ID", QStringLiteral("Numer rachunku"), 185},
            {"KO", QStringLiteral("Kwota"), 70},
            {"TO", QStringLiteral("Tytuł operacji"), 120},
            {"UL", QStringLiteral("Ulica i nr lokalu"), 150},
            {"PT", QStringLiteral("Kod i miejscowość"), 150},
            {"RF", QStringLiteral("Referencje własne"), 100},
            {"Data", QStringLiteral("Data"), 50},
            {"Czas", QStringLiteral("Czas"), 50},
            {"Nr_r", QStringLiteral("Nr R"), 30}};
}

// ---- opening at start ----

namespace {

// Moves a file that is not a usable table aside under a dated name; never deletes.
QString odsun(const db::Table& t)
{
    const QString stara = t.filePath();
    const QString stamp = clk::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString nowa = stara + QStringLiteral(".uszkodzony-") + stamp;
    // While the stamped name is taken, a counter from 2 upward is appended: the stamped name plus
    // -2, then -3, and so on.
    for (int n = 2; QFileInfo::exists(nowa); ++n)
        nowa = stara + QStringLiteral(".uszkodzony-") + stamp + QLatin1Char('-') + QString::number(n);
    // An empty result tells the caller the move failed; the file then stays where it was.
    if (!QFile::rename(stara, nowa))
        return {};
    // A journal left beside the broken file belongs to it.
    const QString journal = stara + QStringLiteral("-journal");
    if (QFileInfo::exists(journal))
        QFile::rename(journal, nowa + QStringLiteral("-journal"));
    return nowa;
}

std::string nazwaPliku(const db::Table& t)
{
    // Only the bare file name, converted by cp::w, so it fits the Windows-1250 messages.
    return cp::w(QFileInfo(t.filePath()).fileName());
}
} // namespace

std::string KomunikatNowszejTabeli(const std::string& plik)
{
    // The fixed text is converted from UTF-8 so the whole message is in one code page with the
    // already converted file name.
    return "Tabela " + plik
        + cp::utf8ToCp1250(" została zapisana przez nowszą wersję programu Portalo off-line; ta wersja nie zna jej "
                           "układu i nie może z niej korzystać.\nTabela pozostaje bez zmian. Program zostanie "
                           "zamknięty.");
}

namespace {

// Otwarta: opened as it was; Utworzona: the creator ran; Stop: the result struct now says why
// start-up ends.
enum class Po { Otwarta, Utworzona, Stop };

// Opens `t`; creates it only when its file is missing, or after a damaged
// file was moved aside. Fills `w` and returns Stop when start-up must end.
// With `trzymaj` the file is only held and checked (Table::hold); a held
// table is opened by reading its view.
Po otworzLubUtworz(db::Table& t, int prob, const std::function<void()>& utworz, WynikOtwarcia& w,
                   const std::function<void(const std::string&)>& powiadom, const std::string& indeks,
                   bool trzymaj = false)
{
    // `prob` sets how many attempts NotOurFile, Corrupt, Schema and Io errors get before acting:
    // with 2 (rach) the first such error retries once, with 1 the action comes at once. Missing,
    // Busy, Newer and EngineMismatch act on the first attempt.
    for (int proba = 1;; ++proba) {
        try {
            // On the first attempt a held table is left as it is, so a deferred orders table is
            // opened from its held state; every retry closes first.
            if (proba > 1 || !t.isHeld()) {
                t.close();
                t.setIndexName(indeks); // opened straight in its order: the view is read once
            }
            if (trzymaj)
                t.hold();
            else
                t.open();
            return Po::Otwarta;
        } catch (const db::OpenError& e) {
            using K = db::OpenErrorKind;
            switch (e.kind()) {
            case K::Missing:
                // The creator runs inside the catch block, so an exception from it leaves this
                // function rather than being caught by this handler.
                utworz();
                return Po::Utworzona;
            case K::Busy:
                w.stan = WynikOtwarcia::Stan::Zablokowane;
                w.komunikat = "Tabela " + nazwaPliku(t)
                    + " jest u\xBFywana przez inny program (by\xE6 mo\xBF"
                      "e drugi egzemplarz programu Portalo off-line).\n"
                      "Zamknij go i uruchom program ponownie.";
                return Po::Stop;
            case K::Newer:
                // Neither used nor moved aside: the newer version it came from may still want it.
                w.stan = WynikOtwarcia::Stan::Nowsza;
                w.komunikat = KomunikatNowszejTabeli(nazwaPliku(t));
                return Po::Stop;
            case K::EngineMismatch:
                w.stan = WynikOtwarcia::Stan::BladSilnika;
                w.komunikat = "Wyst\xB9pi\xB3 b\xB3\xB9"
                              "d BDE. Musisz ponownie uruchomi\xE6 program Portalo off-line";
                return Po::Stop;
            case K::NotOurFile:
            case K::Corrupt:
            case K::Schema: {
                if (proba < prob)
                    continue;
                const std::string stary = nazwaPliku(t);
                // Moved aside before anything is created, so the damaged data is kept. If the move
                // fails, nothing is created and start-up stops.
                const QString nowa = odsun(t);
                if (nowa.isEmpty()) {
                    w.stan = WynikOtwarcia::Stan::Blad;
                    w.komunikat = "Plik " + stary + " jest uszkodzony i nie mo\xBFna go przenie\x9C\xE6.";
                    return Po::Stop;
                }
                // The new name is recorded for the caller, and the user is told, before an empty
                // table takes the old name.
                w.odsuniete.push_back(nowa);
                powiadom("Plik " + stary
                         + " nie jest poprawn\xB9 tabel\xB9 programu lub jest uszkodzony.\n"
                           "Zosta\xB3 przeniesiony jako "
                         + cp::w(QFileInfo(nowa).fileName())
                         + ", a na jego miejscu zostanie utworzona nowa, pusta tabela.");
                utworz();
                return Po::Utworzona;
            }
            case K::Io:
                if (proba < prob)
                    continue;
                w.stan = WynikOtwarcia::Stan::Blad;
                w.komunikat = "Nie mo\xBFna otworzy\xE6 tabeli " + nazwaPliku(t) + ":\n"
                    + cp::w(QString::fromStdString(db::polishReason(e))) + ".";
                return Po::Stop;
            }
            // Reached only for an error kind not handled by any case above.
            return Po::Stop;
        }
    }
}

bool maIndeks(const db::Table& t, const std::string& nazwa)
{
    // Names are compared upper-cased, so an index stored as NAZW still counts as nazw.
    const auto duze = [](std::string s) { return QString::fromStdString(s).toUpper(); };
    for (const auto& n : t.indexNames())
        if (duze(n) == duze(nazwa))
            return true;
    return false;
}

// Checks each index in turn; a missing one is added again with its siblings.
// Only the current one is selected: selecting orders the whole view, which
// at a million orders is worth doing once.
void sprawdzIndeksy(db::Table& t, const std::vector<std::string>& nazwy, const std::vector<IndexDef>& defs,
                    const std::string& biezacy)
{
    // maIndeks is asked again for each name after any reopening. Once one missing index brings
    // back its siblings, the later names pass without another close and open.
    for (const auto& n : nazwy) {
        if (!maIndeks(t, n)) {
            t.close();
            t.addIndexes(defs);
            t.open();
        }
    }
    // Selected once after the loop, so the view is ordered a single time whatever reopenings
    // happened.
    t.setIndexName(biezacy);
}

} // namespace

namespace {
WynikOtwarcia bladOtwarcia(const db::Error& e)
{
    // Turns a table error that escapes the opening into a Blad result, with the engine's Polish
    // reason appended.
    WynikOtwarcia w;
    w.stan = WynikOtwarcia::Stan::Blad;
    w.komunikat = std::string("B\xB3\xB9"
                              "d podczas otwierania tabel:\n")
        + cp::w(QString::fromStdString(db::polishReason(e))) + ".";
    return w;
}

// The orders: opened (or only held), created when missing; false when start-up must end.
bool otworzZlecenia(Tabele& t, WynikOtwarcia& w, const std::function<void(const std::string&)>& powiadom, bool trzymaj)
{
    // The orders get one attempt before a damaged file is moved aside. Creating them sets
    // KonwertujWersje1, as creating rach does.
    switch (otworzLubUtworz(
        t.Bazad, 1, [&] { UtworzTabeleBazagl(t); }, w, powiadom, "nazw", trzymaj)) {
    case Po::Stop:
        return false;
    case Po::Utworzona:
        w.KonwertujWersje1 = true;
        break;
    case Po::Otwarta:
        break;
    }
    return true;
}
} // namespace

// The order rach, orders, kontrah is fixed and stops at the first Stop with `w` already filled. A
// newly created kontrah is filled from the orders, so they must be readable by then.
WynikOtwarcia OtworzTabele(Tabele& t, const std::function<void(const std::string&)>& powiadom, bool odlozWidokZlecen)
{
    WynikOtwarcia w;
    try {
        switch (otworzLubUtworz(
            t.Rachunki, 2, [&] { UtworzTabeleRach(t); }, w, powiadom, "nrach")) {
        case Po::Stop:
            return w;
        case Po::Utworzona:
            w.KonwertujWersje1 = true;
            break;
        case Po::Otwarta:
            // Indexes are checked only on a table that already existed; a just-created one has
            // them from its creator.
            sprawdzIndeksy(t.Rachunki, {"nrach"}, IndeksyRach(), "nrach");
            break;
        }
        if (!otworzZlecenia(t, w, powiadom, odlozWidokZlecen))
            return w;
        switch (otworzLubUtworz(
            t.kontrah, 1, [&] { UtworzTabeleKontrah(t); }, w, powiadom, "nazw")) {
        case Po::Stop:
            return w;
        case Po::Utworzona:
            // Filled from every order: the orders are read now.
            if (t.Bazad.isHeld() && !otworzZlecenia(t, w, powiadom, false))
                return w;
            WypelnijKontrahentow(t);
            break;
        case Po::Otwarta:
            break;
        }
        // Orders that are still held are skipped here; their index check and first() wait for
        // DokonczOtwarcieZlecen.
        if (!t.Bazad.isHeld()) {
            sprawdzIndeksy(t.Bazad, {"Nr_r", "adr", "rach", "nazw"}, IndeksyBazagl(), "nazw");
            t.Bazad.first();
        }
        sprawdzIndeksy(t.kontrah, {"nazw", "rach", "adr"}, IndeksyKontrah(), "nazw");
        t.kontrah.first();
    } catch (const db::Error& e) {
        return bladOtwarcia(e);
    }
    return w;
}

// Returns a default Otwarte result when the orders are not held, so calling it after a full
// opening does nothing.
WynikOtwarcia DokonczOtwarcieZlecen(Tabele& t, const std::function<void(const std::string&)>& powiadom)
{
    WynikOtwarcia w;
    if (!t.Bazad.isHeld())
        return w;
    try {
        // On its first attempt otworzLubUtworz keeps the held table as it is and calls open(),
        // which reads the view.
        if (!otworzZlecenia(t, w, powiadom, false))
            return w;
        sprawdzIndeksy(t.Bazad, {"Nr_r", "adr", "rach", "nazw"}, IndeksyBazagl(), "nazw");
        t.Bazad.first();
    } catch (const db::Error& e) {
        return bladOtwarcia(e);
    }
    return w;
}

// ---- row <-> record ----

namespace {
// A null field becomes nullopt rather than 0, so an empty numeric cell stays empty through a read
// and a write back.
template <class Src> std::optional<int> optInt(const Src& s, std::string_view n)
{
    if (s.isNull(n))
        return std::nullopt;
    return static_cast<int>(s.asInt(n));
}
template <class Src> std::optional<Amount> optAmount(const Src& s, std::string_view n)
{
    if (s.isNull(n))
        return std::nullopt;
    return s.asAmount(n);
}

// Uniform reading over the current buffer and snapshot rows.
struct BufferSrc
{
    db::Table& t;
    // Each call looks the field up by name in the table's current record buffer.
    bool isNull(std::string_view n) const { return t.field(n).isNull(); }
    std::string asString(std::string_view n) const { return t.field(n).asString(); }
    int64_t asInt(std::string_view n) const { return t.field(n).asInt(); }
    Amount asAmount(std::string_view n) const { return t.field(n).asAmount(); }
    QDate asDate(std::string_view n) const { return t.field(n).asDate(); }
    QTime asTime(std::string_view n) const { return t.field(n).asTime(); }
    bool has(std::string_view n) const { return t.findField(n).has_value(); }
    // One lookup for "the text, or none when the table lacks the field".
    std::string textOrEmpty(std::string_view n) const
    {
        const auto f = t.findField(n);
        return f ? f->asString() : std::string();
    }
};
struct RowSrc
{
    const db::Row& r;
    bool isNull(std::string_view n) const { return r.isNull(n); }
    std::string asString(std::string_view n) const { return r.asString(n); }
    int64_t asInt(std::string_view n) const { return r.asInt(n); }
    Amount asAmount(std::string_view n) const { return r.asAmount(n); }
    QDate asDate(std::string_view n) const { return r.asDate(n); }
    QTime asTime(std::string_view n) const { return r.asTime(n); }
    bool has(std::string_view n) const { return r.indexOf(n) >= 0; }
    // A snapshot of an older layout reads a missing text field as empty, just as BufferSrc does
    // through findField.
    std::string textOrEmpty(std::string_view n) const { return has(n) ? asString(n) : std::string(); }
};

// Tables of older layouts may lack the newest columns.
template <class Src> std::string str(const Src& s, std::string_view n)
{
    // Both sources give empty text for a field the table lacks instead of failing.
    return s.textOrEmpty(n);
}

// Each record's fields by name, so reading and writing walk one list.
template <class R> struct Pola
{
    // Text members map to strings and numeric ones to optional<int>. Keys, amounts, dates and
    // times stay outside the lists and are handled by each record's own reader and writer.
    std::vector<std::pair<std::string_view, std::string R::*>> teksty;
    std::vector<std::pair<std::string_view, std::optional<int> R::*>> liczby;
};

const Pola<TPrzelew>& polaPrzelewu()
{
    // Built on the first call as a function-local static and shared by reading and writing. Nr,
    // KO, Data and Czas are handled outside it.
    static const Pola<TPrzelew> p{
        {{"ID", &TPrzelew::ID},
         {"NA", &TPrzelew::NA},
         {"UL", &TPrzelew::UL},
         {"PT", &TPrzelew::PT},
         {"TO", &TPrzelew::TO},
         {"PA", &TPrzelew::PA},
         {"DK", &TPrzelew::DK},
         {"ZS", &TPrzelew::ZS},
         {"TD", &TPrzelew::TD},
         {"ND", &TPrzelew::ND},
         {"NP", &TPrzelew::NP},
         {"TW", &TPrzelew::TW},
         {"D1", &TPrzelew::D1},
         {"D2", &TPrzelew::D2},
         {"OK", &TPrzelew::OK},
         {"SY", &TPrzelew::SY},
         {"Zapis", &TPrzelew::Zapis},
         {"D3", &TPrzelew::D3},
         {"RF", &TPrzelew::RF}},
        {{"Nr_r", &TPrzelew::Nr_r}, {"SO", &TPrzelew::SO}, {"Usuniety", &TPrzelew::Usuniety}}};
    return p;
}

const Pola<TRachunekWlasny>& polaRachunku()
{
    // rach's key Nr_r is not listed, so rachunek reads it separately and zapisz never writes it.
    static const Pola<TRachunekWlasny> p{{{"Nr_rach", &TRachunekWlasny::Nr_rach},
                                          {"Opis", &TRachunekWlasny::Opis},
                                          {"Zapis", &TRachunekWlasny::Zapis},
                                          {"PA", &TRachunekWlasny::PA},
                                          {"RF", &TRachunekWlasny::RF}},
                                         {{"SO", &TRachunekWlasny::SO}, {"DomyslOper", &TRachunekWlasny::DomyslOper}}};
    return p;
}

const Pola<TKontrahent>& polaKontrahenta()
{
    // SO is the only integer listed; the amount KO is read and written by the callers.
    static const Pola<TKontrahent> p{{{"ID", &TKontrahent::ID},
                                      {"NA", &TKontrahent::NA},
                                      {"UL", &TKontrahent::UL},
                                      {"PT", &TKontrahent::PT},
                                      {"TO", &TKontrahent::TO},
                                      {"PA", &TKontrahent::PA},
                                      {"DK", &TKontrahent::DK},
                                      {"ZS", &TKontrahent::ZS},
                                      {"TD", &TKontrahent::TD},
                                      {"ND", &TKontrahent::ND},
                                      {"NP", &TKontrahent::NP},
                                      {"TW", &TKontrahent::TW},
                                      {"D1", &TKontrahent::D1},
                                      {"D2", &TKontrahent::D2},
                                      {"D3", &TKontrahent::D3},
                                      {"OK", &TKontrahent::OK},
                                      {"SY", &TKontrahent::SY}},
                                     {{"SO", &TKontrahent::SO}}};
    return p;
}

// Reads name by name and serves RowSrc. A BufferSrc goes to the more specialized overload below,
// which reads by cached position.
template <class R, class Src> void czytaj(R& r, const Pola<R>& pola, const Src& s)
{
    for (const auto& [n, m] : pola.teksty)
        r.*m = str(s, n);
    for (const auto& [n, m] : pola.liczby)
        r.*m = optInt(s, n);
}

// Where a record's fields lie in one layout of a table, found once per
// layout: walks read and write every field of every row.
template <class R> struct Uklad
{
    std::shared_ptr<const db::FieldList> fields; // held, so no other layout takes its address
    std::vector<int> teksty, liczby; // in the order of Pola<R>; -1: not in the table
};

template <class R> const Uklad<R>& uklad(db::Table& t, const Pola<R>& pola)
{
    // One cache per record type and thread, rebuilt only when the table's layout pointer differs
    // from the one held. The positions are looked up once per layout instead of once per field per
    // row.
    thread_local Uklad<R> u;
    std::shared_ptr<const db::FieldList> f = t.layout();
    if (u.fields != f) {
        const auto gdzie = [&](std::string_view n) {
            const auto pole = t.findField(n);
            return pole ? pole->index() : -1;
        };
        u.fields = std::move(f);
        u.teksty.clear();
        u.liczby.clear();
        for (const auto& [n, m] : pola.teksty)
            u.teksty.push_back(gdzie(n));
        for (const auto& [n, m] : pola.liczby)
            u.liczby.push_back(gdzie(n));
    }
    return u;
}

template <class R> void czytaj(R& r, const Pola<R>& pola, const BufferSrc& s)
{
    const Uklad<R>& u = uklad(s.t, pola);
    for (size_t k = 0; k < pola.teksty.size(); ++k)
        r.*pola.teksty[k].second = u.teksty[k] < 0 ? std::string() : db::valueAsString(s.t.bufferValue(u.teksty[k]));
    for (size_t k = 0; k < pola.liczby.size(); ++k) {
        if (u.liczby[k] < 0) {
            r.*pola.liczby[k].second = optInt(s, pola.liczby[k].first); // says which field is missing
            continue;
        }
        const db::Field f = s.t.field(u.liczby[k]);
        // A null cell gives an empty optional, the counterpart of clear() in zapisz.
        r.*pola.liczby[k].second = f.isNull() ? std::nullopt : std::optional<int>(static_cast<int>(f.asInt()));
    }
}

// An empty optional clears the field to null instead of writing 0; setAmount does the same for
// amounts.
void setInt(db::Table& t, std::string_view n, const std::optional<int>& v)
{
    if (v)
        t.field(n).setAsInt(*v);
    else
        t.field(n).clear();
}
void setAmount(db::Table& t, std::string_view n, const std::optional<Amount>& v)
{
    if (v)
        t.field(n).setAsAmount(*v);
    else
        t.field(n).clear();
}

template <class R> void zapisz(db::Table& t, const R& r, const Pola<R>& pola)
{
    const Uklad<R>& u = uklad(t, pola);
    // Text members with no column are skipped, so a record can be written into an older layout
    // that lacks, for instance, D3 or RF.
    for (size_t k = 0; k < pola.teksty.size(); ++k)
        if (u.teksty[k] >= 0)
            t.setBufferText(u.teksty[k], r.*pola.teksty[k].second);
    for (size_t k = 0; k < pola.liczby.size(); ++k) {
        const std::optional<int>& v = r.*pola.liczby[k].second;
        if (u.liczby[k] < 0)
            setInt(t, pola.liczby[k].first, v); // says which field is missing
        else if (v)
            t.field(u.liczby[k]).setAsInt(*v);
        else
            t.field(u.liczby[k]).clear();
    }
}

template <class Src> TPrzelew przelew(const Src& s)
{
    TPrzelew p;
    p.Nr = s.asInt("Nr");
    czytaj(p, polaPrzelewu(), s);
    // KO, Data and Czas are read outside the lists; a null date or time leaves its optional empty.
    p.KO = optAmount(s, "KO");
    if (!s.isNull("Data"))
        p.Data = s.asDate("Data");
    if (!s.isNull("Czas"))
        p.Czas = s.asTime("Czas");
    return p;
}

template <class Src> TRachunekWlasny rachunek(const Src& s)
{
    TRachunekWlasny r;
    r.Nr_r = s.asInt("Nr_r");
    czytaj(r, polaRachunku(), s);
    return r;
}

template <class Src> TKontrahent kontrahent(const Src& s)
{
    TKontrahent k;
    k.Nr = s.asInt("Nr");
    czytaj(k, polaKontrahenta(), s);
    k.KO = optAmount(s, "KO");
    return k;
}
} // namespace

TPrzelew CzytajPrzelew(db::Table& t)
{
    return przelew(BufferSrc{t});
}
TPrzelew CzytajPrzelew(const db::Row& r)
{
    return przelew(RowSrc{r});
}

void ZapiszPrzelew(db::Table& t, const TPrzelew& p)
{
    zapisz(t, p, polaPrzelewu());
    setAmount(t, "KO", p.KO);
    // An empty Data or Czas is written as a default-constructed QDate or QTime.
    t.field("Data").setAsDate(p.Data.value_or(QDate()));
    t.field("Czas").setAsTime(p.Czas.value_or(QTime()));
}

TRachunekWlasny CzytajRachunek(db::Table& t)
{
    return rachunek(BufferSrc{t});
}
TRachunekWlasny CzytajRachunek(const db::Row& r)
{
    return rachunek(RowSrc{r});
}

void ZapiszRachunek(db::Table& t, const TRachunekWlasny& r)
{
    zapisz(t, r, polaRachunku());
}

TKontrahent CzytajKontrahenta(db::Table& t)
{
    return kontrahent(BufferSrc{t});
}
TKontrahent CzytajKontrahenta(const db::Row& r)
{
    return kontrahent(RowSrc{r});
}

void ZapiszKontrahenta(db::Table& t, const TKontrahent& k)
{
    zapisz(t, k, polaKontrahenta());
    // As for orders, the key Nr is not written; only the listed fields and KO go into the buffer.
    setAmount(t, "KO", k.KO);
}
