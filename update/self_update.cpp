#include "update/self_update.h"

#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "update/bz_stream.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <elf.h>
#include <memory>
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

// The ELF identification and header fields that decide whether the kernel
// runs a file on this machine.
struct ElfId
{
    unsigned char klasa = 0, porzadek = 0;
    unsigned typ = 0, maszyna = 0;
};

bool czytajElf(const QString& plik, ElfId& id)
{
    QFile f(plik);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    unsigned char h[20];
    if (f.read(reinterpret_cast<char*>(h), sizeof h) != static_cast<qint64>(sizeof h))
        return false;
    if (std::memcmp(h, ELFMAG, SELFMAG) != 0 || h[EI_VERSION] != EV_CURRENT)
        return false;
    id.klasa = h[EI_CLASS];
    id.porzadek = h[EI_DATA];
    const bool lsb = id.porzadek == ELFDATA2LSB;
    const auto pole
        = [&](int i) { return lsb ? unsigned(h[i]) | unsigned(h[i + 1]) << 8 : unsigned(h[i]) << 8 | h[i + 1]; };
    id.typ = pole(16);
    id.maszyna = pole(18);
    return true;
}

} // namespace

EAktualizacja::EAktualizacja(const std::string& cp1250)
    : std::runtime_error(cp1250)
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
    QFile wyj(cel);
    if (!wyj.open(QIODevice::WriteOnly | QIODevice::Truncate))
        odmow(u("Nie można zapisać nowej wersji programu w %1: %2.").arg(cudzyslow(cel), wyj.errorString()));
    const auto porzuc = [&](const QString& powod) {
        wyj.close();
        QFile::remove(cel);
        odmow(powod);
    };
    try {
        TBZDecompressionStream bz(&wej);
        if (postep)
            bz.OnProgress = [&](TCustomBZip2Stream*) { postep(wej.pos(), rozmiar); };
        std::unique_ptr<char[]> bufor(new char[65536]);
        for (;;) {
            const qint64 n = bz.Read(bufor.get(), 65536);
            if (n == 0)
                break;
            if (wyj.write(bufor.get(), n) != n)
                porzuc(u("Nie można zapisać nowej wersji programu w %1: %2.").arg(cudzyslow(cel), wyj.errorString()));
        }
        if (!bz.StreamEnded())
            porzuc(u("Plik aktualizacji %1 jest niekompletny: dane kończą się przed końcem skompresowanego "
                     "programu.")
                       .arg(opis));
    } catch (const EBZip2Error& e) {
        porzuc(u("Plik aktualizacji %1 jest uszkodzony (%2).").arg(opis, QString::fromLatin1(e.what())));
    }
    if (!wyj.flush() || ::fsync(wyj.handle()) != 0)
        porzuc(u("Nie można zapisać nowej wersji programu w %1: %2.").arg(cudzyslow(cel), wyj.errorString()));
    wyj.close();
}

void SprawdzProgram(const QString& plik)
{
    ElfId nowy, biezacy;
    if (!czytajElf(plik, nowy) || (nowy.typ != ET_EXEC && nowy.typ != ET_DYN))
        odmow(u("Plik aktualizacji nie zawiera programu dla systemu Linux."));
    // What the kernel runs this process as is what the new one must be.
    if (!czytajElf(QStringLiteral("/proc/self/exe"), biezacy)
        && !czytajElf(QCoreApplication::applicationFilePath(), biezacy))
        odmow(u("Nie można odczytać rodzaju uruchomionego programu."));
    if (nowy.klasa != biezacy.klasa || nowy.porzadek != biezacy.porzadek || nowy.maszyna != biezacy.maszyna)
        odmow(u("Plik aktualizacji zawiera program dla innego rodzaju komputera."));
}

QString RozpakujNowaWersje(const QString& plikAktualizacji, const QString& folder, const Postep& postep,
                           const QString& nazwa)
{
    const QString tmp = QDir(folder).filePath(QString::fromLatin1(kFolderTymczasowy));
    QDir().mkdir(tmp); // left by an earlier attempt is fine
    if (!QFileInfo(tmp).isDir())
        odmow(u("Nie można utworzyć katalogu %1.").arg(cudzyslow(tmp)));
    const QString cel = QDir(tmp).filePath(QString::fromLatin1(kProgram));
    const QString czesc = cel + QStringLiteral(".part");
    try {
        DecompressFile(plikAktualizacji, czesc, postep, nazwa);
        SprawdzProgram(czesc);
        if (!QFile::setPermissions(czesc,
                                   QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                       | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther))
            odmow(u("Nie można nadać nowej wersji programu prawa uruchamiania."));
        if (std::rename(QFile::encodeName(czesc).constData(), QFile::encodeName(cel).constData()) != 0)
            odmow(u("Nie można zapisać nowej wersji programu w %1: %2.")
                      .arg(cudzyslow(cel), atomicfile::reasonText(errno)));
    } catch (...) {
        QFile::remove(czesc);
        QDir().rmdir(tmp); // only when this attempt left it empty
        throw;
    }
    return cel;
}

