#pragma once
// iconv as the independent judge of our code-page tables.
#include <QProcess>
#include <QString>

#include <optional>
#include <string>

namespace peer {

// Runs iconv over `input`; nullopt when iconv rejects it.
inline std::optional<std::string> iconv(const char* from, const char* to, const std::string& input)
{
    QProcess p;
    p.start(QStringLiteral("iconv"),
            {QStringLiteral("-f"), QString::fromLatin1(from), QStringLiteral("-t"), QString::fromLatin1(to)});
    if (!p.waitForStarted())
        return std::nullopt;
    p.write(input.data(), static_cast<qint64>(input.size()));
    p.closeWriteChannel();
    p.waitForFinished();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    const QByteArray out = p.readAllStandardOutput();
    return std::string(out.constData(), static_cast<size_t>(out.size()));
}

} // namespace peer
