// Any file opened in the preview: its kind by the first line, the QVTX
// report with the signature, count and sum checks, and the report's text.
#include <QString>
#include <cstdint>
#include <string_view>

#include "bankfiles/verifier.h"
#include "bankfiles/verifier_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const QString name = QStringLiteral("/tmp/A0312INT.140327");
    (void)RozpoznajPlik(PierwszaLinia(bytes));
    const RaportPliku r = RaportQVTX(bytes, name);
    (void)TekstRaportu(r.raport);
    (void)TekstRaportu(r.zawartosc);
    (void)RaportDlaPliku(bytes, name);
    for (const auto line : PodzielLinie(bytes)) {
        const TagiLinii tags(line);
        (void)tags.wartosc("KO");
        (void)GrupujPoCztery(Przytnij(line));
    }
    return 0;
}
