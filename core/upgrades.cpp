#include "core/upgrades.h"

#include "core/app_state.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/paradox_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>

namespace {

std::string przytnij(std::string_view s)
{
    size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= 32)
        ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= 32)
        --b;
    return std::string(s.substr(a, b - a));
}

bool maPole(db::Table& t, const char* nazwa)
{
    return t.findField(nazwa).has_value();
}

void dodajKolumny(db::Table& t, std::vector<db::FieldDef> pola, const Komunikat& blad)
{
    if (pola.empty())
        return;
    try {
        t.addColumns(pola);
    } catch (const std::exception& e) {
        blad("B\xB3\xB9"
             "d podczas zmiany struktury tabeli "
             + t.name() + "\n\nOryginalny komunikat:\n" + e.what());
    }
}

// Files "<name>.???" of the folder (an extension of up to three characters),
// any letter case: the tables came from a system that did not tell cases apart.
QStringList plikiTabeli(const QDir& folder, const QString& nazwa)
{
    QStringList out;
    for (const QString& p : folder.entryList(QDir::Files)) {
        const int kropka = p.lastIndexOf(QLatin1Char('.'));
        const qsizetype rozszerzenie = p.size() - kropka - 1;
        if (kropka == nazwa.size() && rozszerzenie >= 1 && rozszerzenie <= 3
            && p.left(kropka).compare(nazwa, Qt::CaseInsensitive) == 0)
            out << p;
    }
    return out;
}

