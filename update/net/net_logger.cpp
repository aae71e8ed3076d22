/*
 * Sends log messages to an event handler, stderr and a file, as FLogOptions selects, with an
 * optional time stamp laid out by NetFormatStamp's pattern letters. The setters and DoDebugLog all
 * take FLock, so calls from several threads come one at a time. The file is opened on the first
 * write to it and closed when its name changes or the logger ends.
 */
#include "update/net/net_logger.h"

#include "update/net/net_errors.h"
#include "update/net/net_library.h"

#include <QDateTime>

#include <cstdio>

namespace {

// Pads with zeros on the left up to width and never cuts: pad(7, 2) gives "07", pad(123, 2) gives
// "123".
std::string pad(int v, int width)
{
    std::string s = std::to_string(v);
    if (static_cast<int>(s.size()) < width)
        s.insert(0, static_cast<size_t>(width) - s.size(), '0');
    return s;
}

} // namespace

std::string NetFormatStamp(const std::string& pattern, const QDate& date, const QTime& time)
{
    std::string out;
    size_t i = 0;
    // Counts how many of the same letter, case-blind, follow from i; OR-ing 0x20 lowercases an
    // ASCII letter.
    const auto run = [&](char c) {
        size_t n = 0;
        while (i + n < pattern.size() && (pattern[i + n] | 0x20) == c)
            ++n;
        return n;
    };
    while (i < pattern.size()) {
        const char c = static_cast<char>(pattern[i] | 0x20);
        size_t n = 0;
        // Letters h, n, s, z, y, m, d; n is minutes because m is months. "hh:nn:ss.zzz" gives
        // "09:05:03.042"; "yyy" or longer gives a four-digit year, "y" or "yy" two digits. Any
        // other character is copied on its own.
        switch (c) {
        case 'h':
            n = run('h');
            out += pad(time.hour(), n >= 2 ? 2 : 1);
            break;
        case 'n':
            n = run('n');
            out += pad(time.minute(), n >= 2 ? 2 : 1);
            break;
        case 's':
            n = run('s');
            out += pad(time.second(), n >= 2 ? 2 : 1);
            break;
        case 'z':
            n = run('z');
            out += pad(time.msec(), n >= 3 ? 3 : 1);
            break;
        case 'y':
            n = run('y');
            out += n >= 3 ? pad(date.year(), 4) : pad(date.year() % 100, 2);
            break;
        case 'm':
            n = run('m');
            out += pad(date.month(), n >= 2 ? 2 : 1);
            break;
        case 'd':
            n = run('d');
            out += pad(date.day(), n >= 2 ? 2 : 1);
            break;
        default:
            out += pattern[i];
            n = 1;
        }
        i += n;
    }
    return out;
}

TNetLogger::TNetLogger(QObject* owner)
    : QObject(owner)
{
}

TNetLogger::~TNetLogger()
{
    // Set under the lock, so a DoDebugLog that was waiting for the lock returns without writing.
    std::lock_guard g(FLock);
    FDestroying = true;
    CloseLogFile();
}

void TNetLogger::SetLogFileName(const std::string& name)
{
    std::lock_guard g(FLock);
    // A different name (case-blind) closes the current file, so the next write opens the new one;
    // the same name in other case keeps it open.
    if (!netlib::sameText(name, FLogFileName))
        CloseLogFile();
    FLogFileName = name;
}

void TNetLogger::SetLogFileOption(TLogFileOption o)
{
    std::lock_guard g(FLock);
    FLogFileOption = o;
}

void TNetLogger::SetLogOptions(TLogOptions o)
{
    std::lock_guard g(FLock);
    FLogOptions = o;
}

void TNetLogger::SetOnNetLogEvent(LogEventFn fn)
{
    std::lock_guard g(FLock);
    FOnNetLogEvent = std::move(fn);
}

void TNetLogger::CloseLogFile()
{
    FFile.reset();
}

// Throws ELoggerException; DoDebugLog does not catch it, so it passes out to the logging caller,
// the lock_guard releasing FLock. ReadWrite keeps the old content on open; append then seeks to
// the end, the other option truncates to 0.
void TNetLogger::OpenLogFile()
{
    if (FLogFileName.empty())
        throw ELoggerException("File name empty");
    auto f = std::make_unique<QFile>(QString::fromLocal8Bit(FLogFileName.c_str()));
    if (!f->open(QIODevice::ReadWrite))
        throw ELoggerException("Cannot open log file " + FLogFileName);
    if (FLogFileOption == lfoAppend)
        f->seek(f->size());
    else
        f->resize(0);
    FFile = std::move(f);
}

void TNetLogger::DoDebugLog(QObject* sender, TLogOption option, const std::string& msg)
{
    std::lock_guard g(FLock);
    if (FDestroying)
        return;
    std::string text = msg;
    // The stamp is added once, so every destination gets the same text.
    if (FLogOptions & logBit(loAddStamp)) {
        const QDateTime now = QDateTime::currentDateTime();
        text = NetFormatStamp(TimeStampFormatString, now.date(), now.time()) + TimeStampSeparator + msg;
    }
    if ((FLogOptions & logBit(loDestEvent)) && FOnNetLogEvent)
        FOnNetLogEvent(sender, option, text);
    if (FLogOptions & logBit(loDestOutDebug))
        std::fprintf(stderr, "%s\n", text.c_str());
    if (FLogOptions & logBit(loDestFile)) {
        if (!FFile)
            OpenLogFile();
        // CRLF is added for the file only, and each line is flushed, so the file is current after
        // every message.
        const std::string line = text + "\r\n";
        FFile->write(line.data(), static_cast<qint64>(line.size()));
        FFile->flush();
    }
}
