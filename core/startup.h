#pragma once
// The pieces of start-up that need no window: the NRB rule of the first
// showing, the window size, the "BDEINST" installation, the migration of
// social-insurance codes, and the guard against a second copy.
#include "core/tables.h"

#include <QDate>
#include <QString>
#include <memory>
#include <string>

class QLockFile;

// NRB numbers are required from 1 July 2004 on, unless variant PA or KVD.
bool WymaganyNRBDla(const QDate& dzis, bool opcjaPA, bool opcjaKVD);

// 890 on screens at least 1024 pixels wide, else 790.
int SzerokoscOknaGlownego(int szerokoscEkranu);
inline constexpr int kWysokoscOknaGlownego = 550;

// "Portalo off-line", with " KVD" in variant KVD (Windows-1250).
std::string TytulProgramu(bool kvd);

// Switch "BDEINST": the three tables and an empty settings file in the
// program folder. Tables that already open are kept, as is an existing
// settings file: an installer run over a working folder must lose nothing.
// Returns false with `blad` set when a table or the file cannot be made.
bool InstalacjaTabel(Tabele& t, std::string* blad);

// First showing, step 8: orders marked as social insurance get code 340.
// Each is posted (validation runs) in one transaction, as serial work; a
// failed write changes nothing and throws db::Error with a Polish reason.
// `klucze`: the orders to change as KluczeMigracjiZUS gave them while the
// table's changeCount() was `zmiany`; used only when it still is, else they
// are found again (a whole pass over the table).
struct KluczeZUS
{
    std::vector<db::Bookmark> klucze;
    uint64_t zmiany = 0;
};
KluczeZUS KluczeMigracjiZUS(const db::Table& bazad);
int MigracjaKodowZUS(db::Table& bazad, const KluczeZUS* znalezione = nullptr);

// One running copy per program folder. `plik` is held for the run; it is
// null when start-up must end, and `komunikat` (Windows-1250) then says why:
// another copy runs, the folder is read-only, or its disk is full.
struct BlokadaFolderu
{
    std::unique_ptr<QLockFile> plik;
    std::string komunikat;
    bool drugaKopia = false; // another running copy holds the folder
};
BlokadaFolderu ZablokujFolderProgramu(const QString& folder);
// "Program Portalo off-line jest już uruchomiony z tego katalogu."
std::string KomunikatDrugiejKopii();
