/*
 * Decides whether a file's bytes already end in an MD5 signature line and, if not, writes a signed
 * copy beside the file. SprawdzLubPodpisz does the checks and builds the copy in memory.
 * PodpiszPlik reads the file, runs the checks, records the last MD5 in the application state,
 * writes the copy through a temporary file and builds the message text with KomunikatPodpisu.
 */
#include "bankfiles/md5_sign.h"

#include "bankfiles/md5.h"
#include "bankfiles/verifier.h"
#include "bankfiles/verifier_text.h"
#include "core/app_state.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"

#include <QFile>
#include <QFileInfo>

PodpisBajtow SprawdzLubPodpisz(std::string_view bajty, bool bezKoncaLinii)
{
    PodpisBajtow p;
    const std::vector<std::string_view> linie = PodzielLinie(bajty);
    // Every line but the last, joined with CR LF; this is the text that a signature in the last
    // line would cover.
    std::string tekst = ZlaczLinieCRLF(linie, linie.empty() ? 0 : linie.size() - 1);
    if (!linie.empty()) {
        const std::string_view kandydat = linie.back();
        p.md5 = MD5StringHex(tekst);
        if (kandydat == p.md5) {
            p.stan = StanPodpisu::JuzPodpisany;
            return p;
        }
        // Second check: the same text plus fields 5 and 6 of the first line and a CR LF, the form
        // the date-time signature covers. The length is kept so the text can be cut back.
        const size_t dlugosc = tekst.size();
        tekst += WezPole(5, linie.front()) + WezPole(6, linie.front()) + "\r\n";
        p.md5 = MD5StringHex(tekst);
        if (kandydat == p.md5) {
            p.stan = StanPodpisu::PodpisanyWProgramie;
            return p;
        }
        // Neither check matched, so the last line is restored as an ordinary line and the new
        // signature covers all input lines.
        tekst.resize(dlugosc);
        tekst.append(kandydat);
        tekst += "\r\n";
    }
    p.md5 = MD5StringHex(tekst);
    p.stan = StanPodpisu::Podpisany;
    p.wyjscie = std::move(tekst);
    p.wyjscie += p.md5;
    if (!bezKoncaLinii)
        p.wyjscie += "\r\n";
    return p;
}

QString NazwaPlikuMD5(const QString& sciezka)
{
    return sciezka + QStringLiteral(".md5");
}

std::string KomunikatPodpisu(StanPodpisu stan, std::string_view nazwa, std::string_view md5, std::string_view wyjscie)
{
    const std::string n(nazwa);
    switch (stan) {
    case StanPodpisu::JuzPodpisany:
        return "Plik:\n" + n + "\njest ju\xBF podpisany!";
    case StanPodpisu::PodpisanyWProgramie:
        return "Plik:\n" + n + "\nzosta\xB3 utworzony w programie Portalo off-line i jest ju\xBF podpisany!";
    case StanPodpisu::Podpisany:
        break;
    }
    // Literals are split after hex escapes because a following hex-digit letter such as c or d
    // would otherwise be read as part of the escape.
    return "Dla pliku: \n" + n + "\n\nzosta\xB3 wygenerowany ci\xB9g MD5: \n" + GrupujPoCztery(md5)
        + "\n\nnazwa pliku wyj\x9C"
          "ciowego: \n"
        + std::string(wyjscie);
}

WynikPodpisu PodpiszPlik(const QString& sciezka, bool bezKoncaLinii)
{
    WynikPodpisu w;
    const QString pelna = QFileInfo(sciezka).absoluteFilePath();
    QFile plik(sciezka);
    // A folder, or a file that cannot be opened or fully read, gets the same open-error text with
    // its absolute name.
    if (QFileInfo(sciezka).isDir() || !plik.open(QIODevice::ReadOnly)) {
        w.blad = std::string(kBladOtwarciaPliku) + "\n" + cp::w(pelna);
        return w;
    }
    const QByteArray bajty = plik.readAll();
    if (plik.error() != QFileDevice::NoError) {
        w.blad = std::string(kBladOtwarciaPliku) + "\n" + cp::w(pelna);
        return w;
    }
    plik.close();

    PodpisBajtow p
        = SprawdzLubPodpisz(std::string_view(bajty.constData(), static_cast<size_t>(bajty.size())), bezKoncaLinii);
    // Set in every case that reaches the checks: the matching signature when the file is already
    // signed, otherwise the new one. It is set even if the write below fails.
    app().OstatnieMD5 = p.md5;
    w.stan = p.stan;
    w.md5 = p.md5;
    if (p.stan == StanPodpisu::Podpisany) {
        w.plikWyjsciowy = NazwaPlikuMD5(pelna);
        QString powod;
        if (!atomicfile::write(w.plikWyjsciowy, p.wyjscie, &powod)) {
            w.blad = "B\xB3\xB9"
                     "d zapisu do \""
                + cp::w(w.plikWyjsciowy) + "\"!\n" + cp::w(powod);
            // After a failed write the output name is cleared and ok stays false.
            w.plikWyjsciowy.clear();
            return w;
        }
    }
    w.ok = true;
    w.komunikat = KomunikatPodpisu(p.stan, cp::w(pelna), p.md5, cp::w(w.plikWyjsciowy));
    return w;
}
