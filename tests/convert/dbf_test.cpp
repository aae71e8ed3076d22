/*
 * Unit tests of TqzDBF built on the byte-exact tables that dbf_fixture.h assembles. A list of open
 * cases writes each layout to a file and then checks two things: valid tables are read field for
 * field, and malformed ones are refused with exactly one "Cannot open DBF file" message, with the
 * file bytes unchanged either way. The DbfWrite fixture pins the clock, so the header date bytes
 * of created tables are fixed, and the tests compare whole files written by CreateTable, Append,
 * Delete and Pack, as well as index and attachment files. Two tests run python3 with the dbfread
 * and dbf packages to check tables in both directions.
 */
#include "convert/dbf.h"
#include "dbf_fixture.h"
#include "platform/clock.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Field values of every record, as GetFieldByName gives them, "|"-joined,
// with "*" in front of a deleted record.
std::vector<std::string> readAll(TqzDBF& t, const std::vector<std::string>& names)
{
    // Unlike the peer test's helper, a live record gets no leading marker: only a deleted one
    // starts with "*", and values are joined by "|" with none before the first, e.g. "*Ola|1.50".
    std::vector<std::string> out;
    t.First();
    for (int64_t i = 0; i < t.GetRecordCount(); ++i) {
        std::string line = t.CurrentRecDeleted() ? "*" : "";
        for (size_t k = 0; k < names.size(); ++k)
            line += (k ? "|" : "") + t.GetFieldByName(names[k]);
        out.push_back(line);
        t.Next();
    }
    return out;
}

// Record length is 1 + 6 + 5 = 12, so every record string in the cases below is 12 bytes: the
// flag, a 6-byte NAZWA, then a 5-byte KWOTA.
DbfLayout twoFields()
{
    DbfLayout s;
    s.fields = {{"NAZWA", 'C', 6}, {"KWOTA", 'N', 5}};
    return s;
}

struct OpenCase
{
    const char* name;
    DbfLayout layout;
    // A non-empty raw is written as is, for files that no layout can produce, such as text or a
    // 3-byte stub.
    std::string raw; // used instead of the layout when not empty
    bool opens;
    // Expected readAll output; stays empty for a refused file or an empty table.
    std::vector<std::string> lines;
};

// Takes the layout by value, so each case edits its own fresh copy of twoFields.
DbfLayout with(DbfLayout s, auto change)
{
    change(s);
    return s;
}

