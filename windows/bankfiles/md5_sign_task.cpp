/*
 * Runs the signing command as a loop: each pass asks the chooser for a file, signs it with the
 * chooser's line-ending choice, and shows the result in the TForm17 box. The loop ends on a
 * cancelled choice, on a signing error (shown first), or on any answer from the box other than
 * msg::Ok.
 */
#include "windows/bankfiles/md5_sign_task.h"

#include "bankfiles/md5_sign.h"
#include "core/app_state.h"
#include "platform/codepage.h"
#include "platform/ui/msgbox.h"
#include "windows/bankfiles/sign_info_window.h"

#include <QWidget>

UstawieniaWyboru UstawieniaPodpisu()
{
    UstawieniaWyboru u;
    u.tytul = QStringLiteral("Generuj MD5 dla pliku");
    u.przycisk = QStringLiteral("&Podpisz");
    u.instrukcja = QStringLiteral("Wybierz plik z przelewami utworzony w innym programie, a następnie wybierz "
                                  "przycisk Podpisz\n\nPlik musi być w formacie akceptowalnym przez bank Velorn, "
                                  "w którym brakuje tylko podpisu MD5.");
    u.opcjaMD5 = true;
    return u;
}

void GenerujMD5DlaPliku(QWidget* parent)
{
    TForm19* wybor = TForm19::instancja();
    // "&Podpisz następny plik" goes round again.
    for (;;) {
        const QString plik = wybor->WybierzPlik(UstawieniaPodpisu());
        if (plik.isEmpty())
            break;
        const WynikPodpisu w = PodpiszPlik(plik, wybor->bezKoncaLinii());
        if (!w.ok) {
            msg::error(parent, w.blad);
            break;
        }
        if (TForm17::instancja()->Pokaz(cp::q(w.komunikat)) != msg::Ok)
            break;
    }
    // With a null parent nothing is closed, even in task mode.
    if (app().ZadanieZMenuStartowego && parent)
        parent->window()->close();
}
