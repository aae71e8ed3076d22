#include "update/self_update.h"

#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "update/bz_stream.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace upd {
namespace {

std::string pl(const QString& text)
{
    return cp::w(text);
}

const char* const kNietkniety = " Program nie został zmieniony.";

[[noreturn]] void odmow(const QString& powod)
{
    throw EAktualizacja(pl(powod + QString::fromUtf8(kNietkniety)));
}

QString cudzyslow(const QString& s)
{
    return QStringLiteral("„") + s + QStringLiteral("”");
}

QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

std::function<bool(const QString&, const QStringList&, const QString&)>& starter()
{
    static std::function<bool(const QString&, const QStringList&, const QString&)> s;
    return s;
}

std::function<void(const QString&)>& sprawdzenieUruchomienia()
{
    static std::function<void(const QString&)> f;
    return f;
}

int& czasSprawdzenia()
{
    static int ms = 10000;
    return ms;
}

// The ELF identification and header fields that decide whether the kernel
// runs a file on this machine.
struct ElfId
{
    unsigned char klasa = 0, porzadek = 0;
    unsigned typ = 0, maszyna = 0;
    bool spojny = false; // the header's sizes agree with its class
};

constexpr int kDlugoscNaglowka = 64; // of a 64-bit ELF header; a 32-bit one is shorter

// False when the bytes do not begin an ELF file at all.
bool czytajElf(const unsigned char* h, qint64 n, ElfId& id)
{
    if (n < 20 || std::memcmp(h, ELFMAG, SELFMAG) != 0 || h[EI_VERSION] != EV_CURRENT)
        return false;
    id.klasa = h[EI_CLASS];
    id.porzadek = h[EI_DATA];
    if ((id.klasa != ELFCLASS32 && id.klasa != ELFCLASS64)
        || (id.porzadek != ELFDATA2LSB && id.porzadek != ELFDATA2MSB))
        return false;
    const bool lsb = id.porzadek == ELFDATA2LSB;
    const auto pole
        = [&](int i) { return lsb ? unsigned(h[i]) | unsigned(h[i + 1]) << 8 : unsigned(h[i]) << 8 | h[i + 1]; };
    id.typ = pole(16);
    id.maszyna = pole(18);
    // The header's own size and that of its program-header entries follow
    // from the class; a file that disagrees is no program the kernel loads.
    const bool b64 = id.klasa == ELFCLASS64;
    const int o = b64 ? 52 : 40;
    id.spojny = n >= (b64 ? kDlugoscNaglowka : 52) && pole(o) == (b64 ? sizeof(Elf64_Ehdr) : sizeof(Elf32_Ehdr))
        && pole(o + 2) == (b64 ? sizeof(Elf64_Phdr) : sizeof(Elf32_Phdr)) && pole(o + 4) > 0;
    return true;
}

bool czytajElf(const QString& plik, ElfId& id)
{
    QFile f(plik);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray h = f.read(kDlugoscNaglowka);
    return czytajElf(reinterpret_cast<const unsigned char*>(h.constData()), h.size(), id);
}

// What the kernel runs this process as is what the new one must be.
const ElfId* biezacy()
{
    static const std::optional<ElfId> id = [] {
        ElfId e;
        if ((czytajElf(QStringLiteral("/proc/self/exe"), e) || czytajElf(QCoreApplication::applicationFilePath(), e))
            && e.spojny)
            return std::optional<ElfId>(e);
        return std::optional<ElfId>();
    }();
    return id ? &*id : nullptr;
}

// A file made afresh: whatever lay under its name (a link to a file outside
// the folder, a second name of a table) is removed first, and the new one is
// created exclusively without following links, so nothing else is ever
// written through it. Remembers why a write failed.
class NowyPlik : public QFile
{
public:
    bool utworz(const QString& plik, mode_t prawa)
    {
        const QByteArray p = QFile::encodeName(plik);
        if (::unlink(p.constData()) != 0 && errno != ENOENT) {
            m_blad = errno;
            return false;
        }
        const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, prawa);
        if (fd < 0) {
            m_blad = errno;
            return false;
        }
        if (!open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            m_blad = EIO;
            return false;
        }
        return true;
    }
    // The reason of the first failure, in Polish where the user can act on it.
    QString powod() const { return atomicfile::reasonText(m_blad ? m_blad : EIO); }
    bool zawiodl() const { return m_blad != 0; }

protected:
    qint64 writeData(const char* dane, qint64 ile) override
    {
        errno = 0;
        const qint64 n = QFile::writeData(dane, ile);
        if (n != ile && !m_blad)
            m_blad = errno ? errno : EIO;
        return n;
    }

private:
    int m_blad = 0;
};

