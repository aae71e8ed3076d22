// The register's texts on their way to the bank, as a user sends them: an
// order typed in the entry window (its reference pasted with a TAB) and
// orders another tool (the sqlite3 shell) stored with control bytes, letters
// beyond the Polish ones and typographic signs, exported by the wizard in
// QVTX and ELIXIR, pairs and collective, and the tax-office file. The file is
// read apart from our code (python3, md5sum) against texts worked out by
// hand; then the preview and the import read it back to Windows-1250.
#include "windows/bankfiles/export_wizard_fixture.h"
#include "windows/bankfiles/file_chooser_driver.h"

#include "bankfiles/verifier_text.h"
#include "core/validation.h"
#include "windows/bankfiles/import_task.h"
#include "windows/bankfiles/preview_window.h"
#include "windows/register/entry_window.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QProgressBar>

namespace {

std::string cp1250(std::string_view utf8)
{
    return cp::utf8ToCp1250(utf8);
}

std::vector<std::string> utf8Lines(const QByteArray& b)
{
    std::vector<std::string> out;
    for (const QByteArray& l : b.split('\n'))
        out.push_back(l.toStdString());
    if (!out.empty() && out.back().empty())
        out.pop_back();
    return out;
}

// The file as python3 reads it: "BAD" lines first, then every line in UTF-8.
std::vector<std::string> readApart(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(WIRGO_SOURCE_DIR "/tests/peer/register_bank_file.py"), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {"<python3: " + p.readAllStandardError().toStdString() + ">"};
    return utf8Lines(p.readAllStandardOutput());
}

// The orders another tool stored: a contribution and a tax payment, with a
// LF, TAB, ESC and DEL in their texts and codes.
const char* const kInnePrzez = R"(
INSERT INTO bazagl (Nr_r, NA, ID, UL, PT, "TO", SO, KO, ZS, TD, ND, NP, TW, D1, D2, D3, RF, Zapis) VALUES
 (1, 'Zakład Ubezpieczeń Społecznych', '83 1010 1023 0000 2613 9510 0000', '', 'Warszawa',
  'Składka' || char(10) || '– marzec „2015”', 340, '1500.00', 'T', '2', 'AŠ' || char(9) || 'ž1', '1234563218',
  'S', '032015', '01', 'Decyzja ś–1', 'ZUS' || char(27) || 'Ą/03', 'T');
INSERT INTO bazagl (Nr_r, NA, ID, UL, PT, "TO", SO, KO, ZS, TD, ND, OK, SY, RF, Zapis) VALUES
 (1, 'Urząd Skarbowy Katowice', '29 1010 0071 2223 0000 0000 0000', 'ul. Paderewskiego 32', '40-282 Katowice',
  'PIT-4R ' || char(27) || '„Š” – ąś', 342, '250.50', 'U', 'N', '6792694219', '15M03', 'PIT' || char(127) || '4Ś',
  'US/Ś/1', 'T');
)";

// Parts of the lines, as python3 shows them.
const std::string kWn = "ID46990100011234567890123456:";
const std::string kPlatnik = "NAStolarnia  Świerk  Sp. j.:ULul. Ząbkowska 5:PT03-736 Warszawa:";
const std::string kMaWpisane = "ID35987000440000123456789012:SO43:KO12345:ELT:NAŠkoda Auto Śląsk:ULul. Żwirki 2:"
                               "PT40-001 Katowice:TOFaktura  Š/7  - zaliczka ąś:";
const std::string kTytulZUS = "TOSkładka - marzec  2015:";
const std::string kMaZUS = "ID83101010230000261395100000:SO340:KO150000:ELT:NAZakład Ubezpieczeń Społecznych:"
                           "PTWarszawa:"
    + kTytulZUS
    + "ZST:NAZakład Ubezpieczeń Społecznych:PTWarszawa:TD2:NDAŠ ž1:NP1234563218:TWS:D1201503:D201:"
      "D3Decyzja ś-1:";
const std::string kNadawcaElixir = "\"Stolarnia  Świerk  Sp. j.||ul. Ząbkowska 5|03-736 Warszawa\"";
const std::string kElixirZUS = "120,20150312,150000,99010001,0,\"46990100011234567890123456\","
                               "\"83101010230000261395100000\","
    + kNadawcaElixir
    + ",\"Zakład Ubezpieczeń Społecznych|||Warszawa\",0,10101023,"
      "\"1234563218|2AŠ ž1|S20150301|Decyzja ś-1\",\"\",\"\",51,";
