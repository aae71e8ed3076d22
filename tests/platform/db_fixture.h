#pragma once
// Shared fixture of the dataset layer tests: a temporary program folder and
// a small table shaped like the orders table.
#include "platform/db/table.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace dbtest {

inline std::vector<db::FieldDef> orderFields()
{
    using db::FieldType;
    return {{"Nr", FieldType::AutoInc, 0},  {"Nr_r", FieldType::Integer, 0},      {"ID", FieldType::String, 50},
            {"NA", FieldType::String, 70},  {"TO", FieldType::String, 140},       {"SO", FieldType::Integer, 0},
            {"KO", FieldType::Currency, 0}, {"SY", FieldType::String, 7},         {"Data", FieldType::Date, 0},
            {"Czas", FieldType::Time, 0},   {"Usuniety", FieldType::SmallInt, 0}, {"Zapis", FieldType::String, 1}};
}

inline std::vector<db::IndexDef> orderIndexes()
{
    return {{"", "Nr", db::Primary},
            {"rach", "ID;NA", db::CaseInsensitive},
            {"nazw", "NA;ID", db::CaseInsensitive},
            {"Nr_r", "Nr_r;NA;ID", db::CaseInsensitive}};
}

class DbTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString folder() const { return m_dir.path(); }

    // A fresh, open orders-like table named `name`.
    std::unique_ptr<db::Table> makeTable(const std::string& name = "bazagl")
    {
        auto t = std::make_unique<db::Table>(folder(), name);
        t->setDefinitions(orderFields(), orderIndexes());
        t->create();
        return t;
    }

    // Appends one row with a name, a mark and an amount (in grosze).
    static db::Bookmark add(db::Table& t, const std::string& na, const std::string& zapis = "T", int64_t grosze = 100)
    {
        t.append();
        t.field("NA").setAsString(na);
        t.field("Zapis").setAsString(zapis);
        t.field("KO").setAsAmount(Amount::fromGrosze(grosze));
        t.post();
        return t.bookmark();
    }

    // The NA values of the view in order.
    static std::vector<std::string> names(const db::Table& t)
    {
        std::vector<std::string> out;
        t.scan(1, [&](const db::Row& r) {
            out.push_back(r.asString("NA"));
            return true;
        });
        return out;
    }

    struct ShellResult
    {
        int exitCode = -1;
        QString out;
        QString err;
    };
    // The Debian sqlite3 shell as an independent reader of a table file
    // (`options` before the file, e.g. -quote).
    static ShellResult shell(const QString& file, const QString& sql, const QStringList& options = {})
    {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), QStringList{QStringLiteral("-batch")} + options + QStringList{file, sql});
        ShellResult r;
        if (!p.waitForFinished(30000))
            return r;
        r.exitCode = p.exitCode();
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    QTemporaryDir m_dir;
};

} // namespace dbtest