// What a bzip2 error number says about the file, for the user; it reads
// after the file's name.
QString powodBzip2(const char* tekst)
{
    int kod = 0;
    if (std::sscanf(tekst, "error %d", &kod) == 1) {
        switch (kod) {
        case BZ_DATA_ERROR_MAGIC:
            return u("nie zawiera danych spakowanych programem bzip2");
        case BZ_DATA_ERROR:
            return u("ma dane niezgodne z ich sumą kontrolną");
        case BZ_SEQUENCE_ERROR:
            return u("ma po końcu spakowanego programu jeszcze inne dane");
        case BZ_MEM_ERROR:
            return u("nie daje się rozpakować: zabrakło pamięci");
        }
    }
    return u("ma uszkodzone dane");
}

// Damaged compressed data; the download says it of the server's answer.
class EUszkodzony : public EAktualizacja
{
public:
    EUszkodzony(const QString& opis, const QString& powod)
        : EAktualizacja(pl(u("Plik aktualizacji %1 jest uszkodzony: %2.").arg(opis, powod) + u(kNietkniety)))
        , m_powod(powod)
    {
    }
    const QString& powod() const { return m_powod; }

private:
    QString m_powod;
};

} // namespace

EAktualizacja::EAktualizacja(const std::string& cp1250)
    : std::runtime_error(cp1250)
{
}

EAnulowano::EAnulowano()
    : EAktualizacja(pl(u("Pobieranie aktualizacji zostało przerwane.") + QString::fromUtf8(kNietkniety)))
{
}

QStringList KorzenieNosnikow()
{
    const QString nadpisany = qEnvironmentVariable("WIRGO_NOSNIK");
    if (!nadpisany.isEmpty())
        return {nadpisany};
    QStringList k;
    const QString user = qEnvironmentVariable("USER");
    if (!user.isEmpty()) {
        k << QStringLiteral("/media/") + user << QStringLiteral("/run/media/") + user;
    }
    k << QStringLiteral("/media") << QStringLiteral("/mnt");
    return k;
}

