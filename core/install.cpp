/*
 * Registers, mends, moves aside and removes the database engine's entries in a local-machine
 * registry store, and writes desktop launcher files for the program. Most registry operations come
 * in two forms: one works on a registry::Store the caller has loaded and will save, and the other
 * loads the LocalMachine root, runs that form and saves. NaprawBDE chains the store forms:
 * ZachowajObceBDE first moves a foreign registration under dated names, then a forced
 * InstalacjaBDE writes this program's values. Uninstalling clears the stored password value, the
 * engine keys and the program's database and settings files. Shortcuts get a free numbered name
 * and an icon copied from a resource.
 */
#include "core/install.h"

#include "core/app_state.h"
#include "core/brumo_tools.h"
#include "core/password_store.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/icon_files.h"
#include "platform/paths.h"
#include "platform/pl_locale.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

using Wartosci = std::vector<std::pair<const char*, const char*>>;

struct KluczRejestracji
{
    const char* klucz; // below \SOFTWARE\BORLAND
    Wartosci wartosci; // "\x01" stands for the engine folder's values below
};

// The registration as the program has always written it, value names
// spelled as they stand.
const std::vector<KluczRejestracji>& rejestracja()
{
    // Built on the first call and shared by every later one. InstalacjaBDE writes each name and
    // value exactly as listed, empty ones included.
    static const std::vector<KluczRejestracji> r = {
        {"Database Engine\\Settings\\DRIVERS\\PARADOX\\INIT",
         {{"LANGDRIVER", "anpolish"}, {"TYPE", "FILE"}, {"VERSION", "4.0"}}},
        {"Database Engine\\Settings\\DRIVERS\\PARADOX\\TABLE CREATE",
         {{"BLOCK SIZE", "32768"}, {"FILL FACTOR", "95"}, {"LEVEL", "7"}, {"STRICTINTEGRTY", "TRUE"}}},
        {"Database Engine\\Settings\\DRIVERS\\DBASE\\INIT",
         {{"LANGDRIVER", "DBWINUS0"}, {"TYPE", "FILE"}, {"VERSION", "5.0"}}},
        {"Database Engine\\Settings\\DRIVERS\\DBASE\\TABLE CREATE",
         {{"BLOCK SIZE", "4096"}, {"FILL FACTOR", "95"}, {"LEVEL", "4"}, {"STRICTINTEGRITY", "TRUE"}}},
        {"Database Engine\\Settings\\DRIVERS\\FOXPRO\\INIT",
         {{"LANGDRIVER", "DBWINUS0"}, {"TYPE", "FILE"}, {"VERSION", "5.0"}}},
        {"Database Engine\\Settings\\DRIVERS\\FOXPRO\\TABLE CREATE", {{"LEVEL", "25"}}},
        {"Database Engine\\Settings\\DRIVERS\\MSACCESS\\INIT",
         {{"DLL32", "IDDAO32.DLL"}, {"DRIVER FLAGS", ""}, {"TRACE MODE", "0"}, {"TYPE", "SERVER"}, {"VERSION", "1.0"}}},
        {"Database Engine\\Settings\\DRIVERS\\MSACCESS\\DB OPEN",
         {{"DATABASE NAME", ""}, {"LANGDRIVER", ""}, {"OPEN MODE", "READ/WRITE"}, {"USER NAME", ""}}},
        {"Database Engine\\Settings\\SYSTEM\\FORMATS\\DATE",
         {{"FOURDIGITYEAR", "FALSE"},
          {"LEADINGZEROD", "FALSE"},
          {"LEADINGZEROM", "FALSE"},
          {"MODE", "0"},
          {"SEPARATOR", "/"},
          {"YEARBIASED", "TRUE"}}},
        {"Database Engine\\Settings\\SYSTEM\\FORMATS\\NUMBER",
         {{"DECIMALDIGITS", "2"}, {"DECIMALSEPARATOR", "."}, {"LEADINGZERON", "TRUE"}, {"THOUSANDSEPARATOR", ","}}},
        {"Database Engine\\Settings\\SYSTEM\\FORMATS\\TIME",
         {{"AMSTRING", "AM"},
          {"MILSECONDS", "FALSE"},
          {"PMSTRING", "PM"},
          {"SECONDS", "TRUE"},
          {"TWELVEHOUR", "TRUE"}}},
        {"Database Engine\\Settings\\SYSTEM\\INIT",
         {{"AUTO ODBC", "FALSE"},
          {"DATA REPOSITORY", ""},
          {"DEFAULT DRIVER", "PARADOX"},
          {"LANGDRIVER", "anpolish"},
          {"LOCAL SHARE", "FALSE"},
          {"LOW MEMORY USAGE LIMIT", "32"},
          {"MAXBUFSIZE", "2048"},
          {"MAXFILEHANDLES", "48"},
          {"MEMSIZE", "16"},
          {"MINBUFSIZE", "128"},
          {"MTS POOLING", "FALSE"},
          {"SHAREDMEMLOCATION", ""},
          {"SHAREDMEMSIZE", "2048"},
          {"SQLQRYMODE", ""},
          {"SYSFLAGS", "0"},
          {"VERSION", "5.0"}}},
    };
    return r;
}

