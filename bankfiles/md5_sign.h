#pragma once
// Signing a chosen file: unless its last line already is a valid signature,
// a copy named "<file>.md5" is written with the MD5 line added. Texts are
// Windows-1250; nothing throws.
#include <QString>
#include <string>
#include <string_view>

enum class StanPodpisu {
    JuzPodpisany, // message A: the plain signature is there
    PodpisanyWProgramie, // message B: the date-time signature is there
    Podpisany, // message C: the ".md5" copy is (to be) written
};

struct PodpisBajtow
{
    StanPodpisu stan = StanPodpisu::Podpisany;
    std::string md5; // the last signature computed
    std::string wyjscie; // Podpisany only: the ".md5" file's bytes
};

// The checks and the signed copy of a file's bytes. `bezKoncaLinii`: no CR LF
// after the signature. An empty file is signed (the MD5 of nothing).
PodpisBajtow SprawdzLubPodpisz(std::string_view bajty, bool bezKoncaLinii);

// The output's name: the full name with ".md5" appended.
QString NazwaPlikuMD5(const QString& sciezka);

struct WynikPodpisu
{
    bool ok = false; // false: `blad` says why, no file was written
    StanPodpisu stan = StanPodpisu::Podpisany;
    std::string md5;
    QString plikWyjsciowy; // Podpisany only
    std::string komunikat; // the information box's text (A, B or C)
    std::string blad;
};

// The command without its windows: reads the file, checks it, writes
// "<file>.md5" when needed (temporary file, then rename) and stores the last
// signature computed in `OstatnieMD5`.
WynikPodpisu PodpiszPlik(const QString& sciezka, bool bezKoncaLinii);

// The texts of messages A, B and C; `nazwa` and `wyjscie` are full names.
std::string KomunikatPodpisu(StanPodpisu stan, std::string_view nazwa, std::string_view md5 = {},
                             std::string_view wyjscie = {});
