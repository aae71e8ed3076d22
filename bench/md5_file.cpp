// md5_file FILE: prints the MD5 text of FILE, as the signing does.
#include "bankfiles/md5.h"

#include <QString>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: md5_file FILE\n");
        return 2;
    }
    QString error;
    const auto hex = MD5FileHex(QString::fromLocal8Bit(argv[1]), &error);
    if (!hex) {
        std::fprintf(stderr, "md5_file: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%s  %s\n", hex->c_str(), argv[1]);
    return 0;
}