const std::string kBorland = "\\SOFTWARE\\BORLAND";

bool wlasna(const std::string& dllpath)
{
    // Our own engine folder counts too: a folder of any name may hold the program.
    const std::string d = DuzeLitery(dllpath);
    // The two name markers are matched case-insensitively, but the comparison with the engine
    // folder is exact, so a path differing from FolderSilnika only in case counts as foreign
    // unless it holds a marker.
    return d.find("PORTALO") != std::string::npos || d.find("WIRG") != std::string::npos || dllpath == FolderSilnika();
}

bool obaKlucze(const registry::Store& lm)
{
    return lm.hasKey(KluczBLW32) && lm.hasKey(KluczSilnika);
}

std::string dllpath(const registry::Store& lm)
{
    // A missing DLLPATH gives an empty path, which both callers treat as no engine path.
    return lm.value(KluczSilnika, "DLLPATH").value_or("");
}

// Keys starting with `klucz`: itself and those below it.
std::vector<std::string> zPodkluczami(const registry::Store& lm, const std::string& klucz)
{
    // A trailing backslash is added to both sides, so "\A\B" matches itself and "\A\B\C" but not
    // "\A\BC". Names are compared upper-cased, and each is given a leading backslash both for the
    // comparison and in the result.
    const std::string k = DuzeLitery(klucz) + "\\";
    std::vector<std::string> out;
    for (const std::string& n : lm.keys()) {
        const std::string d = DuzeLitery(n.front() == '\\' ? n : "\\" + n) + "\\";
        if (d.compare(0, k.size(), k) == 0)
            out.push_back(n.front() == '\\' ? n : "\\" + n);
    }
    return out;
}

void przenies(registry::Store& lm, const std::string& z, const std::string& na)
{
    // The key list is taken once before any change. Each key is recreated under na with the same
    // tail, its values are copied as strings (a missing one as ""), and the original is removed:
    // with z "\K", key "\K\S" goes to na + "\S".
    for (const std::string& k : zPodkluczami(lm, z)) {
        const std::string cel = na + k.substr(z.size());
        lm.createKey(cel);
        for (const std::string& n : lm.valueNames(k))
            lm.setValue(cel, n, lm.value(k, n).value_or(""));
        lm.removeKey(k);
    }
}

bool usunZPodkluczami(registry::Store& lm, const std::string& klucz)
{
    bool ok = true;
    for (const std::string& k : zPodkluczami(lm, klucz))
        ok = lm.removeKey(k) && ok;
    return ok;
}

template <class F> auto naRejestrze(F f)
{
    registry::Store lm;
    // A file that exists but cannot be read is not replaced by a new one.
    if (!lm.load(registry::Root::LocalMachine))
        return decltype(f(lm)){};
    const auto wynik = f(lm);
    // The save result is ignored; only the wrapped function's result is returned.
    lm.save(registry::Root::LocalMachine);
    return wynik;
}