QString znajdzDB(const QDir& folder, const QString& nazwa)
{
    for (const QString& p : plikiTabeli(folder, nazwa))
        if (p.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
            return folder.filePath(p);
    return {};
}

void doBAK(const QDir& folder, const QString& nazwa)
{
    folder.mkpath(QStringLiteral("BAK"));
    const QDir bak(folder.filePath(QStringLiteral("BAK")));
    for (const QString& p : plikiTabeli(folder, nazwa)) {
        // Never over an older copy: a file that cannot go stays where it is.
        if (!QFileInfo::exists(bak.filePath(p)))
            QFile::rename(folder.filePath(p), bak.filePath(p));
    }
}

std::string pl(std::string_view utf8)
{
    return cp::utf8ToCp1250(utf8);
}

const char* const kPozostaja = "\n\nPliki tabeli pozostaj\xB9 bez zmian w katalogu programu.";

std::string opisBledu(paradox::Blad blad, const std::string& opis, const QString& plik)
{
    std::string s = pl("Nie można przenieść danych z tabeli \"") + cp::w(QFileInfo(plik).fileName())
        + pl("\" poprzedniej wersji programu: ");
    switch (blad) {
    case paradox::Blad::Zaszyfrowana:
        s += pl("tabela jest zabezpieczona hasłem.");
        break;
    case paradox::Blad::Otwarcie:
        s += pl("nie można jej otworzyć.");
        break;
    default:
        s += "tabela jest uszkodzona.";
        break;
    }
    if (!opis.empty())
        s += "\n(" + opis + ")";
    return s + kPozostaja;
}

// What a field of the first generation holds, and so which of its types it may have.
enum class Rodzaj { Tekst, Calkowita, Kwota, Data, Czas };

struct PoleV1
{
    const char* nazwa;
    Rodzaj rodzaj;
};

bool pasuje(Rodzaj r, paradox::Typ t)
{
    using paradox::Typ;
    switch (r) {
    case Rodzaj::Tekst:
        return t == Typ::Alpha;
    case Rodzaj::Calkowita:
        return t == Typ::Short || t == Typ::Long || t == Typ::AutoInc || t == Typ::Logical || t == Typ::Number;
    case Rodzaj::Kwota:
        return t == Typ::Currency || t == Typ::Number || t == Typ::Short || t == Typ::Long;
    case Rodzaj::Data:
        return t == Typ::Date;
    case Rodzaj::Czas:
        return t == Typ::Time;
    }
    return false;
}

// A value that cannot be taken over whole: the table is refused.
struct NieDoPrzeniesienia : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

struct Przerwano : std::exception
{
};

// One version-1 table with the fields the conversion reads, each checked
// to be there with a type it can take, and the record being converted.
class ZrodloV1
{
public:
    ZrodloV1(const paradox::Czytnik& t, std::initializer_list<PoleV1> pola)
    {
        for (const PoleV1& p : pola) {
            const int i = t.pole(p.nazwa);
            if (i < 0)
                throw NieDoPrzeniesienia(pl("brak pola \"") + p.nazwa + "\"");
            const paradox::Pole& opis = t.pola()[static_cast<size_t>(i)];
            if (!pasuje(p.rodzaj, opis.typ))
                throw NieDoPrzeniesienia(pl("pole \"") + opis.nazwa + pl("\" ma typ, którego nie można przenieść"));
            m_pola.push_back({p.nazwa, i, p.rodzaj});
        }
    }
    // Record `wiersz`, the r-th of those converted (0-based).
    void naWiersz(const std::vector<paradox::Wartosc>& wiersz, size_t r)
    {
        m_w = &wiersz;
        m_r = r;
    }
    const paradox::Wartosc& wartosc(const char* nazwa) const
    {
        return (*m_w)[static_cast<size_t>(znajdz(nazwa).indeks)];
    }
    std::string tekst(const char* nazwa) const
    {
        const auto* s = std::get_if<std::string>(&wartosc(nazwa));
        return s ? *s : std::string();
    }
    // The value as the current table field `cel` takes it; a value that
    // would lose digits, characters or range refuses the table.
    db::Value dla(const char* nazwa, const db::FieldDef& cel) const
    {
        const paradox::Wartosc& v = wartosc(nazwa);
        db::Value out;
        if (std::holds_alternative<std::monostate>(v))
            return out;
        const auto* i = std::get_if<int64_t>(&v);
        const auto* d = std::get_if<double>(&v);
        switch (znajdz(nazwa).rodzaj) {
        case Rodzaj::Tekst:
            out = std::get<std::string>(v);
            break;
        case Rodzaj::Calkowita:
            if (d && (*d != std::trunc(*d) || std::fabs(*d) > 9.0e15))
                throw zla(nazwa);
            out = i ? *i : static_cast<int64_t>(*d);
            break;
        case Rodzaj::Kwota: {
            const Amount a = d ? Amount::fromDoubleUp(*d) : Amount::fromZloty(*i);
            if (!a.isValid())
                throw zla(nazwa);
            out = a;
            break;
        }
        case Rodzaj::Data: {
            const QDate data = QDate::fromString(QString::fromLatin1(paradox::data(*i)), Qt::ISODate);
            if (!data.isValid())
                throw zla(nazwa);
            out = data;
            break;
        }
        case Rodzaj::Czas:
            if (*i < 0 || *i >= 86400000)
                throw zla(nazwa);
            out = QTime::fromMSecsSinceStartOfDay(static_cast<int>(*i));
            break;
        }
        return sprawdzone(out, cel, nazwa);
    }
    // `v` as the field `cel` stores it, refused when it would change.
    db::Value sprawdzone(const db::Value& v, const db::FieldDef& cel, const char* nazwa) const
    {
        if (const auto* s = std::get_if<std::string>(&v); s && cel.type == db::FieldType::String) {
            if (static_cast<int>(s->size()) > cel.size)
                throw NieDoPrzeniesienia(miejsce(nazwa) + pl("tekst jest dłuższy niż ") + std::to_string(cel.size)
                                         + pl(" znaków pola \"") + cel.name + "\"");
            return v;
        }
        try {
            return db::coerce(v, cel);
        } catch (const std::exception&) {
            throw zla(nazwa);
        }
    }

private:
    struct Uzyte
    {
        const char* nazwa;
        int indeks;
        Rodzaj rodzaj;
    };
    const Uzyte& znajdz(const char* nazwa) const
    {
        for (const Uzyte& u : m_pola)
            if (std::string_view(u.nazwa) == nazwa)
                return u;
        throw std::logic_error("version-1 field not declared");
    }
    std::string miejsce(const char* nazwa) const
    {
        return pl("rekord nr ") + std::to_string(m_r + 1) + pl(", pole \"") + nazwa + "\": ";
    }
    NieDoPrzeniesienia zla(const char* nazwa) const
    {
        return NieDoPrzeniesienia(miejsce(nazwa) + pl("wartości nie można przenieść"));
    }

    std::vector<Uzyte> m_pola;
    const std::vector<paradox::Wartosc>* m_w = nullptr;
    size_t m_r = 0;
};

void zglos(const PostepPrzenoszenia& postep, int zrobione, int wszystkie)
{
    if (postep && (zrobione % 256 == 0 || zrobione == wszystkie) && !postep(zrobione, wszystkie))
        throw Przerwano();
}

using Wiersz = std::vector<std::pair<int, db::Value>>;

// The memory the new table's changed pages wait in until the commit; past
// it SQLite writes them to the file early, where the journal still undoes
// them, so a large old table converts in the memory of a small one.
constexpr int kPamiecTabeliKiB = 16 * 1024;

// A record the reader could not read: the table is refused.
struct Nieczytelna : std::exception
{
};

// One version-1 table into `cel`, all rows or none: the rows go in one
// transaction as they are read and converted, one record at a time, and a
// record that cannot be read or taken over, a stop, or a failed write rolls
// back every row before it.
bool przenies(db::Table& cel, const QString& plik, const Komunikat& komunikat, const PostepPrzenoszenia& postep,
              std::initializer_list<PoleV1> pola, const std::function<void(const ZrodloV1&, Wiersz&)>& wiersz)
{
    paradox::Czytnik czytnik(plik);
    if (czytnik.blad() != paradox::Blad::Brak) {
        komunikat(opisBledu(czytnik.blad(), czytnik.opis(), plik));
        return false;
    }
    const auto porzuc = [&cel] {
        if (cel.state() != db::State::Browse)
            cel.cancel();
    };
    try {
        ZrodloV1 z(czytnik, pola);
        // Views stay suspended while rows go in, so each post only adds its key;
        // they are rebuilt once at the end.
        db::DisabledControls zawieszenie(cel);
        db::Batch b(cel, kPamiecTabeliKiB);
        const int wszystkie = static_cast<int>(czytnik.rekordow());
        int zrobione = 0;
        std::vector<paradox::Wartosc> rekord;
        Wiersz w;
        while (czytnik.nastepny(rekord)) {
            z.naWiersz(rekord, static_cast<size_t>(zrobione));
            w.clear();
            wiersz(z, w);
            cel.append();
            for (auto& [pole, wartosc] : w)
                cel.field(pole).setValue(wartosc);
            cel.post();
            zglos(postep, ++zrobione, wszystkie);
        }
        if (czytnik.blad() != paradox::Blad::Brak)
            throw Nieczytelna();
        // Deleted records were counted, not converted: the bar ends full.
        if (zrobione != wszystkie)
            zglos(postep, wszystkie, wszystkie);
        b.commit();
    } catch (const Przerwano&) {
        porzuc();
        throw;
    } catch (const Nieczytelna&) {
        porzuc();
        komunikat(opisBledu(czytnik.blad(), czytnik.opis(), plik));
        return false;
    } catch (const std::exception& e) {
        porzuc();
        komunikat(opisBledu(paradox::Blad::Uszkodzona, e.what(), plik));
        return false;
    }
    return true;
}

// Assigns the converted fields of one row by the target's field positions.
class Cel
{
public:
    Cel(db::Table& t, Wiersz& w)
        : m_t(t)
        , m_w(w)
    {
    }
    const db::FieldDef& def(const char* pole) const
    {
        return m_t.fields()[static_cast<size_t>(m_t.field(pole).index())];
    }
    void ustaw(const char* pole, db::Value v)
    {
        if (!db::isNull(v))
            m_w.emplace_back(m_t.field(pole).index(), std::move(v));
    }
    void kopiuj(const char* pole, const ZrodloV1& z, const char* zPola) { ustaw(pole, z.dla(zPola, def(pole))); }
    void tekst(const char* pole, const ZrodloV1& z, std::string s, const char* zPola)
    {
        ustaw(pole, z.sprawdzone(db::Value(std::move(s)), def(pole), zPola));
    }

private:
    db::Table& m_t;
    Wiersz& m_w;
};

} // namespace

