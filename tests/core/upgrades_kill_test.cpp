// The first generation's orders converted while the process is killed with
// SIGKILL: at the first rows, once the table has outgrown the memory the
// conversion keeps its changed pages in (so some are already in the file),
// at the last row before the commit, and after the end. The next start
// finds the new orders table empty or whole, never in between, and the old
// table byte for byte as it was, usable for another conversion.
#include "../platform/paradox_fixture.h"
#include "core/app_state.h"
#include "core/tables.h"
#include "core/upgrades.h"
#include "kill_at_point.h"
#include "platform/paradox_reader.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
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

} // namespace