// A desktop entry string: backslash and control characters escaped.
std::string tekstWpisu(const std::string& s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The program as the one argument of Exec: quoted, with the characters the
// quoting reserves escaped, and "%" doubled (it starts field codes).
std::string argumentExec(const std::string& s)
{
    std::string q = "\"";
    for (char c : s) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            q += '\\';
        if (c == '%')
            q += '%';
        q += c;
    }
    // The quoted argument is escaped again as an entry string, so each backslash in the path ends
    // up as four.
    return tekstWpisu(q + "\"");
}

} // namespace

std::string FolderSilnika()
{
    // The engine folder is BDE directly below the program folder, joined with a forward slash.
    return cp::w(paths::programFolder()) + "/BDE";
}

void SprawdzUstawieniaBDE(registry::Store& lm)
{
    const std::string init = kBorland + "\\DATABASE ENGINE\\SETTINGS\\DRIVERS\\PARADOX\\INIT";
    const std::string create = kBorland + "\\DATABASE ENGINE\\SETTINGS\\DRIVERS\\PARADOX\\TABLE CREATE";
    const std::string system = kBorland + "\\DATABASE ENGINE\\SETTINGS\\SYSTEM\\INIT";
    // LANGDRIVER is rewritten only on keys that already exist and only when it differs
    // case-insensitively, so missing keys are not created and a value in other letter case is
    // kept.
    for (const std::string& k : {init, system})
        if (lm.hasKey(k) && DuzeLitery(lm.value(k, "LANGDRIVER").value_or("")) != "ANPOLISH")
            lm.setValue(k, "LANGDRIVER", "anpolish");
    if (lm.hasKey(create)) {
        // Values are rewritten only when they differ, so a store already set up stays
        // byte-identical and the loading overload can skip its save.
        if (lm.value(create, "LEVEL").value_or("") != "7")
            lm.setValue(create, "LEVEL", "7");
        if (lm.value(create, "BLOCK SIZE").value_or("") != "32768")
            lm.setValue(create, "BLOCK SIZE", "32768");
    }
}

bool InstalacjaBDE(registry::Store& lm, bool Force)
{
    bool zainstalowane = true;
    if (obaKlucze(lm)) {
        const std::string d = dllpath(lm);
        if (!d.empty() || (!Force && !wlasna(d)))
            zainstalowane = false;
    }
    // The outcome is recorded in the shared app state before anything is written, so it is set
    // even when the function returns false.
    app().ZainstalowaneBDE = zainstalowane;
    if (!zainstalowane)
        return false;
    const std::string folder = FolderSilnika();
    // Both keys get paths to the engine folder and its configuration file. Every key from
    // rejestracja is then created below kBorland and filled in.
    lm.setValue(KluczBLW32, "BLAPIPATH", folder);
    lm.setValue(KluczSilnika, "CONFIGFILE01", folder + "/IDAPI32.CFG");
    lm.setValue(KluczSilnika, "DLLPATH", folder);
    lm.setValue(KluczSilnika, "SaveConfig", "WIN32");
    lm.setValue(KluczSilnika, "UseCount", "1");
    for (const KluczRejestracji& k : rejestracja()) {
        const std::string klucz = kBorland + "\\" + k.klucz;
        lm.createKey(klucz);
        for (const auto& [nazwa, wartosc] : k.wartosci)
            lm.setValue(klucz, nazwa, wartosc);
    }
    return true;
}

bool ZachowajObceBDE(registry::Store& lm, bool Move)
{
    const std::string d = dllpath(lm);
    // Only a foreign registration is moved: both keys present, a non-empty engine path that wlasna
    // does not recognise, and Move set. Otherwise nothing changes and false is returned.
    if (!obaKlucze(lm) || d.empty() || !Move || wlasna(d))
        return false;
    // Both keys get the same suffix with today's date, so a second move on the same day targets
    // the same names.
    const std::string przyrostek = "_wg2_" + pl::formatDate(clk::today());
    przenies(lm, KluczBLW32, std::string(KluczBLW32) + przyrostek);
    przenies(lm, KluczSilnika, std::string(KluczSilnika) + przyrostek);
    return true;
}

