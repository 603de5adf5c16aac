/*
 * Works out which lock file belongs to a serial port and deletes it when no running program stands
 * behind it. The path from filePath() is handed to removeIfStale() before the port is opened, and
 * an empty path there means nothing to do. Neither function keeps state between calls, and on
 * Windows both do nothing.
 */
#include "portlock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QSysInfo>

#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace PortLock {

QString filePath(const QString &portName)
{
#ifdef Q_OS_WIN
    Q_UNUSED(portName)
    return QString();
#else
    // The folders and their order as Qt's serial port has them.
    const QStringList folders = {QStringLiteral("/var/lock"),
                                 QStringLiteral("/etc/locks"),
                                 QStringLiteral("/var/spool/locks"),
                                 QStringLiteral("/var/spool/uucp"),
                                 QStringLiteral("/tmp"),
                                 QStringLiteral("/var/tmp"),
                                 QStringLiteral("/var/lock/lockdev"),
                                 QStringLiteral("/run/lock"),
                                 QStandardPaths::writableLocation(QStandardPaths::TempLocation)};
    QString name = portName;
    // Without this a name such as "pts/3" would point into a subfolder; it becomes "/LCK..pts_3".
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.prepend(QLatin1String("/LCK.."));
    for (const QString &folder : folders) {
        const QString file = folder + name;
        const QFileInfo info(folder);
        // A folder that cannot be written still counts when the file is already in it.
        if (info.isReadable() && (QFile::exists(file) || info.isWritable()))
            return file;
    }
    return QString();
#endif
}

bool removeIfStale(const QString &filePath)
{
#ifdef Q_OS_WIN
    Q_UNUSED(filePath)
    return false;
#else
    if (filePath.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(filePath);
    // A symbolic link makes this fail, and a pipe cannot block it; the S_ISREG test below then
    // turns the pipe away.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    // The program that holds a lock keeps this lock on its file as long as
    // it runs (QLockFile does); so does one that has just made it and has
    // not written it yet.
    bool stale = false;
    struct stat opened;
    // Taken without waiting, and held until the descriptor is closed, so the checks and the unlink
    // run under it.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)) {
        QFile file;
        QByteArray contents;
        if (file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            contents = file.read(4096);
        const QList<QByteArray> lines = contents.split('\n');
        bool isNumber = false;
        const qint64 pid = lines.value(0).trimmed().toLongLong(&isNumber);
        const QByteArray host = lines.value(2).trimmed();
        const bool thisMachine = host.isEmpty() || host == QSysInfo::machineHostName().toUtf8();
        // Signal 0 only probes: EPERM means the process exists under another user, so ESRCH alone
        // proves it gone.
        if (contents.trimmed().isEmpty())
            stale = true;
        else if (isNumber && pid > 0 && thisMachine)
            stale = ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
        // Still the file that was looked at.
        struct stat named;
        // The path may have been unlinked and made anew since the open; device and inode tell the
        // two files apart.
        stale = stale && ::lstat(path.constData(), &named) == 0 && named.st_dev == opened.st_dev
                && named.st_ino == opened.st_ino;
        if (stale)
            stale = ::unlink(path.constData()) == 0;
    }
    ::close(fd);
    return stale;
#endif
}

} // namespace PortLock