std::vector<OpenCase> openCases()
{
    std::vector<OpenCase> c;
    c.push_back({"EmptyTable", twoFields(), {}, true, {}});
    c.push_back({"RightAlignedNumberAndDeletedRow",
                 with(twoFields(),
                      [](DbfLayout& s) {
                          // " Ala      12" splits into "Ala   " and "   12"; GetFieldByName trims
                          // both sides, giving "Ala|12".
                          s.records = {" Ala      12", "*Ola    1.50"};
                      }),
                 {},
                 true,
                 {"Ala|12", "*Ola|1.50"}});
    // The explicit length 12 keeps the embedded NULs, which a plain literal would stop at. The
    // four NULs after "Ab" are trimmed like spaces.
    c.push_back({"NulPaddedValue",
                 with(twoFields(), [](DbfLayout& s) { s.records = {std::string(" Ab\0\0\0\0  7.1", 12)}; }),
                 {},
                 true,
                 {"Ab|7.1"}});
    c.push_back({"NoEofMark",
                 with(twoFields(),
                      [](DbfLayout& s) {
                          // Without the trailing 0x1A, the file ends exactly after the last record
                          // and must still open.
                          s.records = {" x         1"};
                          s.eof = false;
                      }),
                 {},
                 true,
                 {"x|1"}});
    // The bytes come back exactly as stored; no code page conversion is applied on reading.
    c.push_back({"PolishLettersKeptAsStored",
                 with(twoFields(), [](DbfLayout& s) { s.records = {" \xA3\xF3\x64\x9F\xB9     0"}; }),
                 {},
                 true,
                 {"\xA3\xF3\x64\x9F\xB9|0"}});
    // The other code pages' letters: 852 (language byte 0x64) and ISO-8859-2.
    c.push_back({"PolishLettersOf852KeptAsStored",
                 with(twoFields(),
                      [](DbfLayout& s) {
                          s.language = 0x64;
                          // The second record is deleted, and its KWOTA "    -1" reads as "-1".
                          s.records = {" \x9D\xA2\x64\xAB\xA5     0", "*\x97\x8D\xBD\xE3\xA9    -1"};
                      }),
                 {},
                 true,
                 {"\x9D\xA2\x64\xAB\xA5|0", "*\x97\x8D\xBD\xE3\xA9|-1"}});
    c.push_back({"PolishLettersOfIso88592KeptAsStored",
                 with(twoFields(),
                      [](DbfLayout& s) {
                          // Language byte 0 is used for the ISO-8859-2 case; the stored bytes are
                          // still returned unchanged.
                          s.language = 0;
                          s.records = {" \xA3\xF3\x64\xBC\xB1     0", " \xA6\xAC\xAF\xD1\xCA     2"};
                      }),
                 {},
                 true,
                 {"\xA3\xF3\x64\xBC\xB1|0", "\xA6\xAC\xAF\xD1\xCA|2"}});
    // A memo field of another writer holds the number of its block in the
    // memo file: read as the stored text, the memo file is not needed.
    c.push_back({"MemoFieldGivesItsStoredText",
                 with(twoFields(),
                      [](DbfLayout& s) {
                          // Record length becomes 1 + 6 + 10 = 17. " memo" plus 10 spaces plus
                          // "12" is 17 bytes, and the memo field reads as its trimmed text "12".
                          s.fields[1] = {"KWOTA", 'M', 10};
                          s.records = {" memo" + std::string(10, ' ') + "12", "*usun." + std::string(11, ' ')};
                      }),
                 {},
                 true,
                 {"memo|12", "*usun.|"}});
    c.push_back({"LongerHeaderPositionsRecordsByItsLength",
                 with(twoFields(),
                      [](DbfLayout& s) {
                          // The header length field becomes 32*2 + 33 + 263 = 360. Records must be
                          // read from offset 360, not from right after the 0x0D.
                          s.extraHeader = 263;
                          s.records = {" pad       5"};
                      }),
                 {},
                 true,
                 {"pad|5"}});
    c.push_back({"LowerCaseNameNeverMatches",
                 with(twoFields(),
                      [](DbfLayout& s) {
                          // The query "NAZWA" does not find the stored "nazwa", while "kwota"
                          // still finds KWOTA. The unmatched name reads as empty instead of making
                          // Open fail.
                          s.fields[0].name = "nazwa";
                          s.records = {" abc       1"};
                      }),
                 {},
                 true,
                 {"|1"}});
    c.push_back({"TruncatedLastRecordRefused",
                 with(twoFields(),
                      [](DbfLayout& s) {
                          // The second record is 6 of its 12 bytes. With no 0x1A, the file ends 6
                          // bytes short of two full records.
                          s.records = {" a         1", " b    "};
                          s.eof = false;
                      }),
                 {},
                 false,
                 {}});
    c.push_back({"CountBeyondDataRefused",
                 with(twoFields(),
                      [](DbfLayout& s) {
                          s.records = {" a         1"};
                          // The header claims 5 records, but the data holds only one.
                          s.countOverride = 5;
                      }),
                 {},
                 false,
                 {}});
    c.push_back({"RecordShorterThanFieldsRefused",
                 with(twoFields(),
                      [](DbfLayout& s) {
                          // A 4-byte record cannot hold the 1 + 6 + 5 bytes the descriptors need.
                          s.recLenOverride = 4;
                          s.records = {" abc"};
                      }),
                 {},
                 false,
                 {}});
    DbfLayout many;
    // 129 one-byte fields is one more than the 128 the reader accepts.
    for (int i = 0; i < 129; ++i)
        many.fields.push_back({"F" + std::to_string(i), 'C', 1});
    c.push_back({"MoreThan128FieldsRefused", many, {}, false, {}});
    c.push_back({"TextFileRefused", {}, "KOD;POZ;KWOTA\r\n1;2;3,50\r\n", false, {}});
    // Three bytes, shorter than the 32-byte header.
    c.push_back({"ShortFileRefused", {}, std::string("\x03\x18\x01", 3), false, {}});
    return c;
}

class DbfOpen : public ::testing::TestWithParam<OpenCase>
{
};