bool OdinstalowanieBDE(registry::Store& lm, const std::function<bool(const std::string&)>& zapytaj)
{
    // Nothing registered: nothing to ask about or remove.
    if (!lm.hasKey(KluczBLW32) && !lm.hasKey(KluczSilnika))
        return true;
    // A registration that is not entirely this program's needs confirmation. With no callback, or
    // with a refusal, true is returned and nothing is removed.
    if (!(obaKlucze(lm) && wlasna(dllpath(lm)))) {
        const std::string pytanie = "Borland Database Engine (BDE) nie by\xB3o instalowane przez aplikacj\xEA "
                                    "Portalo off-line\n\nCzy mimo to usun\xB9\xE6 wpisy BDE z rejestru?";
        if (!zapytaj || !zapytaj(pytanie))
            return true;
    }
    bool ok = usunZPodkluczami(lm, KluczBLW32);
    ok = usunZPodkluczami(lm, KluczSilnika) && ok;
    // kBorland itself is removed only when at most one key (itself) remains at or below it.
    if (zPodkluczami(lm, kBorland).size() <= 1)
        lm.removeKey(kBorland);
    return ok;
}

void SprawdzUstawieniaBDE()
{
    registry::Store lm;
    if (!lm.load(registry::Root::LocalMachine) || lm.keys().empty())
        return; // nothing registered: nothing to mend, no file to write
    // The serialised bytes are compared before and after, so the file is rewritten only when a
    // setting actually changed.
    const std::string przed = lm.toBytes();
    SprawdzUstawieniaBDE(lm);
    if (lm.toBytes() != przed)
        lm.save(registry::Root::LocalMachine);
}

bool InstalacjaBDE(bool Force)
{
    return naRejestrze([Force](registry::Store& lm) { return InstalacjaBDE(lm, Force); });
}

bool ZachowajObceBDE(bool Move)
{
    return naRejestrze([Move](registry::Store& lm) { return ZachowajObceBDE(lm, Move); });
}

bool NaprawBDE(QString* blad)
{
    registry::Store lm;
    if (!lm.load(registry::Root::LocalMachine, blad))
        return false;
    // The foreign registration is moved before the forced install writes over the same keys.
    // Neither step's result is checked; only the save result is returned.
    ZachowajObceBDE(lm, true);
    InstalacjaBDE(lm, true);
    return lm.save(registry::Root::LocalMachine, blad);
}

std::vector<QString> PlikiDoOdinstalowania()
{
    std::vector<QString> out;
    // Each of the three databases with its journal, WAL and shared-memory files, then the settings
    // file: 13 paths in all.
    for (const char* t : {"bazagl", "kontrah", "rach"})
        for (const char* k : {".sqlite", ".sqlite-journal", ".sqlite-wal", ".sqlite-shm"})
            out.push_back(paths::inProgramFolder(QString::fromLatin1(t) + QString::fromLatin1(k)));
    out.push_back(paths::inProgramFolder(QStringLiteral("wirgo.ini")));
    return out;
}

void Odinstaluj(const std::function<bool(const std::string&)>& zapytaj)
{
    registry::Store cu;
    // The CurrentUser store is saved only when removeValue reports success.
    if (cu.load(registry::Root::CurrentUser) && cu.removeValue(KluczHasla, WartoscHasla))
        cu.save(registry::Root::CurrentUser);
    registry::Store lm;
    if (lm.load(registry::Root::LocalMachine)) {
        const std::string przed = lm.toBytes();
        // The result is ignored; any change in the store's bytes, even a partial removal, is
        // saved.
        OdinstalowanieBDE(lm, zapytaj);
        if (lm.toBytes() != przed)
            lm.save(registry::Root::LocalMachine);
    }
    for (const QString& plik : PlikiDoOdinstalowania())
        QFile::remove(plik);
}

QString SciezkaFolderuSkrotu(FolderSkrotu folder)
{
    return QStandardPaths::writableLocation(folder == FolderSkrotu::Pulpit ? QStandardPaths::DesktopLocation
                                                                           : QStandardPaths::ApplicationsLocation);
}

