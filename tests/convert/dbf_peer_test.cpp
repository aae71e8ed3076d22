// DBF tables exchanged with independent programs: LibreOffice's dBase export
// writes tables we read, dbview reads the tables we write.
#include "convert/dbf.h"
#include "dbf_fixture.h"
#include "platform/clock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

// The eighteen Polish letters, small then capital, in each code page.
struct PolishLetters
{
    const char* name;
    int codePage; // as CreateTable takes it
    int officeEncoding; // LibreOffice's number of that encoding
    std::string letters;
};

const PolishLetters kCp1250{"cp1250", 1250, 33,
                            "\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF \xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF"};
const PolishLetters kCp852{"cp852", 852, 25,
                           "\xA5\x86\xA9\x88\xE4\xA2\x98\xAB\xBE \xA4\x8F\xA8\x9D\xE3\xE0\x97\x8D\xBD"};
const PolishLetters kIso88592{"iso8859_2", 28592, 13,
                              "\xB1\xE6\xEA\xB3\xF1\xF3\xB6\xBC\xBF \xA1\xC6\xCA\xA3\xD1\xD3\xA6\xAC\xAF"};

std::string readAll(TqzDBF& t, const std::vector<std::string>& names)
{
    std::string out;
    t.First();
    for (int64_t i = 0; i < t.GetRecordCount(); ++i) {
        out += t.CurrentRecDeleted() ? "*" : " ";
        for (const auto& n : names)
            out += "|" + t.GetFieldByName(n);
        out += "\n";
        t.Next();
    }
    return out;
}

// soffice in the locale the expected numbers and dates are written for.
void officeLocale(QProcess& p)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
}

// ---- LibreOffice writes, we read ----

// Spreadsheets as CSV (UTF-8, first row the field names). Numbers become
// "N" fields with the decimals the column needs, ISO dates "D", TRUE/FALSE "L".
const char* const kDaneCsv = "NAZWA,KWOTA,ILOSC,DATA,ZNAK,UWAGI\n"
                             "\"ąćęłńóśźż ĄĆĘŁŃÓŚŹŻ\",12.5,7,2026-03-05,TRUE,\n"
                             "Zażółć gęślą jaźń,-3.25,0,,FALSE,x\n"
                             ",0.1,-12,1999-01-31,TRUE,\" a|b \"\n";
const char* const kPustyCsv = "KOD,KWOTA\n";