// Opens a closed table for as long as it lives, to see the file's own fields.
class Otwarta
{
public:
    explicit Otwarta(db::Table& t)
        : m_t(t)
        , m_byla(t.isOpen())
    {
        if (!m_byla)
            m_t.open();
    }
    ~Otwarta()
    {
        if (!m_byla)
            m_t.close();
    }
    Otwarta(const Otwarta&) = delete;
    Otwarta& operator=(const Otwarta&) = delete;

private:
    db::Table& m_t;
    bool m_byla;
};

void KonwertujV2doZUSD3_i_RF(Tabele& t, const Komunikat& blad)
{
    try {
        Otwarta b(t.Bazad);
        std::vector<db::FieldDef> bazagl;
        if (!maPole(t.Bazad, "D3"))
            bazagl.push_back({"D3", db::FieldType::String, 15});
        if (!maPole(t.Bazad, "RF"))
            bazagl.push_back({"RF", db::FieldType::String, 35});
        dodajKolumny(t.Bazad, bazagl, blad);
    } catch (const std::exception& e) {
        blad(e.what());
    }
    try {
        Otwarta r(t.Rachunki);
        if (!maPole(t.Rachunki, "RF"))
            dodajKolumny(t.Rachunki, {{"RF", db::FieldType::String, 35}}, blad);
    } catch (const std::exception& e) {
        blad(e.what());
    }
    app().EdycjaZFormularza = true;
}

