#pragma once
// Replacing the program with a new version: the compressed update file is
// found on removable media or downloaded, unpacked beside the program and
// checked, and a shell script swaps the executable once this process has
// ended and starts the new one. Nothing here touches the program or the
// tables before every check has passed.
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

// A failed update; the text (Windows-1250) tells the user what happened and
// that the program was left as it was.
class EAktualizacja : public std::runtime_error
{
public:
    explicit EAktualizacja(const std::string& cp1250);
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
// Unpacks `zrodlo` into `cel`, which is written only when the bzip2 stream
// is whole: an empty file, a stream cut short, corrupt data or anything
// after its end throws, and `cel` is then removed.
// `nazwa` names the source in messages (its path when empty).
void DecompressFile(const QString& zrodlo, const QString& cel, const Postep& postep = {}, const QString& nazwa = {});
// Throws unless `plik` is an executable for the machine this program runs on
// (ELF of the same class, byte order and machine).
void SprawdzProgram(const QString& plik);
// Unpacks the update into TMP/wirgo in `folder` and checks it; returns its
// path. On failure nothing but TMP's own leftovers of this attempt changes.
QString RozpakujNowaWersje(const QString& plikAktualizacji, const QString& folder, const Postep& postep = {},
                           const QString& nazwa = {});

// ---- restart ----
// The script's text: arguments are the program folder, the old process's id,
// the executable's name and optionally "kvd"; nothing is pasted into it.
std::string TrescSkryptu();
void ZapiszSkrypt(const QString& folder);
QStringList ArgumentySkryptu(const QString& folder, qint64 pid, bool kvd);
// Starts the script detached; false when it could not be started.
bool UruchomSkrypt(const QString& folder, bool kvd);
// Tests replace how the script is started.
void setStarterForTests(std::function<bool(const QString& program, const QStringList& args, const QString& dir)>);

// ---- download ----
struct WynikPobrania
{
    int status = 0; // final HTTP status, 0 when no answer came
    QString powod; // its reason phrase
    qint64 dlugosc = -1; // Content-Length of the final answer, -1 when absent
    qint64 odebrane = 0; // body bytes written to the target
    QString adres; // the final document's URL, after relocations
    QString blad; // connection error or reset, empty when none
};

// Fetches a URL into a device; the window supplies the HTTP client, tests a fake.
class Pobieranie
{
public:
    virtual ~Pobieranie() = default;
    // Writes the final answer's body to `cel`; bodies of relocations must not
    // end up there (the implementation truncates `cel` at each new document).
    virtual WynikPobrania Pobierz(const QString& url, QIODevice& cel) = 0;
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
