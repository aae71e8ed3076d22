// Update files from a diskette or a download: any bytes through the unpacker.
#include <QBuffer>
#include <cstdint>

#include "update/bz_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QBuffer src;
    src.setData(reinterpret_cast<const char*>(data), static_cast<int>(size));
    src.open(QIODevice::ReadOnly);
    try {
        TBZDecompressionStream s(&src);
        char buf[4096];
        // Odd piece sizes cross the library's output boundaries.
        qint64 piece = 1;
        while (s.Read(buf, piece) == piece)
            piece = piece % sizeof(buf) + 97;
        (void)s.Seek(0, soFromBeginning);
        (void)s.Seek(size, soFromCurrent);
    } catch (const EBZip2Error&) {
    } catch (const EReadError&) {
    }
    return 0;
}