std::string OczyscTytulV1(std::string_view tytul)
{
    std::string s(tytul);
    const std::pair<const char*, size_t> wzory[] = {{"Wynagrodzenie Wynagrodzenie", 13},
                                                    {"Wynagrodzenie  Wynagrodzenie", 13},
                                                    {"Przelew Przelew", 7},
                                                    {"Przelew  Przelew", 7}};
    for (const auto& [wzor, ile] : wzory)
        for (size_t p; (p = s.find(wzor)) != std::string::npos;)
            s.erase(p, ile);
    return przytnij(s);
}

void KonwertujV1do2(Tabele& t, const Komunikat& komunikat, const PostepPrzenoszenia& postep)
{
    const QDir folder(t.Bazad.folder());
    SerialWork seria;
    QString biezacy;
    try {
        const QString zlecenia = znajdzDB(folder, QStringLiteral("bazad"));
        if (!zlecenia.isEmpty()) {
            biezacy = zlecenia;
            // The orders are taken as they were: no checks, no entry window.
            db::HandlerGuard bezWalidacji(t.Bazad, db::Event::BeforePost);
            db::Table& c = t.Bazad;
            const bool ok = przenies(
                c, zlecenia, komunikat, postep,
                {{"Nr_r", Rodzaj::Calkowita},
                 {"Nr_rach_prac", Rodzaj::Tekst},
                 {"Nazwisko", Rodzaj::Tekst},
                 {"Imie", Rodzaj::Tekst},
                 {"Ulica", Rodzaj::Tekst},
                 {"Poczta", Rodzaj::Tekst},
                 {"Opis_operacji", Rodzaj::Tekst},
                 {"Kwota", Rodzaj::Kwota},
                 {"Data", Rodzaj::Data},
                 {"Czas", Rodzaj::Czas},
                 {"Usuniety", Rodzaj::Calkowita},
                 {"Zapis", Rodzaj::Tekst}},
                [&c](const ZrodloV1& z, Wiersz& w) {
                    Cel o(c, w);
                    o.kopiuj("Nr_r", z, "Nr_r");
                    o.kopiuj("ID", z, "Nr_rach_prac");
                    o.tekst("NA", z, przytnij(z.tekst("Nazwisko")) + " " + przytnij(z.tekst("Imie")), "Nazwisko");
                    o.kopiuj("UL", z, "Ulica");
                    o.kopiuj("PT", z, "Poczta");
                    const std::string to = OczyscTytulV1(z.tekst("Opis_operacji"));
                    o.tekst("TO", z, to, "Opis_operacji");
                    o.ustaw("SO", int64_t{to.rfind("Wynagrodzenie", 0) == 0 ? 60 : 43});
                    o.kopiuj("KO", z, "Kwota");
                    o.ustaw("D1", std::string("0"));
                    o.ustaw("D2", std::string("0"));
                    o.kopiuj("Data", z, "Data");
                    o.kopiuj("Czas", z, "Czas");
                    o.kopiuj("Usuniety", z, "Usuniety");
                    o.ustaw("Zapis", std::string(z.tekst("Zapis") == "N" ? "N" : "T"));
                });
            if (ok)
                doBAK(folder, QFileInfo(zlecenia).completeBaseName());
        }
        const QString rachunki = znajdzDB(folder, QStringLiteral("rachunki"));
        if (!rachunki.isEmpty()) {
            biezacy = rachunki;
            db::Table& c = t.Rachunki;
            const bool ok = przenies(c, rachunki, komunikat, postep,
                                     {{"Nr_rach", Rodzaj::Tekst}, {"Opis", Rodzaj::Tekst}, {"Zapis", Rodzaj::Tekst}},
                                     [&c](const ZrodloV1& z, Wiersz& w) {
                                         Cel o(c, w);
                                         o.kopiuj("Nr_rach", z, "Nr_rach");
                                         o.kopiuj("Opis", z, "Opis");
                                         o.kopiuj("Zapis", z, "Zapis");
                                         o.ustaw("PA", std::string("brak"));
                                         o.ustaw("DomyslOper", int64_t{0});
                                     });
            if (ok)
                doBAK(folder, QFileInfo(rachunki).completeBaseName());
        }
    } catch (const Przerwano&) {
        komunikat(pl("Przenoszenie danych z tabeli \"") + cp::w(QFileInfo(biezacy).fileName())
                  + pl("\" poprzedniej wersji programu zostało przerwane.") + kPozostaja);
    }
}

