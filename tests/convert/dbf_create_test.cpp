// Creating tables (descriptors from DefineField or OnMakeFields) and
// dropping a production index, checked against bytes laid out by hand.
#include "convert/dbf.h"
#include "dbf_fixture.h"
#include "platform/clock.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One field as the OnMakeFields handler hands it out; the first test gives lowercase names and
// types and expects them stored uppercased ("kod" becomes "KOD", 'c' becomes 'C').
struct MadeField
{
    std::string name;
    char type;
    int length, places;
    std::string idx;
    TFieldReq req;
    TSortByIndex sort;
};

// The clock is fixed to 2026-03-05, so every header written or restamped carries the date bytes 1A
// 03 05 that the expected bytes spell out.
class DbfCreate : public ::testing::Test
{
protected:
    void SetUp() override { clk::setForTests(QDateTime(QDate(2026, 3, 5), QTime(10, 0))); }
    void TearDown() override { clk::setForTests(std::nullopt); }

    // The handler hands out the fields in turn and sees each descriptor cleared.
    void makeFields(TqzDBF& t, std::vector<MadeField> fields)
    {
        // The handler copies the fields and takes them by the 1-based position it is asked for, so
        // position 3 reads fields[2]. It also checks that each descriptor comes in cleared, with
        // dbfUnique and dbfAscending as the defaults.
        t.OnMakeFields = [this, fields](TqzDBF&, int posit, std::string& name, char& what, int& len, int& places,
                                        std::string& idx, TFieldReq& req, TSortByIndex& sort) {
            // Keeps the order of the requests, which the first test expects to be 1, 2, 3.
            asked.push_back(posit);
            EXPECT_TRUE(name.empty() && what == '\0' && len == 0 && places == 0 && idx.empty()
                        && req == TFieldReq::dbfUnique && sort == TSortByIndex::dbfAscending);
            const MadeField& f = fields.at(size_t(posit - 1));
            name = f.name;
            what = f.type;
            len = f.length;
            places = f.places;
            idx = f.idx;
            req = f.req;
            sort = f.sort;
        };
    }
    std::string path(const char* name) const { return dir.filePath(QString::fromLatin1(name)).toStdString(); }

    QTemporaryDir dir;
    std::vector<int> asked;
};

// Builds a 32-byte field descriptor padded with zeros: the name from byte 0, the type at 11, the
// length at 16, the decimals at 17, the duplicates flag at 18, the sort order at 19, and the index
// name from 21.
std::string descriptor(std::string_view name, char type, int len, int places, int req, int sort, std::string_view idx)
{
    std::string d(32, '\0');
    d.replace(0, name.size(), name);
    d[11] = type;
    d[16] = char(len);
    d[17] = char(places);
    d[18] = char(req);
    d[19] = char(sort);
    d.replace(21, idx.size(), idx);
    return d;
}

