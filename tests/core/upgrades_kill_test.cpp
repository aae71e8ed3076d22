// The first generation's orders converted while the process is killed with
// SIGKILL: at the first rows, once the table has outgrown the memory the
// conversion keeps its changed pages in (so some are already in the file),
// at the last row before the commit, and after the end. The next start
// finds the new orders table empty or whole, never in between, and the old
// table byte for byte as it was, usable for another conversion.
//
// The rebuild of an orders table whose SY is one character short, killed at
// every step from the new table's making to the rename that puts it in
// place, once or again and again: the orders table is at every moment the
// old one or the rebuilt one, each with every order, and the next start
// shows every order in the rebuilt table, with the old one kept as "bg1".
#include "../platform/paradox_fixture.h"
#include "core/app_state.h"
#include "core/tables.h"
#include "core/upgrades.h"
#include "kill_at_point.h"
#include "platform/db/table.h"
#include "platform/paradox_reader.h"
#include "platform/paths.h"
#include "table_layouts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>

namespace {

constexpr int kZlecen = 30000;

const std::vector<pxfix::Pole> kBazad = {
    {"Nr_r", pxfShort, 2},   {"Nr_rach_prac", pxfAlpha, 40}, {"Nazwisko", pxfAlpha, 30},      {"Imie", pxfAlpha, 20},
    {"Ulica", pxfAlpha, 35}, {"Poczta", pxfAlpha, 35},       {"Opis_operacji", pxfAlpha, 80}, {"Kwota", pxfCurrency, 8},
    {"Data", pxfDate, 4},    {"Czas", pxfTime, 4},           {"Usuniety", pxfShort, 2},       {"Zapis", pxfAlpha, 1},
};

// bazad.db of kZlecen orders with names all over the alphabet, so every
// index of the new table changes all over; written once.
const QByteArray& tabelaV1()
{
    static QTemporaryDir dir;
    static QByteArray tresc;
    if (tresc.isEmpty()) {
        std::vector<std::vector<pxfix::Wartosc>> w;
        w.reserve(kZlecen);
        for (int i = 0; i < kZlecen; ++i) {
            const int k = (i * 7919) % kZlecen;
            w.push_back({long(1 + i % 3), "6010201026000004227" + std::to_string(1000000 + k),
                         "Kowalski" + std::to_string(k), std::string("Jan"), "ul. Polna " + std::to_string(k),
                         std::string("00-001 Warszawa"), "Faktura " + std::to_string(i), (i % 1000) + 0.5,
                         pxfix::dzien(2003, 5, 31), 50580000L, 0L, std::string("T")});
        }
        const std::string p = dir.filePath(QStringLiteral("bazad.db")).toStdString();
        if (pxfix::zapisz(p, kBazad, w)) {
            QFile f(QString::fromStdString(p));
            if (f.open(QIODevice::ReadOnly))
                tresc = f.readAll();
        }
    }
    return tresc;
}

struct Zabicie
{
    const char* name;
    int poZleceniach; // killed once this many are converted; 0: after the conversion
    bool zapisaneWPliku; // the table has outgrown the conversion's memory by then
};

class ConversionKill : public ::testing::TestWithParam<Zabicie>
{
};

TEST_P(ConversionKill, LeavesTheOrdersEmptyOrWholeAndTheOldTableAsItWas)
{
    const Zabicie& c = GetParam();
    const QByteArray& stara = tabelaV1();
    ASSERT_FALSE(stara.isEmpty());
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QString bazad = dir.filePath(QStringLiteral("bazad.db"));
    {
        QFile f(bazad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(stara), stara.size());
    }
    resetAppStateForTests();
    paths::setProgramFolder(folder);
    {
        // The first start: the current tables had to be created.
        Tabele t(folder);
        UtworzTabeleRach(t);
        UtworzTabeleBazagl(t);
    }
    const qint64 pustaTabela = QFileInfo(dir.filePath(QStringLiteral("bazagl.sqlite"))).size();

    const killtest::Koniec koniec = killtest::ZabijWPunkcie([&](const std::function<void()>& tutaj) {
        Tabele t(folder);
        t.Rachunki.open();
        t.Bazad.open();
        bool blad = false;
        KonwertujV1do2(
            t, [&](const std::string&) { blad = true; },
            [&](int zrobione, int) {
                if (zrobione == c.poZleceniach)
                    tutaj(); // killed here, the transaction open
                return true;
            });
        if (blad)
            throw std::runtime_error("the conversion failed");
    });
    ASSERT_NE(koniec, killtest::Koniec::Zmarl) << "the child died before the point";
    ASSERT_NE(koniec, killtest::Koniec::Blad) << "the conversion failed in the child";
    EXPECT_EQ(koniec, c.poZleceniach ? killtest::Koniec::WPunkcie : killtest::Koniec::PoPracy);
    if (c.zapisaneWPliku) {
        EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("bazagl.sqlite"))).size(), pustaTabela + 16 * 1024 * 1024)
            << "rows of the open transaction are already in the file";
    }

    // The next start: a leftover journal is played back.
    Tabele t(folder);
    t.Bazad.open();
    const bool przeniesione = c.poZleceniach == 0;
    EXPECT_EQ(t.Bazad.recordCount(), przeniesione ? kZlecen : 0);
    const QString gdzie = przeniesione ? dir.filePath(QStringLiteral("BAK/bazad.db")) : bazad;
    QFile f(gdzie);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << gdzie.toStdString();
    EXPECT_TRUE(f.readAll() == stara) << "the old table changed";
    EXPECT_EQ(QFileInfo::exists(bazad), !przeniesione);
    const paradox::Wynik w = paradox::czytaj(gdzie);
    EXPECT_EQ(w.blad, paradox::Blad::Brak) << w.opis;
    EXPECT_EQ(w.tabela.wiersze.size(), static_cast<size_t>(kZlecen));
    if (przeniesione) {
        t.Bazad.setIndexName("");
        t.Bazad.last();
        EXPECT_EQ(t.Bazad.field("TO").asString(), "Faktura " + std::to_string(kZlecen - 1));
    }
    paths::setProgramFolder(QString());
}