QString ZnajdzNaNosnikach(const QStringList& korzenie)
{
    const QString nazwa = QString::fromLatin1(kPlikAktualizacji);
    const auto wFolderze = [&](const QString& folder) -> QString {
        const QDir d(folder);
        for (const QFileInfo& fi : d.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
            if (fi.fileName().compare(nazwa, Qt::CaseInsensitive) == 0)
                return fi.absoluteFilePath();
        return {};
    };
    for (const QString& korzen : korzenie) {
        QString p = wFolderze(korzen);
        if (!p.isEmpty())
            return p;
        const QDir d(korzen);
        for (const QFileInfo& fi : d.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            p = wFolderze(fi.absoluteFilePath());
            if (!p.isEmpty())
                return p;
        }
    }
    return {};
}

void DecompressFile(const QString& zrodlo, const QString& cel, const Postep& postep, const QString& nazwa)
{
    const QString opis = cudzyslow(nazwa.isEmpty() ? zrodlo : nazwa);
    QFile wej(zrodlo);
    // Unbuffered, so the position the progress reads is what was consumed.
    if (!wej.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        odmow(u("Nie można otworzyć pliku aktualizacji %1: %2.").arg(opis, wej.errorString()));
    const qint64 rozmiar = wej.size();
    if (rozmiar == 0)
        odmow(u("Plik aktualizacji %1 jest pusty.").arg(opis));
    NowyPlik wyj;
    if (!wyj.utworz(cel, 0600))
        odmow(u("Nie można zapisać nowej wersji programu w %1: %2.").arg(cudzyslow(cel), wyj.powod()));
    const auto usun = [&] {
        wyj.close();
        QFile::remove(cel);
    };
    const auto porzuc = [&](const QString& powod) {
        usun();
        odmow(powod);
    };
    const auto bladZapisu
        = [&] { porzuc(u("Nie można zapisać nowej wersji programu w %1: %2.").arg(cudzyslow(cel), wyj.powod())); };
    QByteArray naglowek; // until it is whole and checked
    bool sprawdzony = false;
    const auto sprawdz = [&] {
        sprawdzony = true;
        try {
            SprawdzNaglowek(naglowek.constData(), naglowek.size());
        } catch (const EAktualizacja&) {
            usun();
            throw;
        }
    };
    qint64 razem = 0;
    try {
        TBZDecompressionStream bz(&wej);
        if (postep)
            bz.OnProgress = [&](TCustomBZip2Stream*) { postep(wej.pos(), rozmiar); };
        std::unique_ptr<char[]> bufor(new char[65536]);
        for (;;) {
            const qint64 n = bz.Read(bufor.get(), 65536);
            if (n == 0)
                break;
            if (!sprawdzony) {
                naglowek.append(bufor.get(), std::min<qint64>(n, kDlugoscNaglowka - naglowek.size()));
                if (naglowek.size() == kDlugoscNaglowka)
                    sprawdz();
            }
            razem += n;
            if (razem > NajwiekszyPlik())
                porzuc(u("Plik aktualizacji %1 jest za duży: po rozpakowaniu przekracza %2 MB.")
                           .arg(opis)
                           .arg(NajwiekszyPlik() / (1024 * 1024)));
            if (wyj.write(bufor.get(), n) != n)
                bladZapisu();
        }
        if (!bz.StreamEnded())
            porzuc(u("Plik aktualizacji %1 jest niekompletny: dane kończą się przed końcem skompresowanego "
                     "programu.")
                       .arg(opis));
    } catch (const EBZip2Error& e) {
        usun();
        throw EUszkodzony(opis, powodBzip2(e.what()) + QStringLiteral(" (%1)").arg(QString::fromLatin1(e.what())));
    }
    if (!sprawdzony)
        sprawdz();
    wyj.close();
}

void SprawdzNaglowek(const char* poczatek, qint64 dlugosc)
{
    const QString nieProgram = u("Plik aktualizacji nie zawiera programu dla systemu Linux.");
    ElfId nowy;
    if (!czytajElf(reinterpret_cast<const unsigned char*>(poczatek), dlugosc, nowy))
        odmow(nieProgram);
    const ElfId* b = biezacy();
    if (!b)
        odmow(u("Nie można odczytać rodzaju uruchomionego programu."));
    if (nowy.klasa != b->klasa || nowy.porzadek != b->porzadek || nowy.maszyna != b->maszyna)
        odmow(u("Plik aktualizacji zawiera program dla innego rodzaju komputera."));
    if (!nowy.spojny || (nowy.typ != ET_EXEC && nowy.typ != ET_DYN))
        odmow(nieProgram);
}

void SprawdzProgram(const QString& plik)
{
    QFile f(plik);
    const QByteArray h = f.open(QIODevice::ReadOnly) ? f.read(kDlugoscNaglowka) : QByteArray();
    SprawdzNaglowek(h.constData(), h.size());
}

void SprawdzUruchomienie(const QString& plik)
{
    const int ms = czasSprawdzenia();
    QProcess p;
    p.setProgram(QFileInfo(plik).absoluteFilePath());
    p.setArguments({QString::fromLatin1(kArgumentSprawdzenia)});
    p.setWorkingDirectory(QFileInfo(plik).absolutePath());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QString::fromLatin1(kZmiennaZnacznika));
    env.remove(QString::fromLatin1(kZmiennaNieudanej));
    p.setProcessEnvironment(env);
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForStarted(ms))
        odmow(u("Nowej wersji programu nie można uruchomić na tym komputerze (%1).").arg(p.errorString()));
    // Its answer is one short line; a program that says more is not this one.
    constexpr qint64 kNajwiecej = 256;
    QElapsedTimer zegar;
    zegar.start();
    QByteArray odpowiedz;
    bool zaDuzo = false;
    while (p.state() != QProcess::NotRunning && zegar.elapsed() < ms) {
        const auto zostalo = [&] { return static_cast<int>(std::max<qint64>(1, ms - zegar.elapsed())); };
        if (!p.waitForReadyRead(zostalo()))
            p.waitForFinished(zostalo()); // its output closed, or it has ended
        odpowiedz += p.read(kNajwiecej + 1 - odpowiedz.size());
        if (odpowiedz.size() > kNajwiecej) {
            zaDuzo = true;
            break;
        }
    }
    const QString inny = u("Plik aktualizacji zawiera inny program niż Portalo off-line.");
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(-1);
        if (zaDuzo)
            odmow(inny);
        odmow(u("Nowa wersja programu nie odpowiedziała w ciągu %1 s.").arg(ms / 1000.0));
    }
    odpowiedz += p.read(kNajwiecej + 1 - odpowiedz.size());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        odmow(u("Nowa wersja programu nie uruchamia się na tym komputerze."));
    const QByteArray znak = QByteArray(kProgram) + ' ';
    const QByteArray wersja = odpowiedz.mid(znak.size()).trimmed();
    if (odpowiedz.size() > kNajwiecej || !odpowiedz.startsWith(znak) || !odpowiedz.endsWith('\n') || wersja.isEmpty()
        || wersja.contains('\n'))
        odmow(inny);
}