TEST_F(DbfCreate, FieldsFromTheHandlerGiveTheFormatsBytes)
{
    TqzDBF t;
    makeFields(t,
               {{"kod", 'c', 4, 0, "kod.ndx", TFieldReq::dbfDuplicates, TSortByIndex::dbfDescending},
                {"kwota", 'f', 12, 2, "", TFieldReq::dbfUnique, TSortByIndex::dbfAlternative},
                {"data", 'd', 8, 0, "idxdata", TFieldReq::dbfUnique, TSortByIndex::dbfAscending}});
    const std::string file = path("NOWA.DBF");
    // The arguments are the data length 24 (4 + 12 + 8), code page 852 and three fields.
    ASSERT_TRUE(t.CreateTable(file, 24, 852, 3));
    EXPECT_EQ(asked, (std::vector<int>{1, 2, 3}));

    // Version 3, 26-03-05, no records, header 32 + 3 x 32 + 1 = 129, record
    // 24 + 1 = 25, language byte of code page 852.
    std::string want = std::string("\x03\x1A\x03\x05\0\0\0\0\x81\0\x19\0", 12) + std::string(17, '\0') + "\x64"
        + std::string(2, '\0');
    // The index "kod.ndx" is stored as an 8.3 name padded with blanks. dbfDuplicates is stored as
    // 1 and dbfDescending as 1, while dbfUnique and dbfAscending are stored as 0.
    want += descriptor("KOD", 'C', 4, 0, 1, 1, "KOD     NDX");
    // dbfAlternative is stored as sort byte 2.
    want += descriptor("KWOTA", 'F', 12, 2, 0, 2, "");
    want += descriptor("DATA", 'D', 8, 0, 0, 0, "IDXDATA    ");
    want += "\x0D\x1A";
    EXPECT_EQ(readBytes(file), want);

    // Read back: a repeated key is welcome in an index that allows
    // duplicates, kept in descending order; an index named without an
    // extension is the ".IDX" file.
    TqzDBF r;
    // With StoreByIndex set, each Append also writes an entry into every field's index file.
    r.StoreByIndex = true;
    r.SetFileName(file);
    ASSERT_TRUE(r.Open());
    TDbfField f;
    ASSERT_TRUE(r.GetFieldDescriptor(1, f));
    EXPECT_EQ(f.Req, TFieldReq::dbfDuplicates);
    EXPECT_EQ(f.Sort, TSortByIndex::dbfDescending);
    ASSERT_TRUE(r.GetFieldDescriptor(3, f));
    EXPECT_EQ(f.Req, TFieldReq::dbfUnique);
    for (const char* k : {"aa", "bb", "aa"}) {
        r.SetFieldByName("KOD", k);
        // The record count is 0, 1 and 2 before the three appends, so DATA gets 20260301, 20260302
        // and 20260303.
        r.SetFieldByName("DATA", std::string("2026030") + char('1' + r.GetRecordCount()));
        ASSERT_TRUE(r.Append());
    }
    r.Close();
    // Each entry is a 4-byte record number followed by the key padded to the field length of 4. In
    // descending order "bb" (record 1) comes first, and the two "aa" keys stay in the order they
    // were appended (records 0 and 2).
    EXPECT_EQ(readBytes(path("KOD.NDX")), std::string("\x01\0\0\0bb  \0\0\0\0aa  \x02\0\0\0aa  ", 24));
    // The 12-byte entries are a record number and an 8-byte date, kept in ascending order.
    EXPECT_EQ(readBytes(path("IDXDATA.IDX")),
              std::string("\0\0\0\x00"
                          "20260301\x01\0\0\x00"
                          "20260302\x02\0\0\x00"
                          "20260303",
                          36));
}

TEST_F(DbfCreate, RecordLengthCoversTheFields)
{
    // A data length shorter than the fields would make records overlap.
    TqzDBF t;
    ASSERT_TRUE(t.DefineField(1, "A", 'C', 3, 0));
    ASSERT_TRUE(t.DefineField(2, "B", 'N', 4, 1));
    const std::string file = path("krotki.dbf");
    // A data length of 2 is asked for although fields A and B need 3 + 4 = 7 bytes.
    ASSERT_TRUE(t.CreateTable(file, 2, 1250, 2));
    const std::string bytes = readBytes(file);
    ASSERT_EQ(bytes.size(), 32u + 64 + 2);
    // The header length is 32 + 2 × 32 + 1 = 97 (0x61). The record length is 7 + 1 = 8, where the
    // extra byte is the deletion flag. The data length of 2 is ignored.
    EXPECT_EQ(bytes.substr(8, 4), std::string("\x61\0\x08\0", 4));
}

struct BadCreate
{
    const char* name;
    std::vector<MadeField> fields;
    int dataLength;
    int fieldCount;
};

class DbfCreateRefused : public DbfCreate, public ::testing::WithParamInterface<BadCreate>
{
};

// A refused definition must leave an existing file at that path unchanged. It must also report
// exactly one "Bad field definition".
TEST_P(DbfCreateRefused, NothingIsWritten)
{
    const BadCreate& c = GetParam();
    const std::string file = path("zla.dbf");
    writeBytes(file, "stara tabela");
    TqzDBF t;
    std::vector<std::string> errors;
    t.OnError = [&](TqzDBF&, const std::string& m) { errors.push_back(m); };
    makeFields(t, c.fields);
    EXPECT_FALSE(t.CreateTable(file, c.dataLength, 1250, c.fieldCount));
    EXPECT_EQ(errors, std::vector<std::string>{"Bad field definition"});
    EXPECT_EQ(readBytes(file), "stara tabela");
}

