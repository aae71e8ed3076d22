// MD5 signing of a chosen file: the checks of its last line and the signed
// copy, on bytes and through a real file written beside it.
#include <cstdint>
#include <string_view>

#include <QFile>
#include <QTemporaryDir>

#include "bankfiles/md5_sign.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const bool bezKoncaLinii : {false, true})
        (void)SprawdzLubPodpisz(bytes, bezKoncaLinii);

    static QTemporaryDir dir;
    const QString plik = dir.filePath(QStringLiteral("przelewy.txt"));
    {
        QFile f(plik);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    (void)PodpiszPlik(plik, size % 2 == 1);
    return 0;
}