QString RozpakujNowaWersje(const QString& plikAktualizacji, const QString& folder, const Postep& postep,
                           const QString& nazwa)
{
    const QString tmp = QDir(folder).filePath(QString::fromLatin1(kFolderTymczasowy));
    const QByteArray tmpB = QFile::encodeName(tmp);
    if (::mkdir(tmpB.constData(), 0755) != 0 && errno != EEXIST) // left by an earlier attempt is fine
        odmow(u("Nie można utworzyć katalogu %1: %2.").arg(cudzyslow(tmp), atomicfile::reasonText(errno)));
    // The new version is written only inside the program's folder, and the
    // script's rename out of TMP must be one step a power cut cannot split:
    // across file systems it would be a copy.
    struct stat st = {}, sf = {};
    if (::lstat(tmpB.constData(), &st) != 0 || (!S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode)))
        odmow(u("Nie można utworzyć katalogu %1.").arg(cudzyslow(tmp)));
    if (S_ISLNK(st.st_mode))
        odmow(u("Katalog %1 jest dowiązaniem do innego miejsca, a nowa wersja może być zapisana tylko w folderze "
                "programu. Usuń to dowiązanie i spróbuj ponownie.")
                  .arg(cudzyslow(tmp)));
    if (::stat(QFile::encodeName(folder).constData(), &sf) != 0 || sf.st_dev != st.st_dev)
        odmow(u("Katalog %1 leży na innym dysku niż program, więc nowej wersji nie można bezpiecznie podmienić. "
                "Usuń go i spróbuj ponownie.")
                  .arg(cudzyslow(tmp)));
    const QString cel = QDir(tmp).filePath(QString::fromLatin1(kProgram));
    const QString czesc = cel + QStringLiteral(".part");
    const auto bladZapisu = [&](int e) {
        odmow(u("Nie można zapisać nowej wersji programu w %1: %2.").arg(cudzyslow(cel), atomicfile::reasonText(e)));
    };
    int fd = -1;
    try {
        DecompressFile(plikAktualizacji, czesc, postep, nazwa);
        SprawdzProgram(czesc);
        fd = ::open(QFile::encodeName(czesc).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            bladZapisu(errno);
        if (::fchmod(fd, 0755) != 0)
            odmow(u("Nie można nadać nowej wersji programu prawa uruchamiania."));
        if (sprawdzenieUruchomienia())
            sprawdzenieUruchomienia()(czesc);
        else
            SprawdzUruchomienie(czesc);
        // The script trusts TMP/wirgo to be whole: its bytes and its mode
        // reach the disk before its name does.
        if (::fsync(fd) != 0)
            bladZapisu(errno);
        ::close(fd);
        fd = -1;
        if (std::rename(QFile::encodeName(czesc).constData(), QFile::encodeName(cel).constData()) != 0)
            bladZapisu(errno);
        QString blad;
        if (!atomicfile::syncFolder(tmp, &blad))
            odmow(u("Nie można zapisać nowej wersji programu w %1: %2.").arg(cudzyslow(cel), blad));
    } catch (...) {
        if (fd >= 0)
            ::close(fd);
        QFile::remove(czesc);
        QFile::remove(cel);
        QDir().rmdir(tmp); // only when this attempt left it empty
        throw;
    }
    return cel;
}

