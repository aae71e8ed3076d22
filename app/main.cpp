// The program block: the main window first (its creation runs the switches
// and opens the tables), then the other windows, each once and in the
// order they have always been made, then the message loop.
#include "core/startup.h"
#include "core/tables.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/ui/application.h"
#include "platform/ui/msgbox.h"
#include "update/self_update.h"
#include "windows/bankfiles/conversion_result_window.h"
#include "windows/bankfiles/export_wizard.h"
#include "windows/bankfiles/file_chooser.h"
#include "windows/bankfiles/preview_window.h"
#include "windows/bankfiles/sign_info_window.h"
#include "windows/convert/builtin_conversion.h"
#include "windows/register/about_window.h"
#include "windows/register/change_password_window.h"
#include "windows/register/counterparties_window.h"
#include "windows/register/entry_window.h"
#include "windows/register/login_window.h"
#include "windows/register/main_window.h"
#include "windows/register/main_window_startup.h"
#include "windows/register/progress_window.h"
#include "windows/register/settings_window.h"
#include "windows/register/splash_window.h"
#include "windows/register/start_window.h"
#include "windows/register/yes_no_window.h"
#include "windows/update/update_window.h"

#include <QLockFile>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // An update asks a new version whether it runs here before putting it in
    // place: it answers with its name and version and touches nothing.
    if (argc == 2 && std::strcmp(argv[1], upd::kArgumentSprawdzenia) == 0) {
        std::string wersja = kWersjaProduktu;
        while (!wersja.empty() && wersja.back() == ' ')
            wersja.pop_back();
        std::printf("%s %s\n", upd::kProgram, wersja.c_str());
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    Application a(argc, argv);
    PodlaczKonwersjeWbudowana();
    // A new version on trial that waits for the user at a message box of its
    // start has not failed to come up: the update's clock stands still.
    msg::setWaitListener(upd::CzekajNaUzytkownika);

    // One copy per program folder, before anything is opened.
    const auto blokada = ZablokujFolderProgramu(paths::programFolder());
    if (!blokada.plik) {
        // A new version on trial that meets another copy says nothing about
        // itself: the update script tries it again later.
        if (blokada.drugaKopia && upd::ProbaNowejWersji())
            return upd::kKodDrugiejKopii;
        msg::error(nullptr, blokada.komunikat);
        return 1;
    }
    // What a stopped update left goes before anything else is opened.
    const QString niedokonczona = upd::SprzatnijPoAktualizacji(paths::programFolder());

    int kod = 0;
    {
        auto form1 = std::make_unique<TForm1>();
        if (const auto k = KodZakonczeniaStartu()) {
            kod = *k;
        } else {
            Tabele& t = *tabele();
            // Top-level windows, released before the main window, in reverse.
            std::vector<std::unique_ptr<QWidget>> okna;
            QStringList parametry = QCoreApplication::arguments();
            parametry.removeFirst();
            auto splash = std::make_unique<TForm11>(parametry);
            TForm11* winieta = splash.get();
            okna.emplace_back(std::move(splash));
            okna.emplace_back(std::make_unique<TForm15>());
            okna.emplace_back(std::make_unique<TForm16>());
            okna.emplace_back(std::make_unique<TForm17>());
            okna.emplace_back(std::make_unique<TForm18>());
            okna.emplace_back(std::make_unique<TForm19>());
            okna.emplace_back(std::make_unique<TForm20>());
            okna.emplace_back(std::make_unique<TForm21>(t));
            winieta->show();
            // One step of the splash's gauge before each window it waits for.
            const auto krok = [winieta] {
                winieta->Krok();
                QCoreApplication::processEvents();
            };
            krok();
            // The orders' view is read under the splash, and before any
            // window that may look at the orders (the settings window opens
            // below when the payer's data are missing).
            winieta->CzekajNaNarysowanie(1000);
            if (!form1->DokonczOtwarcieTabel()) {
                kod = KodZakonczeniaStartu().value_or(1);
            } else {
                okna.emplace_back(std::make_unique<TForm4>());
                krok();
                okna.emplace_back(std::make_unique<TForm2>(t));
                krok();
                auto form3 = std::make_unique<TForm3>();
                TForm3* f3 = form3.get();
                okna.emplace_back(std::move(form3));
                f3->FormCreate(); // settings into the settings window, then the password
                krok();
                okna.emplace_back(std::make_unique<TForm5>());
                krok();
                okna.emplace_back(std::make_unique<TForm6>());
                krok();
                okna.emplace_back(std::make_unique<TForm7>());
                krok();
                okna.emplace_back(std::make_unique<TForm8>());
                krok();
                okna.emplace_back(std::make_unique<TForm9>());
                krok(); // the report window's place
                krok();
                while (winieta->isVisible())
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

                for (const QString& o : {upd::KomunikatNieudanejAktualizacji(), niedokonczona})
                    if (!o.isEmpty())
                        msg::error(nullptr, cp::w(o));
                form1->show();
                // A task chosen in the start window ends the program by closing
                // the main window while it is first shown, before the event loop
                // runs; the loop would then wait for a window that never comes.
                kod = form1->isVisible() ? a.exec() : 0;
                // A start that ended itself says how.
                kod = KodZakonczeniaStartu().value_or(kod);
            }
            while (!okna.empty())
                okna.pop_back();
        }
    }
    ZwolnijTabeleProgramu();
    return kod;
}