const std::string kElixirWpisane = "110,20150312,12345,99010001,0,\"46990100011234567890123456\","
                                   "\"35987000440000123456789012\","
    + kNadawcaElixir
    + ",\"Škoda Auto Śląsk||ul. Żwirki 2|40-001 Katowice\",0,98700044,"
      "\"Faktura  Š/7  - zaliczka ąś|||\",\"\",\"\",51,";

struct Eksport
{
    const char* name;
    int typPliku; // 0 QVTX, 1 ELIXIR
    bool parami;
    int kind; // 0 ordinary, 1 tax office, -1 preset by ELIXIR
    std::vector<std::string> lines; // UTF-8, as python3 reads them; the signature line is added
    // Listing lines the preview must show (UTF-8; padded as the report pads).
    std::vector<std::string> shown;
};

// "%-<n>.<n>s" of a UTF-8 text after `prefix`, in Windows-1250.
std::string padded(const char* prefix, const std::string& utf8, size_t n)
{
    std::string s = cp1250(utf8);
    s.resize(n, ' ');
    return prefix + s;
}

class BankText : public ewx::WizardTest, public ::testing::WithParamInterface<Eksport>
{
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        if (HasFatalFailure())
            return;
        settings.Edit1 = cp1250("Stolarnia „Świerk” Sp. j.");
        settings.Edit4 = cp1250("ul. Ząbkowska 5");
        settings.Edit5 = cp1250("03-736 Warszawa");
        settings.ParamiWNMA = true; // the entry window offers the reference
        writeSettings();
        UtworzTabeleKontrah(*tables);
        TRachunekWlasny r;
        r.Nr_rach = "46 9901 0001 1234 5678 9012 3456";
        r.Opis = cp1250("Rachunek główny – Š");
        r.Zapis = "T";
        r.PA = "brak";
        r.RF = cp1250("RACH/Ś/4348");
        konto = static_cast<int>(addAccount(r));