namespace {
qint64 g_najwiekszyPlik = 0;
}

qint64 NajwiekszyPlik()
{
    return g_najwiekszyPlik > 0 ? g_najwiekszyPlik : kNajwiekszyPlik;
}

void setNajwiekszyPlikForTests(qint64 bajty)
{
    g_najwiekszyPlik = bajty;
}

void setSprawdzenieUruchomieniaForTests(std::function<void(const QString&)> f)
{
    sprawdzenieUruchomienia() = std::move(f);
}

void setCzasSprawdzeniaForTests(int ms)
{
    czasSprawdzenia() = ms > 0 ? ms : 10000;
}

std::string TrescSkryptu()
{
    // UTF-8: it speaks to a Linux terminal, not to the bank.
    return "#!/bin/sh\n"
           "# Puts a new version in place once it has proven itself here. The old\n"
           "# process ends first; the new version then runs for its trial from TMP/\n"
           "# with the program folder named to it, and only once it has opened the\n"
           "# tables and shown its first window does one rename put it in place of\n"
           "# the old one, untouched until then. A new version that ends, crashes or\n"
           "# gives no sign in time is removed and the old one started with a note;\n"
           "# the time stands still while it waits for the user at a start window.\n"
           "# A trial that meets another running copy is tried again: that copy\n"
           "# says nothing about the new version. While it runs, the script holds\n"
           "# a lock on its own file.\n"
           "# $1 program folder, $2 old process id, $3 executable, $4 \"kvd\" or empty,\n"
           "# $5 seconds the new version has to come up, $6 seconds to wait for the old.\n"
           "exec 9<\"$0\" && flock 9 || exit 1\n"
           "echo \"Proszę czekać, trwa aktualizacja programu Portalo off-line...\"\n"
           "cd \"$1\" || exit 1\n"
           "n=0\n"
           "while kill -0 \"$2\" 2>/dev/null; do\n"
           "    n=$((n + 1))\n"
           "    if [ \"$n\" -gt $(($6 * 5)) ]; then\n"
           "        echo \"Program nadal działa; aktualizacja przerwana.\" >&2\n"
           "        exit 1\n"
           "    fi\n"
           "    sleep 0.2\n"
           "done\n"
           "x=$3 k=$4\n"
           "z=TMP/uruchomiony c=TMP/uruchomiony.czeka\n"
           "utrwal() {\n"
           "    sync \"$@\" 2>/dev/null || sync\n"
           "}\n"
           "stara() {\n"
           "    rm -f \"$z\" \"$c\" \"TMP/$x\"\n"
           "    rmdir TMP 2>/dev/null\n"
           "    exec 9<&-\n"
           "    WIRGO_AKTUALIZACJA_NIEUDANA=1 exec \"./$x\" ${k:+\"$k\"}\n"
           "}\n"
           "[ -f \"TMP/$x\" ] || stara\n"
           "rm -f \"$z\" \"$c\"\n"
           "r=0\n"
           "while :; do\n"
           "    WIRGO_FOLDER_PROGRAMU=\"$1\" WIRGO_ZNACZNIK_STARTU=\"$1/$z\" \"./TMP/$x\" ${k:+\"$k\"} 9<&- &\n"
           "    p=$!\n"
           "    n=0\n"
           "    while [ ! -e \"$z\" ] && kill -0 \"$p\" 2>/dev/null && [ \"$n\" -lt $(($5 * 5)) ]; do\n"
           "        [ -e \"$c\" ] || n=$((n + 1))\n"
           "        sleep 0.2\n"
           "    done\n"
           "    [ -e \"$z\" ] && break\n"
           "    kill -9 \"$p\" 2>/dev/null\n"
           "    wait \"$p\"\n"
           "    w=$?\n"
           "    [ -e \"$z\" ] && break\n"
           "    [ \"$w\" -eq 75 ] || stara\n"
           "    r=$((r + 1))\n"
           "    if [ \"$r\" -ge \"$5\" ]; then\n"
           "        echo \"Inna kopia programu nadal działa; aktualizacja przerwana.\" >&2\n"
           "        exit 1\n"
           "    fi\n"
           "    sleep 1\n"
           "done\n"
           "mv -f \"TMP/$x\" \"$x\" || exit 1\n"
           "utrwal .\n"
           "rm -f \"$z\" \"$c\"\n"
           "rmdir TMP 2>/dev/null\n"
           "exit 0\n";
}

