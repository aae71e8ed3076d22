/*
 * The start-up steps that need no window: date and screen rules, the table installation, the code
 * migration for social-insurance orders and the one-copy folder lock. InstalacjaTabel opens or
 * creates each table in turn and stops at the first failure. KluczeMigracjiZUS and
 * MigracjaKodowZUS work as a pair, the keys found first being reused only while the table's
 * changeCount() still matches. ZablokujFolderProgramu hands the caller a lock to hold for the
 * whole run.
 */
#include "core/startup.h"

#include "core/app_state.h"
#include "core/records.h"
#include "core/settings_file.h"
#include "platform/codepage.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStorageInfo>

bool WymaganyNRBDla(const QDate& dzis, bool opcjaPA, bool opcjaKVD)
{
    if (opcjaPA || opcjaKVD)
        return false;
    // Example: June 2004 gives false; July 2004 and any later year give true.
    return dzis.year() > 2004 || (dzis.year() == 2004 && dzis.month() >= 7);
}

int SzerokoscOknaGlownego(int szerokoscEkranu)
{
    return szerokoscEkranu >= 1024 ? 890 : 790;
}

std::string TytulProgramu(bool kvd)
{
    return kvd ? "Portalo off-line KVD" : "Portalo off-line";
}

bool InstalacjaTabel(Tabele& t, std::string* blad)
{
    // Orders, accounts, counterparties: the order the installer has always used.
    const std::pair<db::Table*, void (*)(Tabele&)> kolejnosc[]
        = {{&t.Bazad, UtworzTabeleBazagl}, {&t.Rachunki, UtworzTabeleRach}, {&t.kontrah, UtworzTabeleKontrah}};
    // A table that exists is only opened; if opening or creating one throws, the installation
    // stops there with that table's file name in blad, and the tables after it are not touched.
    for (const auto& [tabela, utworz] : kolejnosc) {
        try {
            if (tabela->exists()) {
                tabela->open(); // a table that opens stays as it is
                continue;
            }
            utworz(t);
        } catch (const db::Error& e) {
            if (blad)
                *blad = std::string("Tabela ") + cp::w(QFileInfo(tabela->filePath()).fileName()) + ": "
                    + cp::w(QString::fromStdString(db::polishReason(e))) + ".";
            return false;
        }
    }
    // An existing settings file, even an empty one, is kept; only a missing one is written, as
    // zero bytes.
    if (QFileInfo::exists(SciezkaPlikuUstawien()))
        return true;
    return ZapiszPustyPlikUstawien(blad);
}

KluczeZUS KluczeMigracjiZUS(const db::Table& bazad)
{
    KluczeZUS k;
    // A closed table gives no keys and a change count of 0.
    if (!bazad.isOpen())
        return k;
    // SQLite picks them by the two fields: no order is read into the program.
    k.klucze = bazad.viewKeysWhere("ZS = 'T' AND SO <> " + std::to_string(kZUS));
    k.zmiany = bazad.changeCount();
    return k;
}

int MigracjaKodowZUS(db::Table& bazad, const KluczeZUS* znalezione)
{
    if (!bazad.isOpen())
        return 0;
    // Keys first: each matching row is visited once whatever the posts change.
    const std::vector<db::Bookmark> klucze = znalezione && znalezione->zmiany == bazad.changeCount()
        ? znalezione->klucze
        : KluczeMigracjiZUS(bazad).klucze;
    if (klucze.empty())
        return 0;
    SerialWork seryjnie;
    bazad.disableControls();
    int zmienione = 0;
    try {
        db::Batch batch(bazad);
        for (db::Bookmark k : klucze) {
            // A key whose row can no longer be reached is skipped and not counted.
            if (!bazad.gotoBookmark(k))
                continue;
            bazad.edit();
            bazad.field("SO").setAsInt(kZUS);
            bazad.post();
            ++zmienione;
        }
        // The commit comes only after every post; an exception jumps past it.
        batch.commit();
    } catch (const db::DbError& e) {
        // Controls are enabled again on every path: in both handlers and at the normal end.
        bazad.enableControls();
        // Shown at start: the reason in Polish, not SQLite's text (UTF-8, as db::Error is).
        throw db::PolishError(db::polishFailure("Nie zmieniono kod\u00f3w operacji sk\u0142adek ZUS", e));
    } catch (...) {
        bazad.enableControls();
        throw;
    }
    bazad.enableControls();
    return zmienione;
}

BlokadaFolderu ZablokujFolderProgramu(const QString& folder)
{
    BlokadaFolderu b;
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(QStringLiteral("wirgo.lck")));
    lock->setStaleLockTime(0); // a crashed copy's lock is recognised by its dead process id
    if (lock->tryLock(0)) {
        b.plik = std::move(lock);
        return b;
    }
    // This error means another process holds the lock; any other error means the file could not be
    // made, handled below.
    if (lock->error() == QLockFile::LockFailedError) {
        b.drugaKopia = true;
        b.komunikat = KomunikatDrugiejKopii();
        return b;
    }
    // The lock file could not be made: say what stands in the way.
    const QString nazwa = QDir::toNativeSeparators(QDir(folder).absolutePath());
    const QStorageInfo dysk(folder);
    // Less than 64 KiB free counts as a full disk; storage that reports itself invalid skips this
    // check and gets the general message.
    constexpr qint64 kMinimum = 64 * 1024;
    if (dysk.isReadOnly() || !QFileInfo(folder).isWritable())
        b.komunikat = cp::w(QStringLiteral("Folder programu %1 jest tylko do odczytu.\n"
                                           "Program Portalo off-line zapisuje w nim swoje tabele; uruchom go z "
                                           "folderu, w którym można zapisywać.")
                                .arg(nazwa));
    else if (dysk.isValid() && dysk.bytesAvailable() < kMinimum)
        b.komunikat = cp::w(QStringLiteral("Brak miejsca na dysku w folderze programu %1.\n"
                                           "Zwolnij miejsce na dysku i uruchom program ponownie.")
                                .arg(nazwa));
    else
        b.komunikat
            = cp::w(QStringLiteral("Nie można utworzyć pliku blokady wirgo.lck w folderze programu %1.").arg(nazwa));
    return b;
}

std::string KomunikatDrugiejKopii()
{
    return "Program Portalo off-line jest ju\xBF uruchomiony z tego katalogu.";
}