class DbfLibreOffice : public ::testing::TestWithParam<PolishLetters>
{
protected:
    static void SetUpTestSuite()
    {
        s_soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (s_soffice.isEmpty())
            return;
        s_dir = std::make_unique<QTemporaryDir>();
        writeBytes(s_dir->filePath(QStringLiteral("dane.csv")).toStdString(), kDaneCsv);
        writeBytes(s_dir->filePath(QStringLiteral("pusty.csv")).toStdString(), kPustyCsv);
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    void SetUp() override
    {
        if (s_soffice.isEmpty())
            GTEST_SKIP() << "soffice (libreoffice-calc-nogui) is not installed";
    }

    // The folder of the tables exported in one code page: every fixture in
    // one run of soffice, made once per code page.
    static QString exported(const PolishLetters& cp)
    {
        auto it = s_done.find(cp.officeEncoding);
        if (it != s_done.end())
            return it->second;
        const QString out = s_dir->filePath(QString::fromLatin1(cp.name));
        QProcess p;
        p.setWorkingDirectory(s_dir->path());
        officeLocale(p);
        p.start(s_soffice,
                {QStringLiteral("-env:UserInstallation=")
                     + QUrl::fromLocalFile(s_dir->filePath(QStringLiteral("profile"))).toString(),
                 QStringLiteral("--headless"), QStringLiteral("--infilter=CSV:44,34,76,1"),
                 QStringLiteral("--convert-to"), QStringLiteral("dbf:dBase:%1").arg(cp.officeEncoding),
                 QStringLiteral("--outdir"), out, QStringLiteral("dane.csv"), QStringLiteral("pusty.csv")});
        const bool finished = p.waitForFinished(300000);
        EXPECT_TRUE(finished) << "soffice did not finish";
        if (!finished)
            p.kill();
        EXPECT_TRUE(QFile::exists(out + QStringLiteral("/dane.dbf"))) << p.readAllStandardError().toStdString();
        s_done[cp.officeEncoding] = out;
        return out;
    }

    static QString s_soffice;
    static std::unique_ptr<QTemporaryDir> s_dir;
    static std::map<int, QString> s_done;
};
QString DbfLibreOffice::s_soffice;
std::unique_ptr<QTemporaryDir> DbfLibreOffice::s_dir;
std::map<int, QString> DbfLibreOffice::s_done;

TEST_P(DbfLibreOffice, ExportedTableIsReadFieldForFieldAndLeftUnchanged)
{
    const PolishLetters& cp = GetParam();
    const std::string path = (exported(cp) + QStringLiteral("/dane.dbf")).toStdString();
    const std::string bytes = readBytes(path);
    ASSERT_FALSE(bytes.empty());

    TqzDBF t;
    t.ReadOnly = true;
    t.SetFileName(path);
    ASSERT_TRUE(t.Open());
    ASSERT_EQ(t.GetRecordCount(), 3);
    // The types LibreOffice picks for the columns.
    const char types[] = "CNNDLC";
    for (int i = 1; i <= 6; ++i) {
        TDbfField f;
        ASSERT_TRUE(t.GetFieldDescriptor(i, f));
        EXPECT_EQ(f.Type, types[i - 1]) << f.Name;
    }
    TDbfField kwota;
    ASSERT_TRUE(t.GetFieldDescriptor(2, kwota));
    EXPECT_EQ(kwota.Places, 2);

    const std::string zazolc = cp.codePage == 1250 ? "Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1"
        : cp.codePage == 852                       ? "Za\xBE\xA2\x88\x86 g\xA9\x98l\xA5 ja\xAB\xE4"
                                                   : "Za\xBF\xF3\xB3\xE6 g\xEA\xB6l\xB1 ja\xBC\xF1";
    EXPECT_EQ(readAll(t, {"NAZWA", "KWOTA", "ILOSC", "DATA", "ZNAK", "UWAGI"}),
              " |" + cp.letters + "|12.50|7|20260305|T|\n" //
                  + " |" + zazolc + "|-3.25|0||F|x\n" //
                  + " ||0.10|-12|19990131|T|a|b\n");
    t.Close();
    EXPECT_EQ(readBytes(path), bytes);
}

TEST_P(DbfLibreOffice, ExportedEmptySheetOpensWithNoRecord)
{
    const std::string path = (exported(GetParam()) + QStringLiteral("/pusty.dbf")).toStdString();
    TqzDBF t;
    t.ReadOnly = true;
    t.SetFileName(path);
    ASSERT_TRUE(t.Open());
    EXPECT_EQ(t.GetRecordCount(), 0);
    EXPECT_EQ(t.FieldCount(), 2);
    EXPECT_TRUE(t.HasField("KOD"));
    EXPECT_TRUE(t.HasField("kwota"));
    EXPECT_EQ(readAll(t, {"KOD"}), "");
    t.Close();
}

INSTANTIATE_TEST_SUITE_P(CodePages, DbfLibreOffice, ::testing::Values(kCp1250, kCp852, kIso88592),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- we write, LibreOffice reads ----

class DbfLibreOfficeReads : public ::testing::TestWithParam<PolishLetters>
{
protected:
    void SetUp() override
    {
        m_soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (m_soffice.isEmpty())
            GTEST_SKIP() << "soffice (libreoffice-calc-nogui) is not installed";
        clk::setForTests(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    }
    void TearDown() override { clk::setForTests(std::nullopt); }

    QString m_soffice;
    QTemporaryDir m_dir;
};

TEST_P(DbfLibreOfficeReads, WrittenTableIsReadFieldForField)
{
    const PolishLetters& cp = GetParam();
    const std::string path = m_dir.filePath(QStringLiteral("przelew.dbf")).toStdString();
    {
        TqzDBF t;
        ASSERT_TRUE(t.DefineField(1, "NAZWA", 'C', 20, 0));
        ASSERT_TRUE(t.DefineField(2, "KWOTA", 'N', 10, 2));
        ASSERT_TRUE(t.DefineField(3, "DATA", 'D', 8, 0));
        ASSERT_TRUE(t.DefineField(4, "ZNAK", 'L', 1, 0));
        ASSERT_TRUE(t.CreateTable(path, 39, cp.codePage, 4));
        t.SetFileName(path);
        ASSERT_TRUE(t.Open());
        const char* const rows[][4]
            = {{"", "12.50", "20260305", "T"}, {"usuni\xEAty", "1.00", "19991231", "F"}, {"zzz", "-3.25", "", "F"}};
        for (const auto& r : rows) {
            t.SetFieldByName("NAZWA", *r[0] ? std::string(r[0]) : cp.letters);
            t.SetFieldByName("KWOTA", r[1]);
            t.SetFieldByName("DATA", *r[2] ? std::string(r[2]) : std::string(8, ' '));
            t.SetFieldByName("ZNAK", r[3]);
            ASSERT_TRUE(t.Append());
        }
        ASSERT_EQ(t.Delete(1), 0);
        t.Close();
    }

    QProcess p;
    p.setWorkingDirectory(m_dir.path());
    officeLocale(p);
    p.start(m_soffice,
            {QStringLiteral("-env:UserInstallation=")
                 + QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("profile"))).toString(),
             QStringLiteral("--headless"), QStringLiteral("--infilter=dBase:%1").arg(cp.officeEncoding),
             QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
             QStringLiteral("--outdir"), m_dir.filePath(QStringLiteral("csv")), QStringLiteral("przelew.dbf")});
    ASSERT_TRUE(p.waitForFinished(300000));
    // The deleted record is left out; the letters come back as UTF-8.
    EXPECT_EQ(readBytes(m_dir.filePath(QStringLiteral("csv/przelew.csv")).toStdString()),
              "\"NAZWA,C,20\",\"KWOTA,N,10,2\",\"DATA,D\",\"ZNAK,L\"\n"
              "\xC4\x85\xC4\x87\xC4\x99\xC5\x82\xC5\x84\xC3\xB3\xC5\x9B\xC5\xBA\xC5\xBC "
              "\xC4\x84\xC4\x86\xC4\x98\xC5\x81\xC5\x83\xC3\x93\xC5\x9A\xC5\xB9\xC5\xBB,12.50,03/05/26,TRUE\n"
              "zzz,-3.25,,FALSE\n")
        << p.readAllStandardError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(CodePages, DbfLibreOfficeReads, ::testing::Values(kCp1250, kCp852, kIso88592),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- we write, dbview reads ----

class DbfDbview : public ::testing::TestWithParam<PolishLetters>
{
protected:
    void SetUp() override
    {
        m_dbview = QStandardPaths::findExecutable(QStringLiteral("dbview"));
        if (m_dbview.isEmpty())
            GTEST_SKIP() << "dbview is not installed";
        clk::setForTests(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    }
    void TearDown() override { clk::setForTests(std::nullopt); }

    std::string dbview(const QStringList& args)
    {
        QProcess p;
        p.start(m_dbview, args);
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return p.readAllStandardOutput().toStdString();
    }

    QString m_dbview;
    QTemporaryDir m_dir;
};

TEST_P(DbfDbview, WrittenTableIsReadFieldForField)
{
    const PolishLetters& cp = GetParam();
    const std::string path = m_dir.filePath(QStringLiteral("PRZELEW.DBF")).toStdString();
    {
        TqzDBF t;
        ASSERT_TRUE(t.DefineField(1, "nazwa", 'C', 20, 0));
        ASSERT_TRUE(t.DefineField(2, "KWOTA", 'N', 10, 2));
        ASSERT_TRUE(t.DefineField(3, "DATA", 'D', 8, 0));
        ASSERT_TRUE(t.DefineField(4, "ZNAK", 'L', 1, 0));
        ASSERT_TRUE(t.DefineField(5, "ZALACZNIK", 'M', 10, 0));
        ASSERT_TRUE(t.CreateTable(path, 49, cp.codePage, 5));
    }
    const std::string attachment = m_dir.filePath(QStringLiteral("umowa.txt")).toStdString();
    writeBytes(attachment, "umowa");

    TqzDBF t;
    t.SetFileName(path);
    ASSERT_TRUE(t.Open());
    const struct
    {
        std::string nazwa, kwota, data, znak, zalacznik;
    } rows[] = {
        {cp.letters, "12.50", "20260305", "T", "1"},
        {"usuni\xEAty", "1.00", "19991231", "F", ""},
        {"  wci\xEAty", "-3.25", "        ", "?", "3"},
    };
    for (const auto& r : rows) {
        t.SetFieldByName("NAZWA", r.nazwa);
        t.SetFieldByName("KWOTA", r.kwota);
        t.SetFieldByName("DATA", r.data);
        t.SetFieldByName("ZNAK", r.znak);
        t.SetFieldByName("ZALACZNIK", r.zalacznik);
        ASSERT_TRUE(t.Append());
    }
    ASSERT_EQ(t.Delete(1), 0);
    ASSERT_TRUE(t.StoreMemoFile(0, attachment));
    t.Close();

    // Browse mode: the deletion flag, then every value trimmed, "|" after each.
    EXPECT_EQ(dbview({QStringLiteral("-D"), QStringLiteral("-b"), QStringLiteral("-t"), QStringLiteral("-d"),
                      QStringLiteral("|"), QString::fromStdString(path)}),
              " |" + cp.letters
                  + "|12.50|20260305|T|1|\n" //
                    "*|usuni\xEAty|1.00|19991231|F||\n" //
                    " |wci\xEAty|-3.25||?|3|\n");
    // Without -D the deleted record is left out; untrimmed, the values keep
    // the padding they were written with.
    EXPECT_EQ(dbview({QStringLiteral("-b"), QStringLiteral("-d"), QStringLiteral("|"), QString::fromStdString(path)}),
              cp.letters
                  + " |     12.50|20260305|T|         1|\n" //
                    "  wci\xEAty            |     -3.25|        |?|         3|\n");
    // The header as dbview reads it.
    const std::string info = dbview({QStringLiteral("-i"), QStringLiteral("-o"), QString::fromStdString(path)});
    EXPECT_NE(info.find("Number of recs: 3"), std::string::npos) << info;
    EXPECT_NE(info.find("Header length : 193"), std::string::npos) << info;
    EXPECT_NE(info.find("Record length : 50"), std::string::npos) << info;
}

INSTANTIATE_TEST_SUITE_P(CodePages, DbfDbview, ::testing::Values(kCp1250, kCp852, kIso88592),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace
