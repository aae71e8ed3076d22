/*
 * Runs the QVTX import: the chooser picks a file, CzytajPlikImportuQVTX parses it, and
 * ZapiszImportQVTX drives the callbacks of an OdbiorcaImportu that open a db::Batch, append and
 * post each transfer, then commit or drop the batch. StanImportu is made first and its destructor
 * restores the grid and the bar on every way out, returns and exceptions alike. A read error,
 * per-line errors or a failed write each end in a message box and a result of 0.
 */
#include "windows/bankfiles/import_task.h"

#include "bankfiles/qvtx_import.h"
#include "core/tables.h"
#include "platform/codepage.h"
#include "platform/db/table.h"
#include "platform/ui/msgbox.h"

#include <QProgressBar>
#include <QWidget>
#include <algorithm>
#include <memory>

namespace {

// The values set on the bar come from dane.linieKsiegowe and are capped at this maximum.
const int kZakresPaska = 25000;
// 25 errors, for example, give the first 20 lines followed by "...".
const size_t kNajwyzejBledow = 20;

// The grid and the progress bar come back on every way out.
class StanImportu
{
public:
    // The bar is reset here but not shown; ImportZPliku shows it only once a file has been chosen.
    StanImportu(db::Table& bazad, QProgressBar* pasek)
        : m_bazad(bazad)
        , m_pasek(pasek)
    {
        if (m_pasek) {
            m_pasek->setRange(0, kZakresPaska);
            m_pasek->setValue(0);
        }
        m_bazad.disableControls();
    }
    // Also runs when the chooser is cancelled or a callback throws, so the controls never stay
    // disabled.
    ~StanImportu()
    {
        m_bazad.enableControls();
        if (m_pasek) {
            m_pasek->setValue(m_pasek->maximum());
            m_pasek->hide();
        }
    }
    // A copy would run the destructor twice and re-enable the controls twice.
    StanImportu(const StanImportu&) = delete;
    StanImportu& operator=(const StanImportu&) = delete;

private:
    db::Table& m_bazad;
    QProgressBar* m_pasek;
};

// Errors come in Windows-1250 from our logic and in UTF-8 from the tables.
QString tekstBledu(const std::string& t)
{
    return cp::isValidUtf8(t) ? QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())) : cp::q(t);
}

QString nicNieZaimportowano(const QString& plik)
{
    return QStringLiteral("Plik:\n") + plik + QStringLiteral("\nNie zaimportowano żadnej pozycji:");
}

} // namespace

UstawieniaWyboru UstawieniaImportu()
{
    UstawieniaWyboru u;
    u.tytul = QStringLiteral("Import z pliku w formacie QVTX (interfejs transakcyjny)");
    u.przycisk = QStringLiteral("&Importuj");
    u.instrukcja = QStringLiteral(
        "Import służy do zaczytania danych z pliku o strukturze zgodnej z plikiem wyjściowym z aplikacji "
        "\"Portalo off-line\". Zaczytywane są jedynie operacje uznaniowe do bazy głównej programu. Celem tej "
        "funkcji jest możliwość importu danych adresowych kontrahentów np. w celu przywrócenia uszkodzonej lub "
        "przypadkowo usuniętej bazy głównej z wygenerowanego wcześniej pliku z przelewami.");
    return u;
}

int ImportZPliku(QWidget* parent, db::Table& bazad, std::optional<int> nrR, QProgressBar* pasek)
{
    // Made before the chooser, so the grid is disabled while the dialog is open too.
    StanImportu stan(bazad, pasek);
    const QString plik = TForm19::instancja()->WybierzPlik(UstawieniaImportu());
    if (plik.isEmpty())
        return 0;
    if (pasek)
        pasek->show();

    ImportQVTX dane;
    std::string blad;
    if (!CzytajPlikImportuQVTX(plik, nrR, dane, &blad)) {
        msg::error(parent, blad);
        return 0;
    }
    // A file with no QVTX header returns 0 without any message.
    if (!dane.naglowekQVTX)
        return 0;
    if (!dane.bledy.empty()) {
        QString tekst = nicNieZaimportowano(plik);
        for (size_t i = 0; i < dane.bledy.size() && i < kNajwyzejBledow; ++i)
            tekst += QLatin1Char('\n') + cp::q(dane.bledy[i].tekst);
        if (dane.bledy.size() > kNajwyzejBledow)
            tekst += QStringLiteral("\n...");
        msg::show(parent, tekst, msg::Kind::Error, msg::Buttons::Ok);
        return 0;
    }

    // Holds the batch from rozpocznij until zatwierdz commits it or wycofaj drops it without a
    // commit.
    std::unique_ptr<db::Batch> transakcja;
    OdbiorcaImportu odbiorca;
    odbiorca.rozpocznij = [&] { transakcja = std::make_unique<db::Batch>(bazad); };
    // Counts stored transfers to index dane.linieKsiegowe; once past its end, the bar stays where
    // it is.
    size_t nastepny = 0;
    odbiorca.zapisz = [&](const TPrzelew& p) {
        // The bar counts the file's booking lines, the dropped debit lines too.
        if (pasek && nastepny < dane.linieKsiegowe.size())
            pasek->setValue(std::min(dane.linieKsiegowe[nastepny], pasek->maximum()));
        ++nastepny;
        bazad.append();
        try {
            ZapiszPrzelew(bazad, p);
            bazad.post();
        } catch (...) {
            // A row left in insert or edit state is cancelled before rethrowing, so the table is
            // back in Browse.
            if (bazad.state() != db::State::Browse)
                bazad.cancel();
            throw;
        }
    };
    odbiorca.zatwierdz = [&] {
        transakcja->commit();
        transakcja.reset();
    };
    odbiorca.wycofaj = [&] { transakcja.reset(); };
    // ZapiszImportQVTX decides the order of the callbacks; w.zapisane is returned only when w.ok
    // is set.
    const WynikZapisuImportu w = ZapiszImportQVTX(dane.przelewy, odbiorca);
    if (!w.ok) {
        msg::show(parent, nicNieZaimportowano(plik) + QLatin1Char('\n') + tekstBledu(w.blad), msg::Kind::Error,
                  msg::Buttons::Ok);
        return 0;
    }
    return w.zapisane;
}