void ZapiszSkrypt(const QString& folder)
{
    const QString plik = QDir(folder).filePath(QString::fromLatin1(kSkrypt));
    QString blad;
    if (!atomicfile::write(plik, TrescSkryptu(), &blad))
        odmow(u("Nie można zapisać pliku %1: %2.").arg(cudzyslow(plik), blad));
}

QStringList ArgumentySkryptu(const QString& folder, qint64 pid, bool kvd, int czasNaStart, int czasNaKoniec)
{
    return {QDir(folder).filePath(QString::fromLatin1(kSkrypt)),
            QDir::cleanPath(folder),
            QString::number(pid),
            QString::fromLatin1(kProgram),
            kvd ? QStringLiteral("kvd") : QString(),
            QString::number(czasNaStart),
            QString::number(czasNaKoniec)};
}

namespace {
// The script takes the lock on its own file first thing; until it holds it,
// a copy of the program started once this one has ended would take TMP/ for
// leftovers. False when it ended or did not get there in time (it is then
// stopped).
bool CzekajNaSkrypt(const QString& skrypt, qint64 pid)
{
    const int fd = ::open(QFile::encodeName(skrypt).constData(), O_RDONLY | O_CLOEXEC);
    bool trzyma = false;
    bool zyje = true;
    QElapsedTimer zegar;
    zegar.start();
    while (fd >= 0 && zegar.elapsed() < 10000) {
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            trzyma = errno == EWOULDBLOCK;
            if (trzyma)
                break;
        } else {
            ::flock(fd, LOCK_UN);
        }
        zyje = ::kill(static_cast<pid_t>(pid), 0) == 0;
        if (!zyje)
            break;
        QThread::msleep(10);
    }
    if (fd >= 0)
        ::close(fd);
    if (!trzyma && zyje)
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    return trzyma;
}
} // namespace

bool UruchomSkrypt(const QString& folder, bool kvd, int czasNaKoniec)
{
    const QStringList args = ArgumentySkryptu(QDir(folder).absolutePath(), QCoreApplication::applicationPid(), kvd,
                                              kCzasNaStart, czasNaKoniec);
    const QString sh = QStringLiteral("/bin/sh");
    if (starter())
        return starter()(sh, args, folder);
    QProcess p;
    p.setProgram(sh);
    p.setArguments(args);
    p.setWorkingDirectory(folder);
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    return p.startDetached(&pid) && CzekajNaSkrypt(args.front(), pid);
}

void setStarterForTests(std::function<bool(const QString&, const QStringList&, const QString&)> s)
{
    starter() = std::move(s);
}

namespace {
// Waits for the user begun in this trial and not yet ended.
int& czekaniaNaUzytkownika()
{
    static int n = 0;
    return n;
}
} // namespace