        // Another tool writes into the closed tables.
        ustawTabele(nullptr);
        tables.reset();
        QProcess sql;
        sql.start(QStringLiteral("sqlite3"), {program.filePath(QStringLiteral("bazagl.sqlite"))});
        ASSERT_TRUE(sql.waitForStarted());
        sql.write(kInnePrzez);
        sql.closeWriteChannel();
        ASSERT_TRUE(sql.waitForFinished(30000));
        ASSERT_EQ(sql.exitCode(), 0) << sql.readAllStandardError().toStdString();
        tables = std::make_unique<Tabele>(program.path());
        const WynikOtwarcia o = OtworzTabele(*tables, [](const std::string&) {});
        ASSERT_EQ(o.stan, WynikOtwarcia::Stan::Otwarte) << o.komunikat;
        ustawTabele(tables.get());
        // The main window's before-post: the checks, fed by the entry window.
        tables->Bazad.setHandler(db::Event::BeforePost, [this](db::Table& b) {
            TPrzelew p = CzytajPrzelew(b);
            const std::optional<EntryContext> ctx
                = entry && entry->isVisible() ? entry->KontekstWalidacji() : std::nullopt;
            BazadBeforePost(p, ctx ? &*ctx : nullptr);
            ZapiszPrzelew(b, p);
        });
        tables->Bazad.setIndexName(""); // the grid by key: entry order
        ASSERT_EQ(tables->Bazad.recordCount(), 2);
    }

    void TearDown() override
    {
        entry.reset();
        WizardTest::TearDown();
    }

    // The user adds an ordinary order; its reference is pasted with a TAB.
    void typeOrder()
    {
        entry = std::make_unique<TForm2>(*tables);
        entry->setModal(true);
        entry->rachunekGlowny = [this] { return std::optional<int>(konto); };
        tables->Bazad.append();
        entry->PrzygotujFormularzPrzelewu();
        entry->show();
        QApplication::setActiveWindow(entry.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(entry.get()));
        const auto edit = [&](const char* name) { return entry->findChild<QLineEdit*>(QLatin1String(name)); };
        const auto combo
            = [&](const char* name) { return entry->findChild<QComboBox*>(QLatin1String(name))->lineEdit(); };
        const auto type = [](QWidget* field, const char* utf8) {
            field->setFocus(Qt::TabFocusReason);
            drv::wpisz(field, QString::fromUtf8(utf8));
        };
        type(edit("DBEdit1"), "Škoda Auto Śląsk");
        type(edit("DBEdit7"), "ul. Żwirki 2");
        type(edit("DBEdit3"), "40-001 Katowice");
        type(edit("DBEdit4"), "35987000440000123456789012");
        type(edit("DBEdit6"), "123,45");
        type(combo("DBEdit5"), "Faktura „Š/7” – zaliczka ąś");
        QLineEdit* rf = combo("DBComboBox1");
        ASSERT_TRUE(rf->isVisible());
        rf->setFocus(Qt::TabFocusReason);
        QGuiApplication::clipboard()->setText(QStringLiteral("Zaliczka\tść – maj"));
        QTest::keyClick(rf, Qt::Key_V, Qt::ControlModifier);
        QTest::mouseClick(entry->findChild<TToolbarButton*>(QStringLiteral("Zapisz")), Qt::LeftButton);
        ASSERT_FALSE(entry->isVisible());
        ASSERT_EQ(tables->Bazad.recordCount(), 3);
        const TPrzelew stored = CzytajPrzelew(tables->Bazad);
        ASSERT_EQ(stored.RF, cp1250("Zaliczka\tść – maj")) << "the pasted TAB reaches the table";
        ASSERT_EQ(stored.TO, cp1250("Faktura „Š/7” – zaliczka ąś"));
        ASSERT_EQ(stored.Zapis, "T");
    }

    // The import of the written file into the same table, as the user picks it.
    std::vector<TPrzelew> importBack(const QString& path)
    {
        TForm19 chooser;
        QProgressBar bar;
        drv::Modalne m;
        m.dodaj(drv::wybierz(path));
        const int before = tables->Bazad.recordCount();
        const int n = ImportZPliku(nullptr, tables->Bazad, std::nullopt, &bar);
        EXPECT_TRUE(m.wszystkieWykonane());
        std::vector<TPrzelew> out;
        tables->Bazad.setIndexName("");
        for (int i = before + 1; i <= before + n; ++i)
            out.push_back(CzytajPrzelew(tables->Bazad.row(i)));
        return out;
    }

    int konto = 0;
    std::unique_ptr<TForm2> entry;
};

TEST_P(BankText, EveryTextReachesTheBankInItsPageAndComesBack)
{
    const Eksport& run = GetParam();
    typeOrder();
    settings.TypPliku = run.typPliku;
    settings.ParamiWNMA = run.parami;
    writeSettings();

    open();
    build(run.kind);
    writeInto(target.path());
    ASSERT_EQ(page(), 4);
    const QString path = wizard->zapisanyPlik();

    // Read apart from our code: every byte ISO-8859-2 text, every text as
    // worked out by hand; the signature by md5sum.
    const bool qvtx = run.typPliku == 0;
    const std::string signature = qvtx ? ewx::md5sumWithoutLastLine(path) : ewx::md5sum(ewx::bytesOf(path));
    std::vector<std::string> expected = run.lines;
    if (qvtx)
        expected.push_back(signature);
    EXPECT_EQ(readApart(path), expected);
    EXPECT_EQ(app().OstatnieMD5, signature);

    // The preview reads it back to Windows-1250.
    click("BitBtn10");
    QPointer<TForm20> preview = TForm20::instancja();
    ASSERT_TRUE(preview && preview->isVisible());
    const std::vector<std::string>& report = preview->raport().raport;
    for (const std::string& line : run.shown)
        EXPECT_NE(std::find(report.begin(), report.end(), line), report.end()) << line;
    if (qvtx) {
        EXPECT_NE(std::find(report.begin(), report.end(),
                            cp1250(" * podpis MD5 jest poprawny     : \"") + GrupujPoCztery(signature) + "\""),
                  report.end());
    }
    delete preview.data();

    // The import takes the ordinary file's credit lines back in Windows-1250;
    // signs made a dash or a blank stay so. (The checks give a contribution
    // their own title and drop its decision number.)
    if (!qvtx || run.kind == 1)
        return;
    click("BitBtn9");
    const std::vector<TPrzelew> back = importBack(path);
    ASSERT_EQ(back.size(), 2u);
    const TPrzelew& zus = run.parami ? back[0] : back[1];
    const TPrzelew& typed = run.parami ? back[1] : back[0];
    EXPECT_EQ(typed.NA, cp1250("Škoda Auto Śląsk"));
    EXPECT_EQ(typed.UL, cp1250("ul. Żwirki 2"));
    EXPECT_EQ(typed.TO, cp1250("Faktura  Š/7  - zaliczka ąś"));
    EXPECT_EQ(zus.NA, cp1250("Zakład Ubezpieczeń Społecznych"));
    EXPECT_EQ(zus.ND, cp1250("AŠ ž1"));
    EXPECT_EQ(zus.D1, "032015");
}

const char* const kNaglowek = ":QVTX:1.0:99010001:20150312:1403:wirgo.exe:2.37:";

INSTANTIATE_TEST_SUITE_P(
    Runs, BankText,
    ::testing::Values(
        Eksport{"QvtxCollective",
                0,
                false,
                0,
                {kNaglowek, kWn + "SO593:KO12345:ELT:" + kPlatnik + "TORachunek główny - Š:RFRACH/Ś/4348:", kMaWpisane,
                 kWn + "SO840:KO150000:ELT:" + kPlatnik + kTytulZUS, kMaZUS, ":4:324690:"},
                {padded("    ", "Škoda Auto Śląsk", 70), padded("    ", "Faktura  Š/7  - zaliczka ąś", 70),
                 padded("    ", "Rachunek główny - Š", 70), padded("    Referencje: ", "RACH/Ś/4348", 35),
                 padded("    ", "ZUS Typ dok. 2, nr dok. AŠ ž1, typ wpłaty S, Dekl. 201503 01, Nr: Decyzja ś-1", 70)}},
        Eksport{
            "QvtxPairs",
            0,
            true,
            0,
            {kNaglowek, kWn + "SO840:KO150000:ELT:" + kPlatnik + kTytulZUS + "RFZUS Ą/03:", kMaZUS,
             kWn + "SO593:KO12345:ELT:" + kPlatnik + "TOFaktura  Š/7  - zaliczka ąś:RFZaliczka ść - maj:", kMaWpisane,
             ":4:324690:"},
            {padded("    Referencje: ", "Zaliczka ść - maj", 35), padded("    Referencje: ", "ZUS Ą/03", 35),
             padded("    ", "Stolarnia  Świerk  Sp. j.", 70), padded("    ", "ul. Ząbkowska 5 03-736 Warszawa", 71)}},
        Eksport{"ElixirCollective",
                1,
                false,
                -1,
                {kElixirZUS + "\"RACH/Ś/4348\"", kElixirWpisane + "\"RACH/Ś/4348\""},
                {cp1250("  Faktura  Š/7  - zaliczka ąś "), cp1250("  Škoda Auto Śląsk "), cp1250("  1234563218 2AŠ ž1"),
                 cp1250("  S20150301 Decyzja ś-1"), cp1250("  Stolarnia  Świerk  Sp. j. ")}},
        Eksport{"ElixirPairs",
                1,
                true,
                -1,
                {kElixirZUS + "\"ZUS Ą/03\"", kElixirWpisane + "\"Zaliczka ść - maj\""},
                {cp1250("  Faktura  Š/7  - zaliczka ąś ")}},
        Eksport{"TaxOffice",
                0,
                false,
                1,
                {":US:1.0:99010001:20150312:1403:wirgo.exe:2.37:",
                 kWn + "SO842:KO25050:ELT:" + kPlatnik + "TOPIT-4R   Š  - ąś:RFUS/Ś/1:",
                 "ID29101000712223000000000000:SO342:KO25050:ELT:NAUrząd Skarbowy Katowice:ULul. Paderewskiego 32:"
                 "PT40-282 Katowice:TOPIT-4R   Š  - ąś:NAUrząd Skarbowy Katowice:PT40-282 Katowice:TDN:ND6792694219:"
                 "OK15M03:SYPIT 4Ś:",
                 ":2:50100:"},
                {padded("    Referencje: ", "US/Ś/1", 35), padded("    ", "PIT-4R   Š  - ąś", 70),
                 padded("    ", "US Typ dok. N, nr dok. 6792694219, okres 15M03, Symb. PIT 4Ś", 70)}}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