TEST_P(DbfOpen, ReadsFieldForFieldOrRefuses)
{
    const OpenCase& c = GetParam();
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("PRZELEW.DBF")).toStdString();
    // The bytes are kept so the file can be compared after Open and Close.
    const std::string bytes = c.raw.empty() ? dbfBytes(c.layout) : c.raw;
    writeBytes(path, bytes);

    TqzDBF t;
    std::vector<std::string> errors;
    // With a handler set, errors are reported through it instead of thrown; the next test shows
    // the throw when no handler is set.
    t.OnError = [&](TqzDBF&, const std::string& m) { errors.push_back(m); };
    t.ReadOnly = true;
    t.SetFileName(path);
    ASSERT_TRUE(t.FileIsExist());
    EXPECT_EQ(t.Open(), c.opens);
    if (c.opens) {
        EXPECT_TRUE(errors.empty());
        // "kwota" in lower case must find the stored KWOTA.
        EXPECT_EQ(readAll(t, {"NAZWA", "kwota"}), c.lines);
        // Past the last record the buffer keeps the last one.
        if (!c.lines.empty()) {
            // readAll ends with a Next past the last record. The value expected is the text after
            // the first "|" of the last line, e.g. "1.50" from "*Ola|1.50".
            EXPECT_EQ(t.GetFieldByName("KWOTA"), c.lines.back().substr(c.lines.back().find('|') + 1));
        }
        t.Close();
    } else {
        // A refused file yields exactly one message and leaves no file open.
        EXPECT_EQ(errors, std::vector<std::string>{"Cannot open DBF file"});
        EXPECT_FALSE(t.FileIsOpen());
    }
    // Reading never changes the file.
    EXPECT_EQ(readBytes(path), bytes);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DbfOpen, ::testing::ValuesIn(openCases()),
                         [](const auto& i) { return std::string(i.param.name); });

// A missing file only returns false, even with no handler; an unreadable file with no handler
// throws DbfError.
TEST(Dbf, MissingFileGivesFalseWithoutMessageAndErrorsThrowWithoutHandler)
{
    QTemporaryDir dir;
    TqzDBF t;
    t.SetFileName(dir.filePath(QStringLiteral("brak.dbf")).toStdString());
    EXPECT_FALSE(t.FileIsExist());
    EXPECT_FALSE(t.Open());

    const std::string path = dir.filePath(QStringLiteral("zly.dbf")).toStdString();
    writeBytes(path, "not a table at all, just text\n");
    t.SetFileName(path);
    EXPECT_THROW(
        {
            try {
                // The inner catch checks the message and then rethrows, so EXPECT_THROW still sees
                // a DbfError.
                t.Open();
            } catch (const DbfError& e) {
                EXPECT_STREQ(e.what(), "Cannot open DBF file");
                throw;
            }
        },
        DbfError);
}

// Opened without ReadOnly but never written, the file must keep its bytes on Close; in particular
// no 0x1A is appended to this table that lacks one.
TEST(Dbf, OpenedForWritingButOnlyReadKeepsEveryByte)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("t.dbf")).toStdString();
    DbfLayout s = twoFields();
    s.records = {" a         1"};
    s.eof = false;
    const std::string bytes = dbfBytes(s);
    writeBytes(path, bytes);
    TqzDBF t;
    t.SetFileName(path);
    ASSERT_TRUE(t.Open());
    EXPECT_EQ(t.GetFieldByName("NAZWA"), "a");
    t.Close();
    EXPECT_EQ(readBytes(path), bytes);
}

TEST(Dbf, PasswordMustMatch)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("t.dbf")).toStdString();
    writeBytes(path, dbfBytes(twoFields()));
    TqzDBF t;
    std::string err;
    t.OnError = [&](TqzDBF&, const std::string& m) { err = m; };
    // With a password set and no OnPassword handler, Open fails with "No password match".
    t.SetPassword("Tajne");
    t.SetFileName(path);
    EXPECT_FALSE(t.Open());
    EXPECT_EQ(err, "No password match");
    // The handler supplies the password on the next Open; Password() then returns it in lower
    // case.
    t.OnPassword = [](TqzDBF&, std::string& p) { p = "Tajne"; };
    EXPECT_TRUE(t.Open());
    EXPECT_EQ(t.Password(), "tajne");
}

class DbfWrite : public ::testing::Test
{
protected:
    // Pinning the clock to 2026-03-05 fixes the header's year, month and day bytes at 0x1A, 0x03,
    // 0x05.
    void SetUp() override { clk::setForTests(QDateTime(QDate(2026, 3, 5), QTime(10, 0))); }
    void TearDown() override { clk::setForTests(std::nullopt); }

