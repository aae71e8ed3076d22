// A table file of ours whose header another program rewrote: any bytes at
// any of its first hundred places (the layout number, the application id,
// the page size, the journal mode). Opening takes the file or refuses it,
// and a file refused as one of another program or of a newer layout is left
// byte for byte as it was.
//
// Input: pairs of a place (a byte, below 100) and the byte written there.
#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdlib>

#include "fuzz_input.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"

namespace {

// A small table of ours, made once; each input starts from its bytes.
const QByteArray& tabela()
{
    static QByteArray bytes;
    if (bytes.isEmpty()) {
        db::Table t(fuzzinput::scratchFolder(), "wzor");
        t.setDefinitions({{"Nr", db::FieldType::AutoInc, 0}, {"NA", db::FieldType::String, 70}},
                         {{"", "Nr", db::Primary}, {"nazw", "NA", db::CaseInsensitive}});
        t.create();
        t.append();
        t.field("NA").setAsString("Nowak");
        t.post();
        t.close();
        QFile f(t.filePath());
        if (f.open(QIODevice::ReadOnly))
            bytes = f.readAll();
    }
    return bytes;
}

QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes = tabela();
    if (bytes.size() < 100)
        std::abort();
    fuzzinput::Reader in{data, size};
    while (!in.empty()) {
        const uint8_t at = in.byte() % 100;
        bytes[at] = static_cast<char>(in.byte());
    }
    const QString path = QDir(fuzzinput::scratchFolder()).filePath(QStringLiteral("t.sqlite"));
    QFile::remove(path + QStringLiteral("-journal"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            return 0;
    }
    db::Table t(fuzzinput::scratchFolder(), "t");
    try {
        t.open();
        t.first();
        while (!t.eof()) {
            (void)t.field("NA").asString();
            t.next();
        }
    } catch (const db::OpenError& e) {
        const bool untouched = e.kind() == db::OpenErrorKind::NotOurFile || e.kind() == db::OpenErrorKind::Newer;
        if (untouched && read(path) != bytes)
            std::abort(); // a refused file was written to
    } catch (const db::Error&) {
    }
    return 0;
}
