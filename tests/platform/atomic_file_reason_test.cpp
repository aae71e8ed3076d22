// Why a write failed, as the user reads it: the system's reason in Polish.
#include "platform/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

namespace {

// One system error number and the Polish reason expected for it; several numbers share a text,
// such as EACCES and EPERM, or ENOSPC and EDQUOT.
struct Powod
{
    const char* name;
    int errnum;
    const char* text; // UTF-8
};

class WriteReason : public ::testing::TestWithParam<Powod>
{
};

TEST_P(WriteReason, NamesTheSystemsReason)
{
    // The expected text is UTF-8, so it goes through fromUtf8 before comparing with reasonText.
    EXPECT_EQ(atomicfile::reasonText(GetParam().errnum), QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Errors, WriteReason,
                         ::testing::Values(Powod{"accessDenied", EACCES, "Brak dostępu"},
                                           Powod{"notPermitted", EPERM, "Brak dostępu"},
                                           Powod{"diskFull", ENOSPC, "Brak miejsca na dysku"},
                                           Powod{"quota", EDQUOT, "Brak miejsca na dysku"},
                                           Powod{"readOnlyDisk", EROFS, "Dysk jest tylko do odczytu"},
                                           Powod{"noFolder", ENOENT, "Nie ma takiego folderu"},
                                           Powod{"folderInTheWay", EISDIR, "W tym miejscu jest folder"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(AtomicWrite, FailuresSayWhy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString why;
    // A missing parent folder fails the write and gives the missing-folder reason.
    EXPECT_FALSE(atomicfile::write(dir.filePath(QStringLiteral("nie-ma/plik.txt")), "x", &why));
    EXPECT_EQ(why, QStringLiteral("Nie ma takiego folderu"));

    // Injects a write failure, which the reason reports as a full disk. -1 turns injection off
    // right after the call, so later writes run normally.
    atomicfile::failAfterForTests(1);
    why.clear();
    EXPECT_FALSE(atomicfile::write(dir.filePath(QStringLiteral("plik.txt")), "abc", &why));
    atomicfile::failAfterForTests(-1);
    EXPECT_EQ(why, QStringLiteral("Brak miejsca na dysku"));
    // A failed write leaves no file at the target path.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("plik.txt"))));
}

} // namespace
