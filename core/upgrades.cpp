#include "core/upgrades.h"

#include "core/app_state.h"
#include "platform/codepage.h"
#include "platform/paradox_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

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

std::string tekst(const paradox::Wartosc& v)
{
    if (const auto* s = std::get_if<std::string>(&v))
        return *s;
    if (const auto* i = std::get_if<int64_t>(&v))
        return std::to_string(*i);
    return {};
}

// Sets one converted field from a version-1 value of the given type.
void ustaw(db::Table& t, const char* nazwa, const paradox::Pole& p, const paradox::Wartosc& v)
{
    auto pole = t.findField(nazwa);
    if (!pole || std::holds_alternative<std::monostate>(v))
        return;
    switch (pole->type()) {
    case db::FieldType::String:
        pole->setAsString(tekst(v));
        break;
    case db::FieldType::Integer:
    case db::FieldType::SmallInt:
        if (const auto* i = std::get_if<int64_t>(&v))
            pole->setAsInt(*i);
        else if (const auto* d = std::get_if<double>(&v); d && *d > -2147483648.0 && *d < 2147483648.0)
            pole->setAsInt(static_cast<int64_t>(*d));
        else
            pole->setAsString(przytnij(tekst(v)));
        break;
    case db::FieldType::Currency:
        if (const auto* d = std::get_if<double>(&v))
            pole->setAsAmount(Amount::fromDoubleUp(*d));
        else if (const auto* i = std::get_if<int64_t>(&v))
            pole->setAsAmount(Amount::fromZloty(*i));
        break;
    case db::FieldType::Date:
        if (const auto* i = std::get_if<int64_t>(&v); i && p.typ == paradox::Typ::Date)
            pole->setAsDate(QDate::fromString(QString::fromLatin1(paradox::data(*i)), Qt::ISODate));
        break;
    case db::FieldType::Time:
        if (const auto* i = std::get_if<int64_t>(&v); i && p.typ == paradox::Typ::Time)
            pole->setAsTime(QTime::fromMSecsSinceStartOfDay(static_cast<int>(*i % 86400000)));
        break;
    case db::FieldType::AutoInc:
        break;
    }
}

std::string opisBledu(const paradox::Wynik& w, const QString& plik)
{
    std::string s = "Nie mo\xBFna przenie\x9C\xE6 danych z tabeli \"" + cp::w(QFileInfo(plik).fileName())
        + "\" poprzedniej wersji programu: ";
    switch (w.blad) {
    case paradox::Blad::Zaszyfrowana:
        s += "tabela jest zabezpieczona has\xB3"
             "em.";
        break;
    case paradox::Blad::Otwarcie:
        s += "nie mo\xBF"
             "na jej otworzy\xE6.";
        break;
    default:
        s += "tabela jest uszkodzona.";
        break;
    }
    if (!w.opis.empty())
        s += "\n(" + w.opis + ")";
    return s + "\n\nPliki tabeli pozostaj\xB9 bez zmian w katalogu programu.";
}

// One version-1 table into `cel`, all rows or none.
bool przenies(
    db::Table& cel, const QString& plik, const Komunikat& komunikat,
    const std::function<void(db::Table&, const paradox::Tabela&, const std::vector<paradox::Wartosc>&)>& wiersz)
{
    const paradox::Wynik w = paradox::czytaj(plik);
    if (w.blad != paradox::Blad::Brak) {
        komunikat(opisBledu(w, plik));
        return false;
    }
    try {
        db::Batch b(cel);
        for (const auto& r : w.tabela.wiersze) {
            cel.append();
            wiersz(cel, w.tabela, r);
            cel.post();
        }
        b.commit();
    } catch (const std::exception& e) {
        if (cel.state() != db::State::Browse)
            cel.cancel();
        komunikat(opisBledu(paradox::Wynik{paradox::Blad::Uszkodzona, e.what(), {}}, plik));
        return false;
    }
    return true;
}

const paradox::Wartosc kPusta;

const paradox::Wartosc& pole(const paradox::Tabela& t, const std::vector<paradox::Wartosc>& r, const char* nazwa,
                             const paradox::Pole** opis = nullptr)
{
    const int i = t.pole(nazwa);
    if (i < 0 || static_cast<size_t>(i) >= r.size())
        return kPusta;
    if (opis)
        *opis = &t.pola[static_cast<size_t>(i)];
    return r[static_cast<size_t>(i)];
}

void kopiuj(db::Table& cel, const char* doPola, const paradox::Tabela& t, const std::vector<paradox::Wartosc>& r,
            const char* zPola)
{
    const paradox::Pole* opis = nullptr;
    const paradox::Wartosc& v = pole(t, r, zPola, &opis);
    if (opis)
        ustaw(cel, doPola, *opis, v);
}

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

