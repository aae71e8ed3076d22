#pragma once
// Optional log of the socket library: to an event, a file or stderr.
#include <QFile>
#include <QObject>

#include <functional>
#include <memory>
#include <mutex>
#include <string>

enum TLogOption {
    loDestEvent,
    loDestFile,
    loDestOutDebug,
    loAddStamp,
    loWsockErr,
    loWsockInfo,
    loWsockDump,
    loSslErr,
    loSslInfo,
    loSslDump,
    loProtSpecErr,
    loProtSpecInfo,
    loProtSpecDump,
};
using TLogOptions = unsigned; // bit (1 << option)
constexpr TLogOptions logBit(TLogOption o)
{
    return 1u << o;
}

enum TLogFileOption { lfoAppend, lfoOverwrite };

class TNetLogger : public QObject
{
    Q_OBJECT
public:
    using LogEventFn = std::function<void(QObject* sender, TLogOption option, const std::string& msg)>;

    explicit TNetLogger(QObject* owner = nullptr);
    ~TNetLogger() override;

    void DoDebugLog(QObject* sender, TLogOption option, const std::string& msg);
    bool Has(TLogOption o) const { return (FLogOptions & logBit(o)) != 0; }

    std::string LogFileName() const { return FLogFileName; }
    void SetLogFileName(const std::string& name);
    TLogFileOption LogFileOption() const { return FLogFileOption; }
    void SetLogFileOption(TLogFileOption o);
    TLogOptions LogOptions() const { return FLogOptions; }
    void SetLogOptions(TLogOptions o);
    void SetOnNetLogEvent(LogEventFn fn);

    // Letters of the stamp, any case: hh hour, nn minutes, ss seconds, zzz
    // milliseconds, yyyy (or yy) year, mm month, dd day; other characters as they stand.
    std::string TimeStampFormatString = "hh:nn:ss:zzz";
    std::string TimeStampSeparator = " ";

private:
    void OpenLogFile();
    void CloseLogFile();

    std::string FLogFileName;
    TLogFileOption FLogFileOption = lfoAppend;
    TLogOptions FLogOptions = 0;
    LogEventFn FOnNetLogEvent;
    std::unique_ptr<QFile> FFile;
    std::recursive_mutex FLock;
    bool FDestroying = false;
};

// The stamp text of a time for a pattern of the letters above.
class QTime;
class QDate;
std::string NetFormatStamp(const std::string& pattern, const QDate& date, const QTime& time);
