// DBF tables from outside: opened read-only, every record and field read.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "convert/dbf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    char path[] = "/tmp/fuzz_dbf_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return 0;
    if (size > 0 && write(fd, data, size) != ssize_t(size)) {
        close(fd);
        unlink(path);
        return 0;
    }
    close(fd);
    try {
        TqzDBF t;
        t.ReadOnly = true;
        t.OnError = [](TqzDBF&, const std::string&) {};
        t.SetFileName(path);
        if (t.Open()) {
            TDbfField f;
            for (int64_t i = 0; i < t.GetRecordCount() && i < 100000; ++i) {
                for (int k = 1; k <= t.FieldCount(); ++k)
                    if (t.GetFieldDescriptor(k, f))
                        (void)t.GetFieldByName(f.Name);
                (void)t.CurrentRecDeleted();
                t.Next();
            }
            t.Close();
        }
    } catch (const DbfError&) {
    }
    unlink(path);
    return 0;
}
