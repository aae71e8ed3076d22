#pragma once
// Replacing the program with a new version: the compressed update file is
// found on removable media or downloaded, unpacked beside the program and
// checked, and a shell script puts it in place once this process has ended.
// Nothing here touches the program or the tables before every check has
// passed. The new version first runs for a trial from TMP/ with the program
// folder named to it; only once it has opened the tables and shown its
// first window does one rename put it in place of the old one. So at every
// moment, a power cut or a killed script included, `wirgo` is the old
// version or a new one that has proven itself here.
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>
#include <string>

class QIODevice;

namespace upd {

inline constexpr const char* kPlikAktualizacji = "WG2Akt.bin";
inline constexpr const char* kNotatki = "WERSJA.INF";
inline constexpr const char* kSkrypt = "xzc.sh";
inline constexpr const char* kProgram = "wirgo";
inline constexpr const char* kFolderTymczasowy = "TMP";
inline constexpr const char* kSciezkaNaSerwerze = "/systemy/brumo/TUVO/WG2Akt.bin";
// The program ends with this code when the script is to restart it.
inline constexpr int kKodRestartu = 9;
// The only argument a new version is started with before it is put in
// place; it answers "wirgo <version>" on its standard output and ends.
inline constexpr const char* kArgumentSprawdzenia = "--wirgo-sprawdz";
// Set by the script for the new version's trial: the file it creates once its
// tables are open and its first window is up.
inline constexpr const char* kZmiennaZnacznika = "WIRGO_ZNACZNIK_STARTU";
// A trial ends with this code at once when another copy of the program holds
// the folder: that says nothing about the new version.
inline constexpr int kKodDrugiejKopii = 75;
// Set by the script when it has put the old version back and starts it.
inline constexpr const char* kZmiennaNieudanej = "WIRGO_AKTUALIZACJA_NIEUDANA";
// Seconds the new version has to show its first window.
inline constexpr int kCzasNaStart = 120;
// Seconds the script waits for the old process to end.
inline constexpr int kCzasNaKoniec = 60;
// No update file, downloaded or unpacked, is ever larger (the program with
// its debug information is a quarter of it).
inline constexpr qint64 kNajwiekszyPlik = 256LL * 1024 * 1024;
// kNajwiekszyPlik, or what a test set.
qint64 NajwiekszyPlik();
void setNajwiekszyPlikForTests(qint64 bajty); // 0: back to kNajwiekszyPlik

// A failed update; the text (Windows-1250) tells the user what happened and
// that the program was left as it was.
class EAktualizacja : public std::runtime_error
{
public:
    explicit EAktualizacja(const std::string& cp1250);
};

// The user stopped the download; nothing changed and nothing is left behind.
class EAnulowano : public EAktualizacja
{
public:
    EAnulowano();
};

// Compressed bytes consumed so far out of the file's size.
using Postep = std::function<void(qint64 pozycja, qint64 rozmiar)>;

// ---- removable media ----
// Where removable media are mounted: $WIRGO_NOSNIK when set, else the
// user's and the system's mount folders.
QStringList KorzenieNosnikow();
// The first update file (its name compared without case) directly in a root
// or in a folder right below it; empty when there is none.
QString ZnajdzNaNosnikach(const QStringList& korzenie);

// ---- unpacking and checks ----
// Unpacks `zrodlo` into `cel`, made afresh (whatever lay under that name,
// a link included, is removed first, never written through), and kept only
// when the bzip2 stream is whole: an empty file, a stream cut short, corrupt data, anything after
// its end or more than NajwiekszyPlik() unpacked bytes throws, and `cel` is
// then removed. The unpacked program's header is checked as soon as its
// first bytes are out, so a file of anything else stops at once.
// `nazwa` names the source in messages (its path when empty).
void DecompressFile(const QString& zrodlo, const QString& cel, const Postep& postep = {}, const QString& nazwa = {});
// Throws unless the first bytes of a file are the header of an executable
// for the machine this program runs on (ELF of the same class, byte order
// and machine).
void SprawdzNaglowek(const char* poczatek, qint64 dlugosc);
// The same for a whole file.
void SprawdzProgram(const QString& plik);
// Starts `plik` with kArgumentSprawdzenia from its own folder and throws
// unless it answers as this program, with a version, and ends well within a
// few seconds.
void SprawdzUruchomienie(const QString& plik);
// Unpacks the update into TMP/wirgo in `folder` and checks it; returns its
// path. A TMP that is a link or lies on another file system than the folder
// is refused (the script's rename out of it must stay one atomic step). On
// failure nothing but TMP's own leftovers of this attempt changes.
QString RozpakujNowaWersje(const QString& plikAktualizacji, const QString& folder, const Postep& postep = {},
                           const QString& nazwa = {});
// Tests: what stands in for SprawdzUruchomienie (empty: the real one).
void setSprawdzenieUruchomieniaForTests(std::function<void(const QString&)> f);
// Tests: how long the new version may take to answer (milliseconds).
void setCzasSprawdzeniaForTests(int ms);

// ---- restart ----
// The script's text: arguments are the program folder, the old process's id,
// the executable's name, "kvd" or an empty one, the seconds the new version
// has to come up and the seconds to wait for the old process; nothing is
// pasted into it. While it runs it holds a lock on its own file, which tells
// a program started meanwhile that TMP/ is in use.
std::string TrescSkryptu();
void ZapiszSkrypt(const QString& folder);
QStringList ArgumentySkryptu(const QString& folder, qint64 pid, bool kvd, int czasNaStart = kCzasNaStart,
                             int czasNaKoniec = kCzasNaKoniec);
// Starts the script detached and returns once it holds its lock; false when
// it could not be started or did not get that far (it is then stopped).
bool UruchomSkrypt(const QString& folder, bool kvd, int czasNaKoniec = kCzasNaKoniec);
// Tests replace how the script is started.
void setStarterForTests(std::function<bool(const QString& program, const QStringList& args, const QString& dir)>);

// ---- the restarted program ----
// Called once the tables are open and upgraded and the first window is up:
// tells a waiting script that this new version has proven itself. Does
// nothing when no script waits.
void ZglosStart();
// True in a new version's trial run by the script.
bool ProbaNowejWersji();
// While a new version on trial waits for the user at a window of its start
// (the settings, when the payer's data are missing, or a message box), or
// converts or rebuilds its tables, the script's clock for its trial stands
// still: the user's typing, or a large table, is no sign of a bad version.
// Calls nest: true and false in pairs, the clock runs again once the last
// pair has ended. Does nothing outside a trial.
void CzekajNaUzytkownika(bool czeka);
// At start, once this copy holds the folder: when no update script runs,
// removes what a stopped update left (the unpacked new version, partial
// files, the script, an old backup) and returns, when an update had been
// handed to the script and not finished, a message for the user; empty
// otherwise. While a script runs, leaves everything to it. Under those names
// a link goes without what it leads to, and a folder only when empty; only a
// plain file is a new version left unfinished.
QString SprzatnijPoAktualizacji(const QString& folder);
// The message for the user when the script has put the old version back;
// empty otherwise. Asked once.
QString KomunikatNieudanejAktualizacji();

// ---- download ----
struct WynikPobrania
{
    int status = 0; // final HTTP status, 0 when no answer came
    QString powod; // its reason phrase
    qint64 dlugosc = -1; // Content-Length of the final answer, -1 when absent
    qint64 odebrane = 0; // body bytes written to the target
    QString adres; // the final document's URL, after relocations
    QString blad; // connection error or reset, empty when none
    bool anulowane = false; // stopped by Przerwij
};

// Fetches a URL into a device; the window supplies the HTTP client, tests a fake.
class Pobieranie
{
public:
    virtual ~Pobieranie() = default;
    // Writes the final answer's body to `cel`; bodies of relocations must not
    // end up there (the implementation truncates `cel` at each new document).
    // Stops with an error past NajwiekszyPlik() bytes or past the length the
    // server announced.
    virtual WynikPobrania Pobierz(const QString& url, QIODevice& cel) = 0;
    // Called while Pobierz runs (from the event loop it keeps turning): ends
    // the download at once; Pobierz then returns with `anulowane` set.
    virtual void Przerwij() { }
};

// The bank's server with the update's path; $WIRGO_SERWER_AKTUALIZACJI
// names another server (scheme, host and port).
QString AdresAktualizacji();
// Downloads the update into "WG2Akt.bin.part" in `folder` and returns that
// path; throws unless the whole document arrived with status 200 under the
// update file's own name. A failed attempt removes the partial file.
QString PobierzAktualizacje(Pobieranie& klient, const QString& url, const QString& folder);
// The whole network path: download, unpack and check; the checked download
// then replaces "WG2Akt.bin" in `folder`. Returns the unpacked program.
QString AktualizujZSieci(Pobieranie& klient, const QString& folder, const Postep& postep = {});

} // namespace upd