    // The table object is destroyed on return, so each test reopens the file with its own TqzDBF.
    std::string create(const char* name)
    {
        const std::string path = dir.filePath(QString::fromLatin1(name)).toStdString();
        TqzDBF t;
        EXPECT_TRUE(t.DefineField(1, "Nazwa", 'C', 5, 0));
        // Mixed-case "Nazwa" and a lower-case type 'n' are stored as "NAZWA" and 'N', as the
        // expected bytes show.
        EXPECT_TRUE(t.DefineField(2, "KWOTA", 'n', 3, 0));
        // 8 is the sum of the two widths, 5 + 3. 1250 is the code page and 2 the field count.
        EXPECT_TRUE(t.CreateTable(path, 8, 1250, 2));
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(DbfWrite, CreateAppendDeleteGiveTheFormatsBytes)
{
    const std::string path = create("nowa.dbf");
    TqzDBF t;
    t.SetFileName(path);
    ASSERT_TRUE(t.Open());
    EXPECT_EQ(t.GetRecordCount(), 0);
    // A 4-byte value in the 5-wide field is padded with one trailing space.
    t.SetFieldByName("nazwa", "\xA3\xF3\x64\x9F");
    t.SetFieldByName("KWOTA", "12");
    ASSERT_TRUE(t.Append());
    // "abcdefgh" is cut to the field's 5 bytes, "abcde".
    t.SetFieldByName("NAZWA", "abcdefgh");
    t.SetFieldByName("KWOTA", "7");
    ASSERT_TRUE(t.Append());
    // Delete(0) only sets the first record's flag to "*", so the count stays at 2.
    EXPECT_EQ(t.Delete(0), 0);
    EXPECT_EQ(t.GetRecordCount(), 2);
    t.Close();

    std::string want;
    want += std::string("\x03\x1A\x03\x05", 4) + std::string("\x02\x00\x00\x00", 4); // version, 26-03-05, 2 records
    // 0x61 = 97 = 32*2 + 33 is the header length, and 9 = 1 + 5 + 3 is the record length. Code
    // page 1250 puts 0xC8 at offset 29.
    want += std::string("\x61\x00\x09\x00", 4) + std::string(17, '\0') + "\xC8" + std::string(2, '\0');
    // Each descriptor holds the name NUL-padded to 11 bytes, the type at 11, and the width at 16,
    // all within 32 bytes.
    want += std::string("NAZWA\0\0\0\0\0\0C\0\0\0\0\x05", 17) + std::string(15, '\0');
    want += std::string("KWOTA\0\0\0\0\0\0N\0\0\0\0\x03", 17) + std::string(15, '\0');
    want += "\x0D";
    // The numeric "12" is right-aligned in its 3 bytes as " 12", after the name padded to 5.
    want += "*\xA3\xF3\x64\x9F  12";
    want += " abcde  7";
    want += "\x1A";
    EXPECT_EQ(readBytes(path), want);
}

// A second reader decodes the table as cp1250. Live records are printed first, then the deleted
// one, whose values appear in UTF-8.
TEST_F(DbfWrite, WrittenTableIsReadBackByDbfread)
{
    const std::string path = create("peer.dbf");
    TqzDBF t;
    t.SetFileName(path);
    ASSERT_TRUE(t.Open());
    for (const char* v : {"\xA3\xF3\x64\x9F", "\x8C\xB9", "zzz"}) {
        t.SetFieldByName("NAZWA", v);
        t.SetFieldByName("KWOTA", "5");
        ASSERT_TRUE(t.Append());
    }
    // The middle record is deleted, so dbfread lists it under deleted records and not among the
    // live ones.
    ASSERT_EQ(t.Delete(1), 0);
    t.Close();

    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, dbfread\n"
                            "t = dbfread.DBF(sys.argv[1], encoding='cp1250', load=True)\n"
                            "for r in t.records: print(r['NAZWA'], r['KWOTA'])\n"
                            "for r in t.deleted: print('*', r['NAZWA'])\n"),
             QString::fromStdString(path)});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // KWOTA is printed as the integer 5, since the N(3,0) field has no decimals.
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), QStringLiteral("Łódź 5\nzzz 5\n* Śą\n"));
}

// The python dbf package writes one table in cp1250 and one in cp852, each with its second record
// deleted. Both must be read back as the bytes of their own code page.
TEST(DbfPeer, TableWrittenByPythonDbfIsReadFieldForField)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("peer.dbf"));
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, dbf, datetime\n"
                            "for cp, name in (('cp1250', sys.argv[1]), ('cp852', sys.argv[2])):\n"
                            "  t = dbf.Table(name, 'nazwa C(20); kwota N(10,2); data D', codepage=cp)\n"
                            "  t.open(mode=dbf.READ_WRITE)\n"
                            "  t.append(('Zażółć gęślą', 12.5, datetime.date(2026,3,5)))\n"
                            "  t.append(('usunięty', 1, None))\n"
                            "  t.append(('ŚĆŹ', -3.25, None))\n"
                            "  with t[1] as r: dbf.delete(r)\n"
                            "  t.close()\n"),
             path, dir.filePath(QStringLiteral("peer852.dbf"))});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    const struct
    {
        QString file;
        std::vector<std::string> lines;
    } cases[] = {
        {path, {"Za\xBF\xF3\xB3\xE6 g\xEA\x9C\x6C\xB9|12.50|20260305", "*usuni\xEAty|1.00|", "\x8C\xC6\x8F|-3.25|"}},
        {dir.filePath(QStringLiteral("peer852.dbf")),
         {"Za\xBE\xA2\x88\x86 g\xA9\x98l\xA5|12.50|20260305", "*usuni\xA9ty|1.00|", "\x97\x8F\x8D|-3.25|"}},
    };
    for (const auto& c : cases) {
        TqzDBF t;
        t.ReadOnly = true;
        t.SetFileName(c.file.toStdString());
        ASSERT_TRUE(t.Open());
        EXPECT_EQ(readAll(t, {"NAZWA", "KWOTA", "DATA"}), c.lines) << c.file.toStdString();
        t.Close();
    }
}

// Pack must drop the deleted record, keep the others' bytes, and move record 2's attachment to its
// new number 1.
TEST_F(DbfWrite, PackKeepsLiveRecordsByteForByteAndRenumbersAttachments)
{
    const std::string path = create("pack.dbf");
    const std::string att = dir.filePath(QStringLiteral("zal.txt")).toStdString();
    writeBytes(att, "tresc zalacznika");
    {
        TqzDBF t;
        t.SetFileName(path);
        ASSERT_TRUE(t.Open());
        // The leading space of " lead" is kept in the record: GetFieldByName trims it, while
        // GetFieldValue returns the raw bytes.
        for (const char* v : {" lead", "gone", "last"}) {
            t.SetFieldByName("NAZWA", v);
            t.SetFieldByName("KWOTA", "1");
            ASSERT_TRUE(t.Append());
        }
        ASSERT_EQ(t.Delete(1), 0);
        // The attachment belongs to "last", record 2 before packing.
        ASSERT_TRUE(t.StoreMemoFile(2, att));
        ASSERT_TRUE(t.Pack());
        EXPECT_EQ(t.GetRecordCount(), 2);
        EXPECT_EQ(readAll(t, {"NAZWA"}), (std::vector<std::string>{"lead", "last"}));
        // After readAll's last Next, the buffer still holds "last", padded to 5.
        EXPECT_EQ(t.GetFieldValue("NAZWA"), "last ");
        t.First();
        EXPECT_EQ(t.GetFieldValue("NAZWA"), " lead");
        const std::string out = dir.filePath(QStringLiteral("wyjety.bin")).toStdString();
        // After Pack, there is no record 2 to extract from.
        EXPECT_FALSE(t.ExtractMemoFile(2, out));
        // The ".bin" of the requested name is replaced by the ".txt" stored with the attachment,
        // so the file appears as wyjety.txt.
        ASSERT_TRUE(t.ExtractMemoFile(1, out));
        EXPECT_EQ(readBytes(dir.filePath(QStringLiteral("wyjety.txt")).toStdString()), "tresc zalacznika");
        EXPECT_TRUE(t.DeleteMemoFile(1));
        // Once deleted, the attachment can no longer be extracted.
        EXPECT_FALSE(t.ExtractMemoFile(1, out));
        t.Close();
    }
    // Pack's temporary table is gone once Pack returns.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("_temp_pack.dbf"))));
}