const MadeField kGood{"KOD", 'C', 5, 0, "", TFieldReq::dbfUnique, TSortByIndex::dbfAscending};
// Copies kGood and applies one change to it, so each refused case differs from a valid field in a
// single member.
MadeField changed(auto change)
{
    MadeField f = kGood;
    change(f);
    return f;
}

// The refused cases cover the limits of single-byte lengths and decimals (256 and 300), a record
// length over 65535 (70000) even when the field is valid, an empty field list, and 129 fields of 5
// bytes each (645).
INSTANTIATE_TEST_SUITE_P(
    Definitions, DbfCreateRefused,
    ::testing::Values(BadCreate{"EmptyName", {kGood, changed([](MadeField& f) { f.name.clear(); })}, 10, 2},
                      BadCreate{"ZeroLength", {changed([](MadeField& f) { f.length = 0; })}, 5, 1},
                      BadCreate{"LengthOver255", {changed([](MadeField& f) { f.length = 256; })}, 256, 1},
                      BadCreate{"UnknownType", {changed([](MadeField& f) { f.type = 'X'; })}, 5, 1},
                      BadCreate{"TypeLeftUnset", {changed([](MadeField& f) { f.type = '\0'; })}, 5, 1},
                      BadCreate{"DecimalsOver255", {changed([](MadeField& f) { f.places = 300; })}, 5, 1},
                      BadCreate{"IndexInAnotherFolder", {changed([](MadeField& f) { f.idx = "../kod.idx"; })}, 5, 1},
                      BadCreate{"RecordOver65535Bytes", {kGood}, 70000, 1}, BadCreate{"NoField", {}, 0, 0},
                      BadCreate{"MoreThan128Fields", std::vector<MadeField>(129, kGood), 645, 129}),
    [](const auto& i) { return std::string(i.param.name); });

// ---- DropMdx ----

enum class Opened { Closed, ReadWrite, ReadOnly };

struct DropCase
{
    const char* name;
    Opened opened;
    // This byte is cleared when the production index is dropped.
    uint8_t flag; // header byte 28 before
    bool dropped; // flag cleared and the .mdx gone
    bool dated; // the change stamps today's date
};

class DbfDropMdx : public DbfCreate, public ::testing::WithParamInterface<DropCase>
{
};

TEST_P(DbfDropMdx, ClearsTheFlagAndDeletesTheTablesMdx)
{
    const DropCase& c = GetParam();
    DbfLayout s;
    s.fields = {{"KOD", 'C', 3}};
    s.records = {" abc"};
    std::string bytes = dbfBytes(s);
    // Byte 28 of the header holds the flag that says a production index exists.
    bytes[28] = char(c.flag);
    const std::string file = path("PRZELEW.DBF");
    writeBytes(file, bytes);
    // Found whatever the case of its name; another table's index stays.
    writeBytes(path("Przelew.MDX"), "indeks");
    writeBytes(path("INNY.MDX"), "indeks");

    TqzDBF t;
    t.ReadOnly = c.opened == Opened::ReadOnly;
    t.SetFileName(file);
    if (c.opened != Opened::Closed) {
        ASSERT_TRUE(t.Open());
    }
    // DropMdx runs in every state, including when the table was never opened.
    t.DropMdx();
    t.Close();

    std::string want = bytes;
    if (c.dropped)
        want[28] = 0;
    // Only the open read-write table whose flag was actually set is restamped. A closed table has
    // its flag cleared without a new date, and a flag that is already clear still has its .mdx
    // deleted, with the header left untouched.
    if (c.dated)
        want.replace(1, 3, "\x1A\x03\x05");
    EXPECT_EQ(readBytes(file), want);
    EXPECT_EQ(QFile::exists(dir.filePath(QStringLiteral("Przelew.MDX"))), !c.dropped);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("INNY.MDX"))));
}

INSTANTIATE_TEST_SUITE_P(Tables, DbfDropMdx,
                         ::testing::Values(DropCase{"OpenTable", Opened::ReadWrite, 1, true, true},
                                           DropCase{"ClosedTable", Opened::Closed, 1, true, false},
                                           DropCase{"FlagAlreadyClear", Opened::ReadWrite, 0, true, false},
                                           // Reading only: the table and its index are left as they are.
                                           DropCase{"ReadOnlyTable", Opened::ReadOnly, 1, false, false}),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace
