#pragma once
// Table files of layouts other than the program's, as tests need them: the
// orders of the layout whose SY has one character less, and a file marked
// by the sqlite3 shell as one a newer version of the program made.
#include "core/tables.h"

#include <QProcess>
#include <QString>
#include <functional>
#include <string>

namespace layouttest {

// bazagl.sqlite in `folder` with SY of 6 characters and `wierszy` orders:
// the i-th (from 1) is "Odbiorca <numer(i)>" of own account 1, SY "VAT7K",
// i zł, marked for export.
inline void ZleceniaKrotkiegoSY(const QString& folder, int wierszy, const std::function<int(int)>& numer = {})
{
    std::vector<db::FieldDef> pola = PolaBazagl();
    for (auto& f : pola)
        if (f.name == "SY")
            f.size = 6;
    db::Table tab(folder, "bazagl");
    tab.setDefinitions(pola, IndeksyBazagl());
    tab.create();
    db::Batch b(tab);
    for (int i = 1; i <= wierszy; ++i) {
        tab.append();
        tab.field("Nr_r").setAsInt(1);
        tab.field("NA").setAsString("Odbiorca " + std::to_string(numer ? numer(i) : i));
        tab.field("SY").setAsString("VAT7K");
        tab.field("KO").setAsAmount(Amount::fromZloty(i));
        tab.field("Zapis").setAsString("T");
        tab.post();
    }
    b.commit();
}

// Gives a table file the layout number `uklad` through the sqlite3 shell;
// false when the shell failed.
inline bool NadajUklad(const QString& plik, int uklad)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"),
            {QStringLiteral("-batch"), plik, QStringLiteral("PRAGMA user_version=%1;").arg(uklad)});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace layouttest
