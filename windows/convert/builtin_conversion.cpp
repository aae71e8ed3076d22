/*
 * Runs a built-in format's conversion from the template window's current settings. Hands the
 * converter a callback that asks the code-page window for each file's page, and another that
 * reports progress. Then shows the outcome: a conversion error as a message, an unsaved report as
 * an error that ends the run, and otherwise the result window with both output files and their
 * checksums.
 */
#include "windows/convert/builtin_conversion.h"

#include "bankfiles/verifier.h"
#include "convert/builtin_convert.h"
#include "convert/generic_converter.h"
#include "platform/ui/msgbox.h"
#include "windows/bankfiles/conversion_result_window.h"
#include "windows/convert/code_page_window.h"
#include "windows/convert/conversion_progress.h"
#include "windows/convert/template_window.h"

#include <memory>

void KonwersjaWbudowana(QWidget* rodzic, int format, const QString& wejscie, const QString& wyjscie)
{
    // Read from the template window's controls as they are now, not from a stored template, so
    // unsaved edits take part in the conversion.
    const Szablon s = TForm14::instancja()->SzablonZKontrolek();
    UstawieniaKonwersjiWbudowanej u;
    u.FormatWbudowany = format;
    u.NA_WN = s.tekst("NA_WN");
    u.UL_WN = s.tekst("UL_WN");
    u.PT_WN = s.tekst("PT_WN");
    u.Separator = s.tekst("Separator");
    // TypPliku's index 1, the second entry the template window lists, is the one that sets
    // plikElixir.
    u.plikElixir = s.indeks("TypPliku") == 1;
    // value_or(0) folds a file that cannot be read (nullopt) into 0, the same value as "no page
    // chosen"; the converter gets no error text from here.
    u.WybierzKodowanie = [format](const QString& plik) {
        return TForm22::instancja()->WybierzKodowanie(plik, nullptr, format).value_or(0);
    };
    WynikKonwersjiWbudowanej w;
    {
        // Made when the code page is known: the question comes first.
        std::unique_ptr<TPostepKonwersji> postep;
        // The window is made on the first progress call, after the code-page question, so the
        // question is never hidden behind it. The inner scope destroys it, restoring the cursor,
        // before any message below.
        w = KonwertujPlikWbudowany(wejscie, wyjscie, u, [&](qint64 przeczytane, qint64 rozmiar) {
            if (!postep)
                postep = std::make_unique<TPostepKonwersji>(rodzic, wejscie);
            return postep->postep(przeczytane, rozmiar);
        });
    }
    // A cancelled run shows nothing at all, not even its error.
    if (w.anulowano)
        return;
    // A conversion error is shown, but the run goes on: the report is still checked and the result
    // window still opens.
    if (!w.blad.empty())
        msg::error(rodzic, w.blad);

    const QString raport = w.plikRaportu;
    if (!w.raportZapisany) {
        msg::show(rodzic,
                  QStringLiteral("Nie można zapisać raportu:\n") + raport + QStringLiteral("\n") + w.bladRaportu,
                  msg::Kind::Error, msg::Buttons::Ok);
        return;
    }
    // nullopt checksums become empty strings for the summary.
    TForm18::instancja()->Pokaz(w.plikWyjsciowy, w.plikUS,
                                PodsumowanieKonwersji(w.plikWyjsciowy, w.OstatnieMD5.value_or(std::string()), w.plikUS,
                                                      w.OstatnieMD5US.value_or(std::string()), raport, w.powod),
                                raport);
}

void PodlaczKonwersjeWbudowana()
{
    // The template window calls this through its static hook; until this runs, the hook is empty
    // and the window reports the conversion as unavailable.
    TForm14::KonwersjaWbudowana = KonwersjaWbudowana;
}
