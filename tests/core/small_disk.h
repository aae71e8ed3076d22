#pragma once
// A folder on a file system of its own: a small tmpfs that can be filled to
// the last byte or made read-only, for what the program does on a full disk
// or in a read-only folder (permissions alone stop no root). Mounting needs
// the right to mount; without it the tests that use this skip.
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <sys/mount.h>

class SmallDisk
{
public:
    explicit SmallDisk(qint64 bytes = 4 * 1024 * 1024)
    {
        const std::string options = "size=" + std::to_string(bytes);
        m_mounted = m_dir.isValid()
            && ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }

    bool makeReadOnly()
    {
        return ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr)
            == 0;
    }

    // Takes every free byte into one file.
    void fill()
    {
        QFile f(m_dir.filePath(QStringLiteral("filler")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return;
        const QByteArray block(4096, 'x');
        while (f.write(block) == block.size()) { }
        while (f.write(block.constData(), 1) == 1) { }
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};
