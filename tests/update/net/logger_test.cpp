// The optional logger: destinations, stamps and its file.
#include "update/net/net_errors.h"
#include "update/net/net_logger.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QTime>

namespace {

// EXPECT rather than ASSERT because the helper returns a value. A file that fails to open yields
// an empty string, and the caller's comparison fails too.
std::string readAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll().toStdString();
}

// The first logger appends to the existing "old\r\n". Each message is written with "\r\n". The
// block scope destroys the logger, which closes the file before it is read. lfoOverwrite then
// replaces the whole content.
TEST(NetLogger, FileAppendsOrOverwritesWithCrLf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("net.log"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old\r\n");
    }
    {
        TNetLogger log;
        log.SetLogFileName(path.toStdString());
        log.SetLogOptions(logBit(loDestFile));
        log.DoDebugLog(nullptr, loWsockInfo, "one");
        log.DoDebugLog(nullptr, loWsockInfo, "two");
    }
    EXPECT_EQ(readAll(path), "old\r\none\r\ntwo\r\n");
    {
        TNetLogger log;
        log.SetLogFileName(path.toStdString());
        log.SetLogFileOption(lfoOverwrite);
        log.SetLogOptions(logBit(loDestFile));
        log.DoDebugLog(nullptr, loWsockInfo, "three");
    }
    EXPECT_EQ(readAll(path), "three\r\n");
}

TEST(NetLogger, MissingFileIsCreated)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.log"));
    TNetLogger log;
    log.SetLogFileName(path.toStdString());
    log.SetLogOptions(logBit(loDestFile));
    log.DoDebugLog(nullptr, loWsockErr, "x");
    log.SetLogFileName(""); // closes it
    EXPECT_EQ(readAll(path), "x\r\n");
}

// Choosing the file destination without a name does not fail; the first message to be written
// throws.
TEST(NetLogger, EmptyFileNameFailsAtFirstMessage)
{
    TNetLogger log;
    log.SetLogOptions(logBit(loDestFile));
    try {
        log.DoDebugLog(nullptr, loWsockErr, "x");
        FAIL();
    } catch (const ELoggerException& e) {
        EXPECT_STREQ(e.what(), "File name empty");
    }
}

// The stamp "hh:nn:ss:zzz" is 12 characters, followed by the separator. The handler logs again
// from inside the event, so the second message is delivered during the first DoDebugLog call.
// `seen` holds 2 entries as soon as that call returns.
TEST(NetLogger, EventGetsStampedTextAndMayLogAgain)
{
    TNetLogger log;
    std::vector<std::string> seen;
    log.SetLogOptions(logBit(loDestEvent) | logBit(loAddStamp));
    log.TimeStampSeparator = "|";
    log.SetOnNetLogEvent([&](QObject*, TLogOption o, const std::string& m) {
        seen.push_back(m);
        if (o == loWsockErr)
            log.DoDebugLog(nullptr, loWsockInfo, "again"); // the lock is re-entrant
    });
    log.DoDebugLog(nullptr, loWsockErr, "msg");
    ASSERT_EQ(seen.size(), 2u);
    // "hh:nn:ss:zzz|"
    ASSERT_EQ(seen[0].size(), 12u + 1 + 3);
    EXPECT_EQ(seen[0].substr(12), "|msg");
    EXPECT_EQ(seen[0][2], ':');
    EXPECT_EQ(seen[1].substr(12), "|again");
}

TEST(NetLogger, StampPatternMinutesAreN)
{
    // "nn" is minutes; "mm" in the second pattern is the month. A single "n" prints minute 8 as
    // "8", without padding.
    EXPECT_EQ(NetFormatStamp("hh:nn:ss:zzz", QDate(2024, 3, 5), QTime(7, 8, 9, 45)), "07:08:09:045");
    EXPECT_EQ(NetFormatStamp("yyyy-mm-dd h:n", QDate(2024, 3, 5), QTime(17, 8, 9)), "2024-03-05 17:8");
}

} // namespace
