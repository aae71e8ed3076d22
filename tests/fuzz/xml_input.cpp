// XML payment files from outside: parsed, walked and turned into records.
#include <cstdint>
#include <string>
#include <unistd.h>
#include <vector>

#include "convert/builtin_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    char path[] = "/tmp/fuzz_xml_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return 0;
    const bool ok = size == 0 || write(fd, data, size) == ssize_t(size);
    close(fd);
    if (ok) {
        std::vector<std::string> lines;
        (void)WczytajPlikXML(QString::fromLocal8Bit(path), lines);
        xmldom::Document d;
        try {
            d.loadBytes(std::string_view(reinterpret_cast<const char*>(data), size));
            const int n = LiczbaPrzelewowXML(d.node());
            for (int i = 1; i <= n && i <= 3; ++i)
                (void)WartoscElementuXML(d.node(), i, "tresc");
        } catch (const xmldom::XmlError&) {
        }
    }
    unlink(path);
    return 0;
}