// An attachment store found beside a table may come from anywhere: its
// extension never names a path and a date that is no day count is not set.
TEST(DbfMemo, ExtractedFilesTakeOnlyPlainExtensionsAndRealDates)
{
    QTemporaryDir dir;
    const std::string table = dir.filePath(QStringLiteral("t.dbf")).toStdString();
    writeBytes(table, dbfBytes(twoFields()));
    // Each store entry has a 20-byte header followed by the data. The header holds a little-endian
    // record number in 4 bytes, a 3-byte extension, 1 at byte 7, a 4-byte data size, and an 8-byte
    // double date.
    auto entry = [](uint32_t rec, std::string ext, std::string data, double date) {
        std::string e(20, '\0');
        for (int i = 0; i < 4; ++i)
            e[size_t(i)] = char(rec >> (8 * i));
        e.replace(4, 3, ext);
        e[7] = 1;
        for (int i = 0; i < 4; ++i)
            e[size_t(8 + i)] = char(data.size() >> (8 * i));
        std::memcpy(e.data() + 12, &date, 8);
        return e + data;
    };
    // The store is named after the table, t.DBT beside t.dbf.
    writeBytes(dir.filePath(QStringLiteral("t.DBT")).toStdString(),
               entry(0, "txt", "hello", std::nan("")) + entry(1, "/x ", "abc", 1e300)
                   + entry(2, "DAT", "dated", 45000.5));
    TqzDBF t;
    t.ReadOnly = true;
    t.SetFileName(table);
    ASSERT_TRUE(t.Open());
    // The stored "txt" replaces ".bin"; the NaN date is simply not applied.
    ASSERT_TRUE(t.ExtractMemoFile(0, dir.filePath(QStringLiteral("wy.bin")).toStdString()));
    EXPECT_EQ(readBytes(dir.filePath(QStringLiteral("wy.txt")).toStdString()), "hello");
    ASSERT_TRUE(t.ExtractMemoFile(1, dir.filePath(QStringLiteral("wy2.bin")).toStdString()));
    // The extension "/x " is not used, so the file keeps the bare name wy2.
    EXPECT_EQ(readBytes(dir.filePath(QStringLiteral("wy2")).toStdString()), "abc");
    ASSERT_TRUE(t.ExtractMemoFile(2, dir.filePath(QStringLiteral("wy3")).toStdString()));
    // A name with no extension gets the stored ".DAT" appended.
    EXPECT_EQ(readBytes(dir.filePath(QStringLiteral("wy3.DAT")).toStdString()), "dated");
    // Day 45000.5 counted from 1899-12-30 is 2023-03-15 12:00 UTC.
    EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("wy3.DAT"))).lastModified().toSecsSinceEpoch(), 1678881600);
    t.Close();
}

TEST_F(DbfWrite, IndexesKeepKeysInOrderAndRefuseDuplicatesInUnique)
{
    const std::string path = dir.filePath(QStringLiteral("idx.dbf")).toStdString();
    {
        TqzDBF t;
        // The field declares an index file KOD.IDX, ascending, that refuses duplicate keys.
        ASSERT_TRUE(t.DefineField(1, "KOD", 'C', 3, 0, "KOD.IDX", TSortByIndex::dbfAscending, TFieldReq::dbfUnique));
        ASSERT_TRUE(t.CreateTable(path, 3, 852, 1));
    }
    TqzDBF t;
    std::vector<std::string> errors;
    t.OnError = [&](TqzDBF&, const std::string& m) { errors.push_back(m); };
    // StoreByIndex makes Append, WriteRecord and Delete keep KOD.IDX up to date.
    t.StoreByIndex = true;
    t.SetFileName(path);
    ASSERT_TRUE(t.Open());
    for (const char* k : {"cc", "aa", "bb"}) {
        t.SetFieldByName("KOD", k);
        ASSERT_TRUE(t.Append());
    }
    // Each entry is a 4-byte little-endian record number plus the key padded to 3 bytes, 7 bytes
    // in all. Three entries make 21 bytes, sorted by key: aa is record 1, bb is record 2 and cc is
    // record 0.
    EXPECT_EQ(readBytes(dir.filePath(QStringLiteral("KOD.IDX")).toStdString()),
              std::string("\x01\0\0\0aa \x02\0\0\0bb \0\0\0\0cc ", 21));
    // A repeated key is refused and the record keeps its old value.
    t.ReadRecord(2);
    t.SetFieldByName("KOD", "aa");
    // A refused write returns 3 and reports the error through OnError.
    EXPECT_EQ(t.WriteRecord(2), 3);
    EXPECT_EQ(errors, std::vector<std::string>{"Duplicate in Unique"});

    std::vector<std::string> found;
    t.OnQuery
        = [](TqzDBF&, const std::string&, const std::string&, const std::string& key, bool& accept, bool& cancel) {
              accept = key >= "bb";
              cancel = false;
          };
    t.OnFound = [&](TqzDBF& d) { found.push_back(d.GetFieldByName("KOD")); };
    t.Find("KOD.IDX", "KOD");
    EXPECT_EQ(found, (std::vector<std::string>{"bb", "cc"}));

    // Deleting record 0 ("cc") removes its entry, leaving 2 * 7 = 14 bytes.
    ASSERT_EQ(t.Delete(0), 0);
    EXPECT_EQ(readBytes(dir.filePath(QStringLiteral("KOD.IDX")).toStdString()),
              std::string("\x01\0\0\0aa \x02\0\0\0bb ", 14));
    t.Close();
    // Code page 852 puts language byte 0x64 at header offset 29.
    EXPECT_EQ(uint8_t(readBytes(path)[29]), 0x64);
}