INSTANTIATE_TEST_SUITE_P(Upgrades, ConversionKill,
                         ::testing::Values(Zabicie{"AtTheFirstRows", 256, false},
                                           Zabicie{"WithRowsAlreadyInTheFile", kZlecen - 2 * 256 - 48, true},
                                           Zabicie{"AtTheLastRowBeforeTheCommit", kZlecen, true},
                                           Zabicie{"AfterTheEnd", 0, false}),
                         [](const ::testing::TestParamInfo<Zabicie>& p) { return std::string(p.param.name); });

// ---- the rebuild of the short-SY orders ----

constexpr int kZlecenSY6 = 20000;

// bazagl.sqlite of the short-SY layout with kZlecenSY6 orders, their names
// all over the alphabet; written once, copied into each case's folder.
const QByteArray& tabelaSY6()
{
    static QByteArray tresc;
    if (tresc.isEmpty()) {
        QTemporaryDir dir;
        layouttest::ZleceniaKrotkiegoSY(dir.path(), kZlecenSY6, [](int i) { return (i * 7919) % kZlecenSY6; });
        QFile f(dir.filePath(QStringLiteral("bazagl.sqlite")));
        if (f.open(QIODevice::ReadOnly))
            tresc = f.readAll();
    }
    return tresc;
}

