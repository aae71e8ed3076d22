#pragma once
// The report of a built export file: the plain text report and the values
// the export report layout (TForm12) is filled with by name. Both are made
// from the build's result, in file order. Text is Windows-1250.
#include "bankfiles/export_build.h"
#include "reports/alrep.h"

#include <QDate>
#include <memory>
#include <string>
#include <vector>

// Version and date the program names itself by in its reports.
inline constexpr const char* kProduktRaportu = "Portalo off-line";
inline constexpr const char* kWersjaRaportu = "2.37";
inline constexpr const char* kDataWersjiRaportu = "2015-03-16";

struct DaneRaportuEksportu
{
    DanePlatnika platnik; // name, street, town from the settings
    bool OpcjaPA = false;
    bool OpcjaKVD = false;
    bool DaneAdres = false;
    bool TytulNaWydruku = true;
    QDate dataBudowy;
    // The signature, when the build reached it: file name, size, MD5 text.
    bool podpisZnany = false;
    std::string nazwaPliku;
    int64_t rozmiar = 0;
    std::string md5;
};

// The texts shared by both reports.
std::string KwotaRaportu(int64_t grosze); // "%16.2n zł"
std::string TekstRachunkuWlasnego(const WartosciRachunku& r, bool opcjaPA);
std::string TekstRachunkuOdbiorcy(const WartosciZlecenia& w, bool opcjaPA);
std::string TekstAdresu(const WartosciZlecenia& w);
std::string TekstSzczegolow(const WartosciZlecenia& w, bool plikUS);
std::string MD5WGrupach(const std::string& md5); // eight groups of four

// The plain text report, one entry per line (a line may hold a line feed).
std::vector<std::string> RaportTekstowyEksportu(const WynikEksportu& w, const DaneRaportuEksportu& d);
// The lines joined with line feeds.
std::string TekstRaportuEksportu(const std::vector<std::string>& linie);

// Fills the export layout's fields by name; `dzis` is the printing date.
void WypelnijRaportEksportu(TAlReport& r, const WynikEksportu& w, const DaneRaportuEksportu& d, const QDate& dzis);

// The print job title of the text report.
std::string TytulWydrukuTekstowego();