void ZglosStart()
{
    const QByteArray znacznik = qgetenv(kZmiennaZnacznika);
    if (znacznik.isEmpty())
        return;
    // Programs this one starts are no new version, and the trial's waits
    // are over with it.
    qunsetenv(kZmiennaZnacznika);
    czekaniaNaUzytkownika() = 0;
    const int fd = ::open(znacznik.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0)
        ::close(fd);
}

bool ProbaNowejWersji()
{
    return !qgetenv(kZmiennaZnacznika).isEmpty();
}

void CzekajNaUzytkownika(bool czeka)
{
    const QByteArray znacznik = qgetenv(kZmiennaZnacznika);
    if (znacznik.isEmpty())
        return;
    // Waits nest (a message box over the settings window, a box during a
    // rebuild): the clock runs again only once the outermost one ends.
    int& czekania = czekaniaNaUzytkownika();
    if (czeka ? czekania++ > 0 : (czekania == 0 || --czekania > 0))
        return;
    const QByteArray plik = znacznik + ".czeka";
    if (!czeka) {
        ::unlink(plik.constData());
        return;
    }
    const int fd = ::open(plik.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0)
        ::close(fd);
}

QString KomunikatNieudanejAktualizacji()
{
    if (qgetenv(kZmiennaNieudanej).isEmpty())
        return {};
    qunsetenv(kZmiennaNieudanej);
    return u("Aktualizacja programu nie powiodła się: nowa wersja nie uruchomiła się na tym komputerze i została "
             "usunięta. Program nie został zmieniony.");
}

QString SprzatnijPoAktualizacji(const QString& folder)
{
    const QDir d(folder);
    const QByteArray skrypt = QFile::encodeName(d.filePath(QString::fromLatin1(kSkrypt)));
    const int fd = ::open(skrypt.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd); // a script runs: TMP/ is its own
        return {};
    }
    // The name only, never what it leads to: a link goes, its target stays.
    // A folder goes only when empty: what lies in it is no update's.
    const auto usun = [&](const QString& nazwa) {
        const QByteArray p = QFile::encodeName(d.filePath(nazwa));
        struct stat st = {};
        if (::lstat(p.constData(), &st) != 0)
            return;
        if (S_ISDIR(st.st_mode))
            ::rmdir(p.constData());
        else
            ::unlink(p.constData());
    };
    const QString tmp = QString::fromLatin1(kFolderTymczasowy) + QLatin1Char('/');
    const QString program = QString::fromLatin1(kProgram);
    bool niedokonczona = false;
    struct stat st = {};
    // Only TMP/ itself: through a link the names below would be someone else's.
    if (::lstat(QFile::encodeName(d.filePath(QString::fromLatin1(kFolderTymczasowy))).constData(), &st) == 0
        && S_ISDIR(st.st_mode)) {
        // The update leaves only a plain file there; anything else under
        // that name (a folder, a link) was never a new version.
        niedokonczona
            = ::lstat(QFile::encodeName(d.filePath(tmp + program)).constData(), &st) == 0 && S_ISREG(st.st_mode);
        for (const QString& n : {program, program + QStringLiteral(".part"), QStringLiteral("uruchomiony"),
                                 QStringLiteral("uruchomiony.czeka")})
            usun(tmp + n);
        d.rmdir(QString::fromLatin1(kFolderTymczasowy));
    }
    for (const QString& n : {QString::fromLatin1(kPlikAktualizacji) + QStringLiteral(".part"),
                             program + QStringLiteral(".old"), program + QStringLiteral(".old.tmp")})
        usun(n);
    ::unlink(skrypt.constData()); // under its lock, when there was one
    if (fd >= 0)
        ::close(fd);
    if (!niedokonczona)
        return {};
    return u("Poprzednia aktualizacja programu nie została dokończona i nowa wersja nie została zainstalowana. "
             "Program nie został zmieniony; aby go zaktualizować, uruchom aktualizację ponownie.");
}

