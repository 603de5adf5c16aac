#include "commandlinename.h"

#include <QFile>
#include <QList>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_LINUX
#include <clocale>
#include <langinfo.h>
#endif

namespace CommandLineName {

namespace {

#ifdef Q_OS_LINUX
// The program's arguments as the system handed them over, program name left out.
const QList<QByteArray> &givenArguments()
{
    static const QList<QByteArray> arguments = [] {
        QFile file(QStringLiteral("/proc/self/cmdline"));
        if (!file.open(QIODevice::ReadOnly))
            return QList<QByteArray>();
        QList<QByteArray> list = file.readAll().split('\0');
        // Each ends with a zero byte: the last piece is empty, the first the program.
        if (!list.isEmpty())
            list.removeLast();
        if (!list.isEmpty())
            list.removeFirst();
        return list;
    }();
    return arguments;
}

// The other bytes that the command line gave this name as; empty when it
// gave it as it reads, or the name stands for different arguments.
QByteArray givenAs(const QString &name)
{
    const QByteArray encoded = QFile::encodeName(name);
    QByteArray found;
    for (const QByteArray &argument : givenArguments()) {
        if (argument == encoded || argument == found || QString::fromLocal8Bit(argument) != name)
            continue;
        if (!found.isEmpty())
            return QByteArray();
        found = argument;
    }
    return found;
}

bool inCLocale()
{
    const char *name = std::setlocale(LC_CTYPE, nullptr);
    return name && (std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0);
}
#endif

} // namespace

QByteArray bytes(const QString &name)
{
#ifdef Q_OS_LINUX
    if (inCLocale()) {
        const QByteArray given = givenAs(name);
        if (!given.isEmpty())
            return given;
    }
#endif
    return QFile::encodeName(name);
}

QString openError(const QString &name, int errorNumber)
{
#ifdef Q_OS_LINUX
    if (errorNumber == ENOENT && !inCLocale() && !givenAs(name).isEmpty()) {
        return QStringLiteral("its name is not valid in the locale's character encoding (%1)")
                .arg(QString::fromLatin1(nl_langinfo(CODESET)));
    }
#else
    Q_UNUSED(name)
#endif
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

} // namespace CommandLineName
