#pragma once
// Lines that wait in a temporary file until what goes before them is known
// (a bank file's head holds the sum of its lines, a report's head the count
// of records), so a conversion of any size keeps little in memory. The
// temporary file lies in the folder of the file it is for and goes with the
// object. Nothing here throws.
#include "bankfiles/md5.h"

#include <QIODevice>
#include <QString>
#include <QTemporaryFile>
#include <cstdint>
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

// Writes `linia` and CR LF to `cel`, hashed into `md5` when given.
bool ZapiszLinie(QIODevice& cel, std::string_view linia, MD5Context* md5 = nullptr);