QString AdresAktualizacji()
{
    QString serwer = qEnvironmentVariable("WIRGO_SERWER_AKTUALIZACJI");
    if (serwer.isEmpty())
        serwer = QStringLiteral("http://www.velorn.pl");
    while (serwer.endsWith(QLatin1Char('/')))
        serwer.chop(1);
    return serwer + QString::fromLatin1(kSciezkaNaSerwerze);
}

QString PobierzAktualizacje(Pobieranie& klient, const QString& url, const QString& folder)
{
    const QString czesc = QDir(folder).filePath(QString::fromLatin1(kPlikAktualizacji) + QStringLiteral(".part"));
    NowyPlik f;
    if (!f.utworz(czesc, 0644))
        odmow(u("Nie można utworzyć pliku %1: %2.").arg(cudzyslow(czesc), f.powod()));
    WynikPobrania w;
    try {
        w = klient.Pobierz(url, f);
    } catch (const std::exception& e) {
        w.blad = QString::fromUtf8(e.what());
    }
    const bool zapisany = !f.zawiodl() && f.error() == QFileDevice::NoError;
    const qint64 rozmiar = f.size();
    f.close();
    const auto porzuc = [&](const QString& powod) {
        QFile::remove(czesc);
        odmow(powod);
    };
    if (w.anulowane) {
        QFile::remove(czesc);
        throw EAnulowano();
    }
    // A write that failed ends the download too; its reason (a full disk)
    // is what the user can act on, not that the download stopped.
    if (!zapisany)
        porzuc(u("Nie można zapisać pobranej aktualizacji w %1: %2.").arg(cudzyslow(czesc), f.powod()));
    if (!w.blad.isEmpty())
        porzuc(u("Pobieranie aktualizacji nie powiodło się: %1.").arg(w.blad));
    if (rozmiar > NajwiekszyPlik())
        porzuc(u("Pobieranie aktualizacji nie powiodło się: plik jest większy niż %1 MB.")
                   .arg(NajwiekszyPlik() / (1024 * 1024)));
    if (w.status != 200)
        porzuc(u("Serwer aktualizacji odpowiedział: %1 %2.").arg(w.status).arg(w.powod));
    // Whatever relocations happened, only the update file itself is taken.
    const QString nazwa = QUrl(w.adres).fileName();
    if (nazwa.compare(QString::fromLatin1(kPlikAktualizacji), Qt::CaseInsensitive) != 0)
        porzuc(u("Serwer skierował pobieranie do innego pliku (%1).").arg(cudzyslow(w.adres)));
    if (w.dlugosc >= 0 && w.odebrane != w.dlugosc)
        porzuc(u("Pobieranie aktualizacji zostało przerwane: odebrano %1 z %2 bajtów.").arg(w.odebrane).arg(w.dlugosc));
    if (rozmiar != w.odebrane)
        porzuc(u("Nie można zapisać pobranej aktualizacji w %1: %2.").arg(cudzyslow(czesc), f.powod()));
    if (w.odebrane == 0)
        porzuc(u("Serwer przysłał pusty plik aktualizacji."));
    return czesc;
}

QString AktualizujZSieci(Pobieranie& klient, const QString& folder, const Postep& postep)
{
    const QString adres = AdresAktualizacji();
    const QString czesc = PobierzAktualizacje(klient, adres, folder);
    QString program;
    try {
        // The user knows the download by its address, not by our scratch name.
        program = RozpakujNowaWersje(czesc, folder, postep, adres);
    } catch (const EUszkodzony& e) {
        QFile::remove(czesc);
        // What came over the wire is not what the server keeps.
        odmow(u("Odpowiedź serwera aktualizacji jest uszkodzona lub niepełna: plik %1 %2.")
                  .arg(cudzyslow(adres), e.powod()));
    } catch (...) {
        QFile::remove(czesc);
        throw;
    }
    const QString plik = QDir(folder).filePath(QString::fromLatin1(kPlikAktualizacji));
    // Kept for the record only; a failure here changes nothing that matters.
    std::rename(QFile::encodeName(czesc).constData(), QFile::encodeName(plik).constData());
    return program;
}

} // namespace upd
