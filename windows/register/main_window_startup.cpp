// The main window's creation, first showing and close: the program's
// start-up and end.
#include "windows/register/main_window_startup.h"
#include "windows/register/main_window.h"

#include "core/app_state.h"
#include "core/brumo_tools.h"
#include "core/install.h"
#include "core/password_store.h"
#include "core/startup.h"
#include "core/switches.h"
#include "core/upgrades.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/netinfo.h"
#include "platform/paths.h"
#include "platform/ui/application.h"
#include "platform/ui/fonts.h"
#include "platform/ui/msgbox.h"
#include "update/self_update.h"
#include "windows/bankfiles/export_wizard.h"
#include "windows/forms.h"
#include "windows/register/installation.h"
#include "windows/register/login_window.h"
#include "windows/register/progress_window.h"
#include "windows/register/settings_window.h"
#include "windows/register/splash_window.h"
#include "windows/register/start_window.h"
#include "windows/register/yes_no_window.h"
#include "windows/table_errors.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <memory>

namespace {
struct Start
{
    std::unique_ptr<Tabele> tabele;
    std::optional<int> kod;
    std::vector<int> czcionki;
    int nie = 0;
    // A step of the table work at start (upgrade, conversion, rebuild,
    // check) failed and said so.
    bool pracaNieudana = false;
};
Start& start()
{
    static Start s;
    return s;
}

const QColor kKolorSchematu(0xB3, 0xCC, 0xEC); // $ECCCB3

QColor KolorZastepczy()
{
    return QApplication::palette().color(QPalette::Button);
}

std::vector<std::string> parametry()
{
    std::vector<std::string> p;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i)
        p.push_back(cp::w(args[i]));
    return p;
}
// Work on the tables at start that grows with them (a conversion, an
// upgrade, the rebuild): a new version on trial that is busy with a large
// table has not failed to come up, so the update's clock stands still.
class PracaNaTabelach
{
public:
    PracaNaTabelach() { upd::CzekajNaUzytkownika(true); }
    ~PracaNaTabelach() { upd::CzekajNaUzytkownika(false); }
    PracaNaTabelach(const PracaNaTabelach&) = delete;
    PracaNaTabelach& operator=(const PracaNaTabelach&) = delete;
};

// The box of a failed step of that work, remembered: a new version on trial
// that could not bring the tables to its layout has not proven itself.
std::function<void(const std::string&)> BladPracy(QWidget* okno)
{
    return [okno](const std::string& tekst) {
        start().pracaNieudana = true;
        msg::error(okno, tekst);
    };
}

// A table that cannot be opened ends start-up with its message; the
// splash goes first, so the message is not shown over it.
bool ZakonczOtwarcie(const WynikOtwarcia& w)
{
    if (w.stan == WynikOtwarcia::Stan::Otwarte)
        return true;
    if (QWidget* winieta = forms().Form11)
        winieta->hide();
    msg::error(nullptr, w.komunikat);
    start().kod = w.stan == WynikOtwarcia::Stan::BladSilnika ? 0 : 1;
    return false;
}
} // namespace

std::optional<int> KodZakonczeniaStartu()
{
    return start().kod;
}

void ZwolnijTabeleProgramu()
{
    if (start().tabele && tabele() == start().tabele.get())
        ustawTabele(nullptr);
    start().tabele.reset();
}

void ResetujStartDlaTestow()
{
    ZwolnijTabeleProgramu();
    start() = Start{};
}

void TForm1::FormCreate()
{
    AppState& s = app();
    s.AdresIP = netinfo::firstLocalIP();
    setWindowTitle(QStringLiteral("Portalo off-line"));
    QCoreApplication::setApplicationName(QStringLiteral("Portalo off-line"));
    if (auto* a = dynamic_cast<Application*>(QCoreApplication::instance()))
        a->setHintHidePause(10000);

    // Tests bind the window to tables they made themselves.
    if (tabele())
        return;

    const QString folder = paths::programFolder();
    start().czcionki = fonts::addPrivate(folder, {QStringLiteral("PR.DDT"), QStringLiteral("PB.DDT")});

    const Przelaczniki p = CzytajPrzelaczniki(parametry());
    start().nie = p.Nie;
    for (Akcja a : p.akcje) {
        switch (a) {
        case Akcja::BDE:
            NaprawBDE();
            break;
        case Akcja::Instalacja:
            if (const auto kod = Instalacja()) {
                start().kod = *kod;
                return;
            }
            break;
        case Akcja::Odinstaluj:
            Odinstaluj([](const std::string& pytanie) { return msg::ask(nullptr, pytanie); });
            start().kod = 0;
            return;
        case Akcja::Haslo0:
            UstawHasloDomyslne(nullptr);
            break;
        case Akcja::BDEInst: {
            ZachowajObceBDE(false);
            InstalacjaBDE(false);
            Tabele t(folder);
            std::string blad;
            if (!InstalacjaTabel(t, &blad)) {
                msg::error(nullptr, blad);
                start().kod = 1;
            } else {
                start().kod = 0;
            }
            return;
        }
        }
    }

    SprawdzUstawieniaBDE();

    const QScreen* ekran = QGuiApplication::primaryScreen();
    resize(SzerokoscOknaGlownego(ekran ? ekran->geometry().width() : 1024), kWysokoscOknaGlownego);
    setWindowTitle(cp::q(TytulProgramu(s.OpcjaKVD)));

    auto t = std::make_unique<Tabele>(folder);
    // Reading the orders' view and checking the sort keys of every order
    // read the whole table: they run while the splash shows, not before it.
    t->Bazad.deferSortKeyCheck();
    const WynikOtwarcia w = OtworzTabele(
        *t, [](const std::string& tekst) { msg::warning(nullptr, tekst); }, true);
    if (!ZakonczOtwarcie(w))
        return;
    s.KonwertujWersje1 = w.KonwertujWersje1;
    start().tabele = std::move(t);
    ustawTabele(start().tabele.get());
    tabele()->kontrah.setIndexName("nazw");
    tabele()->kontrah.first();
    if (s.OpcjaKVD && Naglowek) {
        Naglowek->setAutoFillBackground(true);
        QPalette pal = Naglowek->palette();
        pal.setColor(QPalette::Window, kKolorSchematu);
        Naglowek->setPalette(pal);
        if (Logo)
            Logo->hide();
    }
}

void TForm1::FormShow()
{
    AppState& s = app();
    if (forms().Form4)
        forms().Form4->setWindowTitle(QStringLiteral("Ustawienia - Portalo off-line"));
    if (!s.PierwszePokazanie)
        return;
    s.PierwszePokazanie = false;
    if (!DokonczOtwarcieTabel()) { // when the splash did not get to it
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }

    PrzepiszUstawieniaEksportu();
    s.WymaganyNRB = WymaganyNRBDla(clk::today(), s.OpcjaPA, s.OpcjaKVD);
    const QScreen* ekran = QGuiApplication::primaryScreen();
    if (s.OpcjaKOLOR || (ekran && ekran->depth() <= 8))
        UstawKolory(nullptr, KolorZastepczy());
    for (int i = 0; i < start().nie; ++i)
        OdznaczWszystkieDoZapisu();
    ZwinPanel();
    if (s.KonwertujWersje1 && tabele()) {
        const PracaNaTabelach praca;
        PostepWOknie postep(forms().Form6, this,
                            QStringLiteral("Przenoszenie danych z poprzedniej wersji programu..."));
        KonwertujV1do2(*tabele(), BladPracy(this), postep.funkcja());
    }
    CzytajHaslo();
    if (tabele()) {
        const PracaNaTabelach praca;
        try {
            MigracjaKodowZUS(tabele()->Bazad, m_kluczeZUS ? &*m_kluczeZUS : nullptr);
            m_kluczeZUS.reset();
        } catch (const std::exception& e) {
            start().pracaNieudana = true;
            BladTabeli(this, "Nie zmieniono kodów operacji składek ZUS", e);
        }
        if (tabele()->Bazad.isOpen() && WymagaPrzebudowy(*tabele())) {
            PostepWOknie postep(forms().Form6, this, QStringLiteral("Przebudowa tabeli zleceń..."));
            PrzebudujTabeleBazagl(*tabele(), BladPracy(this), postep.funkcja());
        }
        if (tabele()->Bazad.isOpen())
            tabele()->Bazad.first();
    }
    // A new version on trial whose work on the tables failed ends here
    // without its sign: the update puts the old version back rather than
    // keep one that cannot bring these tables to its layout.
    if (start().pracaNieudana && upd::ProbaNowejWersji()) {
        start().kod = 1;
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    // The tables are open and upgraded: a new version on trial has proven
    // itself once the loop runs with the login or the main window up.
    QTimer::singleShot(0, this, [] { upd::ZglosStart(); });
    if (forms().Form8 && !ZalogujUzytkownika(this)) {
        // Closing from inside the showing would cut it short; the tables stay as they are.
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    if (!PokazOknoStartowe()) {
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    s.PytajPrzyZamknieciu = true;
}

bool TForm1::DokonczOtwarcieTabel()
{
    if (m_otwarcieDokonczone || !tabele())
        return !start().kod;
    m_otwarcieDokonczone = true;
    Tabele& t = *tabele();
    // Tables a test bound to the window were opened whole by the test.
    if (start().tabele.get() == &t) {
        const WynikOtwarcia w
            = DokonczOtwarcieZlecen(t, [](const std::string& tekst) { msg::warning(nullptr, tekst); });
        if (!ZakonczOtwarcie(w))
            return false; // the tables stay until the windows bound to them are gone
        if (w.KonwertujWersje1)
            app().KonwertujWersje1 = true;
        const PracaNaTabelach praca;
        KonwertujV2doZUSD3_i_RF(t, BladPracy(nullptr));
    }
    SprawdzKluczeSortowania();
    // Mended keys may have moved the first row away.
    if (start().tabele.get() == &t && t.Bazad.isOpen())
        t.Bazad.first();
    try {
        m_kluczeZUS = KluczeMigracjiZUS(t.Bazad);
    } catch (const db::Error&) {
        // found again at the first showing, which reports it
    }
    return true;
}

void TForm1::SprawdzKluczeSortowania()
{
    if (!tabele())
        return;
    try {
        tabele()->Bazad.checkSortKeys();
    } catch (const std::exception& e) {
        start().pracaNieudana = true;
        BladTabeli(this, "Nie sprawdzono kolejności pozycji", e);
    }
}

bool TForm1::PokazOknoStartowe()
{
    TForm16* f = forms().Form16;
    if (!f || !BiezaceUstawienia().StartMenu)
        return true;
    f->CheckBox1->setChecked(true);
    // Its close button, or a task that has run to its end, ends the program.
    return f->exec() == 1 && !app().ZadanieZMenuStartowego;
}

bool TForm1::FormCloseQuery()
{
    if (!app().PytajPrzyZamknieciu)
        return true;
    const std::string pytanie = "Czy chcesz zamkn\xB9\xE6 program \"Portalo off-line\"?";
    if (forms().Form3)
        return forms().Form3->Zapytaj(pytanie, this) == 6;
    return msg::ask(this, pytanie);
}

void TForm1::FormClose()
{
    if (tabele())
        tabele()->Bazad.close();
}

void TForm1::FormDestroy()
{
    fonts::removePrivate(start().czcionki);
    start().czcionki.clear();
}