std::string NastepnaNazwaSkrotu(const std::string& nazwa)
{
    // Looks for the first " (" and the ")" after it, counting only 1..9 digits between them. "Name
    // (3)" becomes "Name (4)", and any text after ")" is dropped. A name with "(x)" or no brackets
    // has " (2)" appended.
    const size_t nawias = nazwa.find(" (");
    if (nawias != std::string::npos) {
        const size_t koniec = nazwa.find(')', nawias + 2);
        if (koniec != std::string::npos) {
            const std::string liczba = nazwa.substr(nawias + 2, koniec - nawias - 2);
            long long n = 0;
            bool cyfry = !liczba.empty() && liczba.size() <= 9;
            for (char c : liczba)
                cyfry = cyfry && c >= '0' && c <= '9';
            if (cyfry) {
                n = std::stoll(liczba);
                return nazwa.substr(0, nawias) + " (" + std::to_string(n + 1) + ")";
            }
        }
    }
    return nazwa + " (2)";
}

std::string TrescSkrotu(const QString& cel, const std::string& nazwa)
{
    const QFileInfo info(cel);
    const size_t ukosnik = nazwa.rfind('/');
    // Only the part after the last '/' becomes the Name, converted from Windows-1250 to UTF-8
    // before escaping.
    const std::string wyswietlana = ukosnik == std::string::npos ? nazwa : nazwa.substr(ukosnik + 1);
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.0\n"
           "Name="
        + tekstWpisu(cp::cp1250ToUtf8(wyswietlana))
        + "\n"
          "Comment=Rejestr polece\xC5\x84 przelewu dla Velorn\n"
          "Exec="
        + argumentExec(info.absoluteFilePath().toStdString())
        + "\n"
          "Path="
        + tekstWpisu(info.absolutePath().toStdString())
        + "\n"
          "Icon="
        + tekstWpisu(SciezkaIkonySkrotu(info.absolutePath()).toStdString())
        + "\n"
          "Terminal=false\n"
          "Categories=Office;Finance;\n";
}

QString SciezkaIkonySkrotu(const QString& folderProgramu)
{
    return QDir(folderProgramu)
        .filePath(QString::fromLatin1(kFolderIkon) + QLatin1Char('/') + QLatin1String(kIkonaSkrotu));
}

bool ZapewnijIkoneSkrotu(const QString& folderProgramu, QString* blad)
{
    const QString plik = SciezkaIkonySkrotu(folderProgramu);
    // An existing icon file is kept; only a missing one is written, from the resource of the last
    // listed size.
    if (QFileInfo(plik).isFile())
        return true;
    QFile zasob(ZasobIkony(kRozmiaryIkony.back()));
    if (!zasob.open(QIODevice::ReadOnly)) {
        if (blad)
            *blad = zasob.errorString();
        return false;
    }
    const QByteArray obraz = zasob.readAll();
    if (!QDir().mkpath(QFileInfo(plik).absolutePath())) {
        if (blad)
            *blad = QStringLiteral("Nie można utworzyć katalogu ") + QFileInfo(plik).absolutePath();
        return false;
    }
    // The resource bytes go through atomicfile::write, which reports its own failure through blad.
    return atomicfile::write(plik, std::string_view(obraz.constData(), static_cast<size_t>(obraz.size())), blad);
}

QString UtworzSkrot(const QString& cel, const std::string& nazwa, FolderSkrotu folder, QString* blad)
{
    // A shortcut whose picture is missing still starts the program.
    ZapewnijIkoneSkrotu(QFileInfo(cel).absolutePath());
    const QDir baza(SciezkaFolderuSkrotu(folder));
    std::string n = nazwa;
    const auto sciezka = [&](const std::string& x) { return baza.filePath(cp::q(x) + QStringLiteral(".desktop")); };
    // Tries the name, then "(2)", "(3)" and so on, until no .desktop file of that name exists in
    // the target folder.
    while (QFileInfo::exists(sciezka(n)))
        n = NastepnaNazwaSkrotu(n);
    const QString plik = sciezka(n);
    // The mkpath result is not checked; if the folder cannot be made, the write below fails and an
    // empty path is returned.
    QDir().mkpath(QFileInfo(plik).absolutePath());
    if (!atomicfile::write(plik, TrescSkrotu(cel, n), blad))
        return {};
    // Launchers on the desktop must be executable to be started.
    QFile::setPermissions(plik, QFile::permissions(plik) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    // The path of the created file; an empty QString means failure.
    return plik;
}