bool WymagaPrzebudowy(Tabele& t)
{
    const auto sy = t.Bazad.findField("SY");
    return sy && sy->size() == 6;
}

namespace {
std::function<void(KrokPrzebudowy)>& krokDlaTestow()
{
    static std::function<void(KrokPrzebudowy)> f;
    return f;
}

void krok(KrokPrzebudowy k)
{
    if (krokDlaTestow())
        krokDlaTestow()(k);
}

// What a rebuild stopped on its way left of the new table: never the only
// copy of anything, as the old table stays the orders until the last rename.
void usunNowaTabele(const QString& plik)
{
    for (const char* koncowka : {"", "-journal", ".new", ".new-journal"})
        QFile::remove(plik + QLatin1String(koncowka));
}

bool tenSamPlik(const QString& a, const QString& b)
{
    struct stat sa, sb;
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
        && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// A failure of the rebuild, told in Polish.
struct NiePrzebudowano : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// "bg1" becomes a second name of the old table (a copy where the file system
// has no second names); an older copy under that name moves to the first
// free name. One a rebuild stopped before its end gave the same file is
// kept as it is.
void zachowajStara(const QDir& folder, const QString& bazagl, const QString& bg1)
{
    if (QFileInfo::exists(bg1) || QFileInfo(bg1).isSymLink()) {
        if (tenSamPlik(bazagl, bg1))
            return;
        QString stara;
        for (int n = 2; stara.isEmpty() || QFileInfo::exists(stara) || QFileInfo(stara).isSymLink(); ++n)
            stara = folder.filePath(QStringLiteral("bg1_%1.sqlite").arg(n));
        if (!QFile::rename(bg1, stara))
            throw NiePrzebudowano(pl("nie można przenieść starej kopii bg1."));
    }
    QString powod;
    if (!atomicfile::linkOrCopy(bazagl, bg1, &powod))
        throw NiePrzebudowano(pl("nie można utworzyć kopii bg1 (") + cp::w(powod) + ").");
}

// The one step that makes the rebuilt table the orders: a rename over the
// old name, then put on the disk before anything goes on.
void podmien(const QDir& folder, const QString& nowa, const QString& bazagl)
{
    // The old table was closed whole, so no journal of it is left; one
    // would be played back into the new file.
    QFile::remove(bazagl + QStringLiteral("-journal"));
    if (std::rename(QFile::encodeName(nowa).constData(), QFile::encodeName(bazagl).constData()) != 0)
        throw NiePrzebudowano(pl("nie można zastąpić tabeli przebudowaną (") + cp::w(atomicfile::reasonText(errno))
                              + ").");
    krok(KrokPrzebudowy::Podmieniona);
    // Should the sync fail, a power cut may still undo the rename: the old
    // table is then the orders again and is rebuilt at the next start.
    atomicfile::syncFolder(folder.path());
}
} // namespace

void setKrokPrzebudowyForTests(std::function<void(KrokPrzebudowy)> f)
{
    krokDlaTestow() = std::move(f);
}

bool PrzebudujTabeleBazagl(Tabele& t, const Komunikat& blad, const PostepPrzenoszenia& postep)
{
    const QDir folder(t.Bazad.folder());
    const QString bazagl = t.Bazad.filePath();
    const QString bg1 = folder.filePath(QStringLiteral("bg1.sqlite"));
    const auto niePowiodlo = [&](const std::string& powod) {
        blad("Nie mo\xBF"
             "na przebudowa\xE6 tabeli bazagl: "
             + powod + "\nTabela pozostaje bez zmian.");
        return false;
    };
    // The new table is built whole beside the old one, which stays the
    // orders table until one rename puts the new one in its place: a kill
    // or a power cut at any moment leaves the old table or the rebuilt one,
    // and the next start rebuilds again from the old.
    db::Table nowa(folder.path(), t.Bazad.name(), kPlikPrzebudowy);
    usunNowaTabele(nowa.filePath());
    t.Bazad.close();
    bool podmieniona = false;
    try {
        {
            db::Table stara(folder.path(), t.Bazad.name());
            stara.open(); // in the order of its keys
            nowa.setDefinitions(PolaBazagl(), IndeksyBazagl());
            nowa.create();
            db::session::addPassword(kHasloTabeli);
            // The orders' own checks run on every copied row.
            for (const db::Event e : {db::Event::NewRecord, db::Event::BeforePost, db::Event::AfterPost})
                nowa.setHandler(e, t.Bazad.handler(e));
            krok(KrokPrzebudowy::Utworzona);
            SerialWork seria;
            // Each old field to the new one of the same name, the key excepted.
            std::vector<std::pair<int, int>> mapa;
            for (int i = 0; i < stara.fieldCount(); ++i) {
                auto doPola = nowa.findField(stara.field(i).name());
                if (doPola && !doPola->readOnly())
                    mapa.emplace_back(i, doPola->index());
            }
            db::DisabledControls zawieszenie(nowa);
            db::Batch b(nowa);
            const int wszystkie = stara.recordCount();
            int zrobione = 0;
            stara.scan(1, [&](const db::Row& r) {
                nowa.append();
                for (const auto& [z, doPola] : mapa)
                    nowa.field(doPola).setValue(r.value(z));
                nowa.post();
                zglos(postep, ++zrobione, wszystkie);
                return true;
            });
            if (zrobione != wszystkie)
                throw NiePrzebudowano(pl("nie przeniesiono wszystkich pozycji."));
            b.commit();
            nowa.close(); // its view is never read: it is let go as it is
        }
        krok(KrokPrzebudowy::Skopiowana);
        zachowajStara(folder, bazagl, bg1);
        krok(KrokPrzebudowy::Zachowana);
        podmien(folder, nowa.filePath(), bazagl);
        podmieniona = true;
        t.Bazad.open();
        t.Bazad.first();
    } catch (const std::exception& e) {
        if (nowa.isOpen() && nowa.state() != db::State::Browse)
            nowa.cancel();
        nowa.close();
        if (!podmieniona)
            usunNowaTabele(nowa.filePath());
        try {
            t.Bazad.open();
        } catch (const std::exception&) {
        }
        if (podmieniona) {
            // Rebuilt and in place; only opening it again failed.
            blad(cp::w(
                QString::fromUtf8(db::polishFailure("Nie mo\u017cna otworzy\u0107 przebudowanej tabeli bazagl", e))));
            return false;
        }
        if (dynamic_cast<const Przerwano*>(&e))
            return niePowiodlo(pl("przebudowa została przerwana."));
        if (dynamic_cast<const NiePrzebudowano*>(&e))
            return niePowiodlo(e.what());
        // A table's failure (a full disk, say) by its Polish reason, not its English text.
        if (dynamic_cast<const db::Error*>(&e))
            return niePowiodlo(cp::w(QString::fromUtf8(db::polishReason(e))) + ".");
        return niePowiodlo(e.what());
    }
    return true;
}