void KonwertujV1do2(Tabele& t, const Komunikat& komunikat)
{
    const QDir folder(t.Bazad.folder());
    SerialWork seria;
    const QString zlecenia = znajdzDB(folder, QStringLiteral("bazad"));
    if (!zlecenia.isEmpty()) {
        // The orders are taken as they were: no checks, no entry window.
        db::HandlerGuard bezWalidacji(t.Bazad, db::Event::BeforePost);
        const bool ok = przenies(t.Bazad, zlecenia, komunikat,
                                 [](db::Table& c, const paradox::Tabela& v1, const std::vector<paradox::Wartosc>& r) {
                                     kopiuj(c, "Nr_r", v1, r, "Nr_r");
                                     kopiuj(c, "ID", v1, r, "Nr_rach_prac");
                                     c.field("NA").setAsString(przytnij(tekst(pole(v1, r, "Nazwisko"))) + " "
                                                               + przytnij(tekst(pole(v1, r, "Imie"))));
                                     kopiuj(c, "UL", v1, r, "Ulica");
                                     kopiuj(c, "PT", v1, r, "Poczta");
                                     const std::string to = OczyscTytulV1(tekst(pole(v1, r, "Opis_operacji")));
                                     c.field("TO").setAsString(to);
                                     c.field("SO").setAsInt(to.rfind("Wynagrodzenie", 0) == 0 ? 60 : 43);
                                     kopiuj(c, "KO", v1, r, "Kwota");
                                     c.field("D1").setAsString("0");
                                     c.field("D2").setAsString("0");
                                     kopiuj(c, "Data", v1, r, "Data");
                                     kopiuj(c, "Czas", v1, r, "Czas");
                                     kopiuj(c, "Usuniety", v1, r, "Usuniety");
                                     c.field("Zapis").setAsString(tekst(pole(v1, r, "Zapis")) == "N" ? "N" : "T");
                                 });
        if (ok)
            doBAK(folder, QFileInfo(zlecenia).completeBaseName());
    }
    const QString rachunki = znajdzDB(folder, QStringLiteral("rachunki"));
    if (!rachunki.isEmpty()) {
        const bool ok = przenies(t.Rachunki, rachunki, komunikat,
                                 [](db::Table& c, const paradox::Tabela& v1, const std::vector<paradox::Wartosc>& r) {
                                     kopiuj(c, "Nr_rach", v1, r, "Nr_rach");
                                     kopiuj(c, "Opis", v1, r, "Opis");
                                     kopiuj(c, "Zapis", v1, r, "Zapis");
                                     c.field("PA").setAsString("brak");
                                     c.field("DomyslOper").setAsInt(0);
                                 });
        if (ok)
            doBAK(folder, QFileInfo(rachunki).completeBaseName());
    }
}

bool WymagaPrzebudowy(Tabele& t)
{
    const auto sy = t.Bazad.findField("SY");
    return sy && sy->size() == 6;
}

bool PrzebudujTabeleBazagl(Tabele& t, const Komunikat& blad)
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
    t.Bazad.close();
    // An older copy is never replaced: it moves to the first free name.
    if (QFileInfo::exists(bg1)) {
        QString stara;
        for (int n = 2; stara.isEmpty() || QFileInfo::exists(stara); ++n)
            stara = folder.filePath(QStringLiteral("bg1_%1.sqlite").arg(n));
        if (!QFile::rename(bg1, stara)) {
            t.Bazad.open();
            return niePowiodlo("nie mo\xBF"
                               "na przenie\x9C\xE6 starej kopii bg1.");
        }
    }
    if (!QFile::rename(bazagl, bg1)) {
        t.Bazad.open();
        return niePowiodlo("nie mo\xBF"
                           "na utworzy\xE6 kopii bg1.");
    }
    const auto przywroc = [&] {
        t.Bazad.close();
        QFile::remove(bazagl);
        QFile::rename(bg1, bazagl);
        try {
            t.Bazad.open();
        } catch (const std::exception&) {
        }
    };
    try {
        UtworzTabeleBazagl(t);
        db::Table stara(folder.path(), "bg1");
        stara.open();
        SerialWork seria;
        db::Batch b(t.Bazad);
        for (stara.first(); !stara.eof(); stara.next()) {
            t.Bazad.append();
            for (int i = 0; i < stara.fieldCount(); ++i) {
                db::Field z = stara.field(i);
                auto doPola = t.Bazad.findField(z.name());
                if (doPola && !doPola->readOnly())
                    doPola->setValue(z.value());
            }
            t.Bazad.post();
        }
        b.commit();
        stara.close();
        t.Bazad.first();
    } catch (const std::exception& e) {
        if (t.Bazad.isOpen() && t.Bazad.state() != db::State::Browse)
            t.Bazad.cancel();
        przywroc();
        return niePowiodlo(e.what());
    }
    return true;
}