struct IndexBytesCase
{
    const char* name;
    // These 11 bytes are written at offset 21 of the first descriptor, which starts at byte 32 of
    // the file.
    std::string idx; // the descriptor's 11 bytes naming the index file
};

class DbfIndexName : public ::testing::TestWithParam<IndexBytesCase>
{
};

// A table from outside names no index that is not a plain file beside it:
// writing and packing it then leave every other file alone.
TEST_P(DbfIndexName, NoFileIsWrittenOutsideTheTablesFolder)
{
    // The table sits two folders deep, so an upward path in the descriptor would land inside the
    // temporary directory, where the listings below would reveal it.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("a/b")));
    const std::string path = dir.filePath(QStringLiteral("a/b/t.dbf")).toStdString();
    DbfLayout s;
    s.fields = {{"KOD", 'C', 3}};
    s.records = {" abc"};
    std::string bytes = dbfBytes(s);
    bytes.replace(32 + 21, 11, GetParam().idx);
    writeBytes(path, bytes);

    TqzDBF t;
    std::vector<std::string> errors;
    t.OnError = [&](TqzDBF&, const std::string& m) { errors.push_back(m); };
    t.StoreByIndex = true;
    t.SetFileName(path);
    ASSERT_TRUE(t.Open());
    TDbfField f;
    ASSERT_TRUE(t.GetFieldDescriptor(1, f));
    // Neither descriptor's bytes come back as an index name.
    EXPECT_EQ(f.IdxName, "");
    t.SetFieldByName("KOD", "xyz");
    EXPECT_TRUE(t.Append());
    EXPECT_EQ(t.Delete(0), 0);
    // Append, Delete and Pack all run with StoreByIndex set, so any index the descriptor named
    // would have been written during these calls.
    EXPECT_TRUE(t.Pack());
    t.Close();
    EXPECT_TRUE(errors.empty());
    // Each folder must list only what was created: "a", then "b", then t.dbf alone, with no index
    // file and no leftover pack file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("a")});
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("a"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("b")});
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("a/b"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("t.dbf")});
}

INSTANTIATE_TEST_SUITE_P(Descriptors, DbfIndexName,
                         ::testing::Values(IndexBytesCase{"PathUpwards", "../../x IDX"},
                                           // Another writer's flag of an indexed field.
                                           IndexBytesCase{"FlagOfAnotherWriter", std::string(10, '\0') + "\x01"}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(DbfWrite, LockedTableRefusesWrites)
{
    const std::string path = create("lock.dbf");
    // Two independent handles on the same file.
    TqzDBF a, b;
    a.SetFileName(path);
    b.SetFileName(path);
    ASSERT_TRUE(a.Open());
    ASSERT_TRUE(b.Open());
    ASSERT_TRUE(a.Lock());
    // The lock taken through a is visible through b.
    EXPECT_TRUE(b.IsLocked());
    // While a holds the lock, b cannot append.
    EXPECT_FALSE(b.Append());
    a.Unlock();
    // After Unlock, appends through b succeed again.
    EXPECT_TRUE(b.Append());
    b.ReadOnly = true;
    // A read-only handle refuses WriteRecord with 3, the same code as a duplicate key.
    EXPECT_EQ(b.WriteRecord(0), 3);
}

} // namespace