// A program folder with the short-SY orders and the other two tables.
class RebuildFolder
{
public:
    RebuildFolder()
    {
        resetAppStateForTests();
        paths::setProgramFolder(dir.path());
        QFile f(dir.filePath(QStringLiteral("bazagl.sqlite")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_EQ(f.write(tabelaSY6()), tabelaSY6().size());
        f.close();
        Tabele t(dir.path());
        UtworzTabeleRach(t);
        UtworzTabeleKontrah(t);
    }
    ~RebuildFolder() { paths::setProgramFolder(QString()); }

    // A start killed where `zabij` says: at a step of the rebuild, or once it
    // has copied that many orders.
    killtest::Koniec zabitaPrzebudowa(std::optional<KrokPrzebudowy> krok, int poZleceniach)
    {
        return killtest::ZabijWPunkcie([&](const std::function<void()>& tutaj) {
            Tabele t(dir.path());
            t.Bazad.open();
            if (!WymagaPrzebudowy(t))
                throw std::runtime_error("rebuilt already");
            setKrokPrzebudowyForTests([&](KrokPrzebudowy k) {
                if (krok == k)
                    tutaj(); // killed here
            });
            if (!PrzebudujTabeleBazagl(
                    t, [](const std::string&) {},
                    [&](int zrobione, int) {
                        if (zrobione == poZleceniach)
                            tutaj(); // killed here, the copy's transaction open
                        return true;
                    }))
                throw std::runtime_error("the rebuild failed");
        });
    }

    // The orders table as it lies in the folder: its orders and the size of its SY.
    std::pair<int, int> zlecenia(const char* tabela = "bazagl")
    {
        db::Table b(dir.path(), tabela);
        b.open();
        return {b.recordCount(), b.field("SY").size()};
    }

    // The next start, as the program makes it: the tables opened, then the
    // rebuild when the orders still need it. Every order must be there.
    void nastepnyStart()
    {
        std::vector<std::string> komunikaty;
        {
            Tabele t(dir.path());
            const WynikOtwarcia w = OtworzTabele(t, [&](const std::string& k) { komunikaty.push_back(k); });
            ASSERT_EQ(w.stan, WynikOtwarcia::Stan::Otwarte) << w.komunikat;
            EXPECT_FALSE(w.KonwertujWersje1) << "the orders were taken for missing";
            EXPECT_TRUE(w.odsuniete.empty());
            if (WymagaPrzebudowy(t)) {
                EXPECT_TRUE(PrzebudujTabeleBazagl(t, [&](const std::string& k) { komunikaty.push_back(k); }));
            }
            EXPECT_EQ(t.Bazad.recordCount(), kZlecenSY6);
            EXPECT_EQ(t.Bazad.field("SY").size(), 7);
            std::vector<bool> jest(kZlecenSY6, false);
            int zSY = 0;
            t.Bazad.scan(1, [&](const db::Row& r) {
                const std::string na = r.asString("NA");
                const int k = std::stoi(na.substr(na.find(' ') + 1));
                if (k >= 0 && k < kZlecenSY6)
                    jest[static_cast<size_t>(k)] = true;
                zSY += r.asString("SY") == "VAT7K";
                return true;
            });
            EXPECT_EQ(std::count(jest.begin(), jest.end(), true), kZlecenSY6) << "orders missing";
            EXPECT_EQ(zSY, kZlecenSY6);
        }
        EXPECT_TRUE(komunikaty.empty()) << komunikaty.front();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  (QStringList{QStringLiteral("bazagl.sqlite"), QStringLiteral("bg1.sqlite"),
                               QStringLiteral("kontrah.sqlite"), QStringLiteral("rach.sqlite")}))
            << "one copy of the old table and nothing half made";
        EXPECT_EQ(zlecenia("bg1"), std::make_pair(kZlecenSY6, 6));
    }

    QTemporaryDir dir;
};

struct ZabiciePrzebudowy
{
    const char* name;
    std::optional<KrokPrzebudowy> krok;
    int poZleceniach; // -1: at a step, or after the end when there is none
    bool przebudowana; // the rebuilt table is the orders by then
};

class RebuildKill : public ::testing::TestWithParam<ZabiciePrzebudowy>
{
};

TEST_P(RebuildKill, LeavesTheOldOrTheRebuiltOrdersAndTheNextStartShowsEveryOrder)
{
    const ZabiciePrzebudowy& c = GetParam();
    ASSERT_FALSE(tabelaSY6().isEmpty());
    RebuildFolder f;
    const killtest::Koniec koniec = f.zabitaPrzebudowa(c.krok, c.poZleceniach);
    ASSERT_NE(koniec, killtest::Koniec::Zmarl) << "the child died before the point";
    ASSERT_NE(koniec, killtest::Koniec::Blad) << "the rebuild failed in the child";
    EXPECT_EQ(koniec, c.krok || c.poZleceniach > 0 ? killtest::Koniec::WPunkcie : killtest::Koniec::PoPracy);
    EXPECT_EQ(f.zlecenia(), std::make_pair(kZlecenSY6, c.przebudowana ? 7 : 6));
    f.nastepnyStart();
}

INSTANTIATE_TEST_SUITE_P(
    Upgrades, RebuildKill,
    ::testing::Values(ZabiciePrzebudowy{"OnceTheNewTableIsMade", KrokPrzebudowy::Utworzona, -1, false},
                      ZabiciePrzebudowy{"AtTheFirstRows", std::nullopt, 256, false},
                      ZabiciePrzebudowy{"AtTheLastRowBeforeTheCommit", std::nullopt, kZlecenSY6, false},
                      ZabiciePrzebudowy{"OnceEveryRowIsCommitted", KrokPrzebudowy::Skopiowana, -1, false},
                      ZabiciePrzebudowy{"BetweenBg1AndTheRename", KrokPrzebudowy::Zachowana, -1, false},
                      ZabiciePrzebudowy{"RightAfterTheRename", KrokPrzebudowy::Podmieniona, -1, true},
                      ZabiciePrzebudowy{"AfterTheEnd", std::nullopt, -1, true}),
    [](const ::testing::TestParamInfo<ZabiciePrzebudowy>& p) { return std::string(p.param.name); });

// Killed four times on its way, each time at another step, then started:
// every order is in the rebuilt table, and the old one is kept once.
TEST(RebuildKilledAgain, FourKillsThenAStartShowEveryOrder)
{
    ASSERT_FALSE(tabelaSY6().isEmpty());
    RebuildFolder f;
    const std::pair<std::optional<KrokPrzebudowy>, int> zabicia[] = {{KrokPrzebudowy::Zachowana, -1},
                                                                     {std::nullopt, 40 * 256},
                                                                     {KrokPrzebudowy::Utworzona, -1},
                                                                     {KrokPrzebudowy::Skopiowana, -1}};
    for (const auto& [krok, poZleceniach] : zabicia) {
        ASSERT_EQ(f.zabitaPrzebudowa(krok, poZleceniach), killtest::Koniec::WPunkcie);
        EXPECT_EQ(f.zlecenia(), std::make_pair(kZlecenSY6, 6));
    }
    f.nastepnyStart();
}

} // namespace
