// One conversion of a benchmark export as a whole process, so that it can be
// timed from outside beside iconv over the same file (convert_vs_iconv.sh).
//   convert_file inputs FOLDER          writes the exports into FOLDER
//   convert_file szablon FILE [PAGE]    user template over the Windows-1250 export
//   convert_file utf8 FILE              user template over the UTF-8 export
//   convert_file ascii FILE             built-in ASCII converter
// The bank file and report are written beside FILE, as a user's would be.
// Exit status 0 when a bank file was written.
#include "bench/convert_inputs.h"
#include "core/brumo_tools.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "convert_file inputs FOLDER | szablon FILE [PAGE] | utf8 FILE | ascii FILE\n");
        return 2;
    }
    const std::string co = argv[1];
    const QString sciezka = QString::fromLocal8Bit(argv[2]);
    if (co == "inputs") {
        for (const QString& p :
             {benchconv::plikSzablonu(sciezka), benchconv::plikUtf8(sciezka), benchconv::plikASCII(sciezka)})
            std::printf("%s\n", p.toLocal8Bit().constData());
        return 0;
    }
    if (co == "szablon" || co == "utf8") {
        UstawieniaKonwersji u;
        u.kodowanie = co == "utf8" ? kUTF8 : (argc > 3 ? std::atoi(argv[3]) : kWin1250);
        const WynikKonwersji w
            = KonwertujSzablonem(co == "utf8" ? benchconv::szablonUtf8() : benchconv::szablon(), sciezka, u);
        return w.ok && !w.plikWynikowy.isEmpty() ? 0 : 1;
    }
    if (co == "ascii") {
        const QString wy = QFileInfo(sciezka).absolutePath() + QStringLiteral("/ascii.wy");
        return KonwertujPlikWbudowany(sciezka, wy, benchconv::wbudowany(fASCII)).plikWyjsciowy.isEmpty() ? 1 : 0;
    }
    return 2;
}
