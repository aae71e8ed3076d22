// DBF tables from outside: opened read-only, every record and field read;
// then opened for writing and changed, indexed and packed, as a copy in a
// folder of its own, with the bytes behind the table as its attachment store.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "convert/dbf.h"

namespace {

// A plain array: it outlives the handler that removes the folder at exit.
char g_folder[] = "/tmp/fuzz_dbf_XXXXXX";

std::filesystem::path folder()
{
    static const bool made = [] {
        if (!mkdtemp(g_folder))
            std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(g_folder, ec);
        });
        return true;
    }();
    (void)made;
    return g_folder;
}

void readAll(TqzDBF& t)
{
    TDbfField f;
    for (int64_t i = 0; i < t.GetRecordCount() && i < 100000; ++i) {
        for (int k = 1; k <= t.FieldCount(); ++k)
            if (t.GetFieldDescriptor(k, f))
                (void)t.GetFieldByName(f.Name);
        (void)t.CurrentRecDeleted();
        t.Next();
    }
}

void changeAll(TqzDBF& t)
{
    t.OnQuery = [](TqzDBF&, const std::string&, const std::string&, const std::string&, bool& accept, bool& cancel) {
        accept = true;
        cancel = false;
    };
    t.OnFound = [](TqzDBF& d) { (void)d.GetRecordCount(); };
    TDbfField f;
    if (t.GetFieldDescriptor(1, f)) {
        t.SetFieldByName(f.Name, "1");
        if (!f.IdxName.empty())
            t.Find(f.IdxName, f.Name);
    }
    (void)t.ExtractMemoFile(0, (folder() / "wy").string());
    (void)t.DeleteMemoFile(1);
    (void)t.Append();
    (void)t.Delete(0);
    (void)t.WriteRecord(0);
    t.ReIndex();
    (void)t.Pack();
    t.DropMdx();
    readAll(t);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::filesystem::path dir = folder();
    const std::string path = (dir / "t.dbf").string();
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return 0;
    bool ok = size == 0 || std::fwrite(data, 1, size, out) == size;
    std::fclose(out);
    // Bytes behind the records and their end mark are the attachment store.
    if (size >= 12) {
        const uint64_t count
            = uint64_t(data[4]) | uint64_t(data[5]) << 8 | uint64_t(data[6]) << 16 | uint64_t(data[7]) << 24;
        const uint64_t end
            = (uint64_t(data[8]) | uint64_t(data[9]) << 8) + count * (uint64_t(data[10]) | uint64_t(data[11]) << 8) + 1;
        if (end < size) {
            if (FILE* memo = std::fopen((dir / "t.DBT").c_str(), "wb")) {
                ok = std::fwrite(data + end, 1, size - end, memo) == size - end && ok;
                std::fclose(memo);
            }
        }
    }
    if (ok) {
        for (const bool reading : {true, false}) {
            try {
                TqzDBF t;
                t.ReadOnly = reading;
                t.StoreByIndex = !reading;
                t.OnError = [](TqzDBF&, const std::string&) {};
                t.SetFileName(path);
                if (t.Open()) {
                    if (reading)
                        readAll(t);
                    else
                        changeAll(t);
                    t.Close();
                }
            } catch (const DbfError&) {
            }
        }
    }
    // Whatever the table's indexes and the packing left beside it goes too.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        std::filesystem::remove(e.path(), ec);
    return 0;
}