std::string TrescSkryptu()
{
    // UTF-8: it speaks to a Linux terminal, not to the bank.
    return "#!/bin/sh\n"
           "# Puts the new version in place once the old process has ended.\n"
           "# $1 program folder, $2 old process id, $3 executable, $4 \"kvd\" or nothing.\n"
           "echo \"Proszę czekać, trwa aktualizacja programu Portalo off-line...\"\n"
           "n=0\n"
           "while kill -0 \"$2\" 2>/dev/null; do\n"
           "    n=$((n + 1))\n"
           "    if [ \"$n\" -gt 300 ]; then\n"
           "        echo \"Program nadal działa; aktualizacja przerwana.\" >&2\n"
           "        exit 1\n"
           "    fi\n"
           "    sleep 0.2\n"
           "done\n"
           "mv -f \"$1/TMP/$3\" \"$1/$3\" || exit 1\n"
           "rmdir \"$1/TMP\" 2>/dev/null\n"
           "cd \"$1\" || exit 1\n"
           "if [ \"$4\" = kvd ]; then\n"
           "    exec \"./$3\" kvd\n"
           "fi\n"
           "exec \"./$3\"\n";
}

void ZapiszSkrypt(const QString& folder)
{
    const QString plik = QDir(folder).filePath(QString::fromLatin1(kSkrypt));
    QString blad;
    if (!atomicfile::write(plik, TrescSkryptu(), &blad))
        odmow(u("Nie można zapisać pliku %1: %2.").arg(cudzyslow(plik), blad));
}

QStringList ArgumentySkryptu(const QString& folder, qint64 pid, bool kvd)
{
    QStringList a{QDir(folder).filePath(QString::fromLatin1(kSkrypt)), QDir::cleanPath(folder), QString::number(pid),
                  QString::fromLatin1(kProgram)};
    if (kvd)
        a << QStringLiteral("kvd");
    return a;
}

bool UruchomSkrypt(const QString& folder, bool kvd)
{
    const QStringList args = ArgumentySkryptu(QDir(folder).absolutePath(), QCoreApplication::applicationPid(), kvd);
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
    return p.startDetached();
}

void setStarterForTests(std::function<bool(const QString&, const QStringList&, const QString&)> s)
{
    starter() = std::move(s);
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
    QFile f(czesc);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        odmow(u("Nie można utworzyć pliku %1: %2.").arg(cudzyslow(czesc), f.errorString()));
    WynikPobrania w;
    try {
        w = klient.Pobierz(url, f);
    } catch (const std::exception& e) {
        w.blad = QString::fromUtf8(e.what());
    }
    const bool zapisany = f.flush() && f.error() == QFileDevice::NoError;
    const qint64 rozmiar = f.size();
    f.close();
    const auto porzuc = [&](const QString& powod) {
        QFile::remove(czesc);
        odmow(powod);
    };
    if (!w.blad.isEmpty())
        porzuc(u("Pobieranie aktualizacji nie powiodło się: %1.").arg(w.blad));
    if (w.status != 200)
        porzuc(u("Serwer aktualizacji odpowiedział: %1 %2.").arg(w.status).arg(w.powod));
    // Whatever relocations happened, only the update file itself is taken.
    const QString nazwa = QUrl(w.adres).fileName();
    if (nazwa.compare(QString::fromLatin1(kPlikAktualizacji), Qt::CaseInsensitive) != 0)
        porzuc(u("Serwer skierował pobieranie do innego pliku (%1).").arg(cudzyslow(w.adres)));
    if (w.dlugosc >= 0 && w.odebrane != w.dlugosc)
        porzuc(u("Pobieranie aktualizacji zostało przerwane: odebrano %1 z %2 bajtów.").arg(w.odebrane).arg(w.dlugosc));
    if (!zapisany || rozmiar != w.odebrane)
        porzuc(u("Nie można zapisać pobranej aktualizacji w %1.").arg(cudzyslow(czesc)));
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
