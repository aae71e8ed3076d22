#pragma once
// Lines that wait in a temporary file until what goes before them is known
// (a bank file's head holds the sum of its lines, a report's head the count
// of records), so a conversion of any size keeps little in memory. The
// temporary file lies in the folder of the file it is for and goes with the
// object. Nothing here throws.
#include "bankfiles/md5.h"

#include <QIODevice>
#include <QSaveFile>
#include <QString>
#include <QTemporaryFile>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class LinieNaPozniej
{
public:
    // `folder`: where the temporary file is made.
    explicit LinieNaPozniej(const QString& folder);

    // False with bladTekst() when no temporary file can be made there.
    bool otworz();
    // One line, written with CR LF.
    void dodaj(std::string_view linia);
    // `ile` lines, each already ended by CR LF.
    void dodajLinie(std::string_view linie, int64_t ile);
    int64_t ile() const { return m_ile; }
    // Every line so far into `cel`, hashed into `md5` when given; false on
    // a read or write error.
    bool przepisz(QIODevice& cel, MD5Context* md5 = nullptr);
    QString bladTekst() const { return m_plik.errorString(); }

private:
    bool oproznij();

    QTemporaryFile m_plik;
    std::string m_bufor;
    int64_t m_ile = 0;
    bool m_blad = false;
};

// A bank file written as its lines come, its MD5 taken on the way, whose
// first line may be known only after some of the others: until it is they
// wait (in memory, then beside the file), and from then on go straight to
// the file. It replaces an older file of its name only when committed.
class PlikZGlowa
{
public:
    PlikZGlowa(const QString& nazwa, bool zPodpisem);

    // False with bladTekst() when the file cannot be made.
    bool otworz();
    bool maGlowe() const { return m_maGlowe; }
    // The first line (nothing for a file without one); what waited follows it.
    void ustawGlowe(std::string_view linia);
    // `ile` lines, each already ended by CR LF.
    void dodajLinie(std::string_view linie, int64_t ile);
    int64_t ile() const { return m_ile; }
    // The last line (hashed), then the digest as its own line when signed;
    // false on a write error.
    bool zakoncz(std::string_view stopka);
    const std::string& md5() const { return m_md5Tekst; }
    bool zatwierdz();
    void porzuc();
    const QString& nazwa() const { return m_nazwa; }
    QString bladTekst() const;

private:
    void zapisz(std::string_view b);
    void oproznij();

    QString m_nazwa;
    QSaveFile m_plik;
    bool m_zPodpisem;
    MD5Context m_kontekst;
    bool m_maGlowe = false;
    std::string m_bufor;
    // Lines before the head, and those of them that went to `m_czeka`.
    std::string m_przedGlowa;
    std::unique_ptr<LinieNaPozniej> m_czeka;
    int64_t m_ile = 0;
    int64_t m_wyslane = 0;
    bool m_blad = false;
    std::string m_md5Tekst;
};

// Hands to the disk, without waiting, what was written to `cel` since
// `wyslane` once there is enough of it, when `cel` is a file being saved:
// the flush at its commit then waits for little. Other devices pass.
void WyslijNaDysk(QIODevice& cel, int64_t& wyslane);

// Writes `linia` and CR LF to `cel`, hashed into `md5` when given.
bool ZapiszLinie(QIODevice& cel, std::string_view linia, MD5Context* md5 = nullptr);
