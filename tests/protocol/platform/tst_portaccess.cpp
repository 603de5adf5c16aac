// Which port a name given by the user means, why it could not be opened, and
// what to tell a user who may not open it.

#include "portaccess.h"
#include "portlock.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#ifndef Q_OS_WIN
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#endif

class TestPortAccess : public QObject
{
    Q_OBJECT

private slots:
    void resolvePortName_data();
    void resolvePortName();
    void openFailureReason_data();
    void openFailureReason();
    void accessHint_data();
    void accessHint();
    void openPastAStaleLock_data();
    void openPastAStaleLock();
};

void TestPortAccess::resolvePortName_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected"); // "@" stands for the current folder

    QTest::newRow("system name") << "ttyACM0" << "ttyACM0";
    QTest::newRow("absolute path") << "/dev/ttyACM0" << "/dev/ttyACM0";
    QTest::newRow("name of a link here") << "kit" << "@/kit";
    QTest::newRow("relative path") << "links/kit" << "@/links/kit";
    QTest::newRow("dot path") << "./links/kit" << "@/links/kit";
    // QFileInfo::exists follows links and says no for this one, so existence of the target cannot
    // be what decides.
    QTest::newRow("dangling link") << "gone" << "@/gone";
    // A path that leads to nothing comes back as given, not made absolute.
    QTest::newRow("relative path to nothing") << "links/none" << "links/none";
    QTest::newRow("empty") << "" << "";
}

void TestPortAccess::resolvePortName()
{
    QFETCH(QString, given);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("links")));
    // The expected result is the link's own path, so a resolver that followed it to /dev/null
    // would fail.
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), dir.filePath(QStringLiteral("kit"))));
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), dir.filePath(QStringLiteral("links/kit"))));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("no-such-pty")), dir.filePath(QStringLiteral("gone"))));

    const QString before = QDir::currentPath();
    // The current folder belongs to the whole process. It is put back before the comparison, which
    // may return early, and before the temporary folder is removed.
    QVERIFY(QDir::setCurrent(dir.path()));
    const QString resolved = PortAccess::resolvePortName(given);
    QDir::setCurrent(before);

    // The temporary folder may itself be reached through a link. Both sides are brought to its
    // canonical path, so that only the part below it counts.
    const QString here = QFileInfo(dir.path()).canonicalFilePath();
    QCOMPARE(QString(resolved).replace(QFileInfo(dir.path()).absoluteFilePath(), here),
             QString(expected).replace(QLatin1Char('@'), here));
}

void TestPortAccess::openFailureReason_data()
{
    QTest::addColumn<QString>("port"); // "@/" stands for a folder with a file and a folder in it
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("expected");

    // The column holds int, and Qt Test insists on the exact type, so the enum values are
    // converted.
    const int unsupported = QSerialPort::UnsupportedOperationError;
    const QString systemReason = QStringLiteral("Inappropriate ioctl for device");
    QTest::newRow("regular file") << "@/notes.txt" << unsupported << "Not a serial port (a regular file)";
    // A folder is recognised with a different error code than a regular file, so the reason cannot
    // hang on UnsupportedOperationError alone.
    QTest::newRow("folder") << "@/pictures" << int(QSerialPort::UnknownError) << "Not a serial port (a folder)";
#ifndef Q_OS_WIN
    QTest::newRow("device that is no terminal") << "/dev/null" << unsupported << "Not a serial port";
#endif
    // What the system says is kept where it is the reason.
    QTest::newRow("regular file without access") << "@/notes.txt" << int(QSerialPort::PermissionError) << systemReason;
    QTest::newRow("nothing there") << "@/none" << int(QSerialPort::DeviceNotFoundError) << systemReason;
    // Without a folder part this is a port name, not a path to the notes.txt that the test
    // creates, so the system's reason stays.
    QTest::newRow("system name") << "notes.txt" << unsupported << systemReason;
}

void TestPortAccess::openFailureReason()
{
    QFETCH(QString, port);
    QFETCH(int, error);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("notes.txt")));
    // Opening for writing is what creates the file; it stays empty.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("pictures")));
    port.replace(QLatin1Char('@'), dir.path());

    // The system's reason is given as the serial port found it.
    QCOMPARE(PortAccess::openFailureReason(port, QSerialPort::SerialPortError(error),
                                           QStringLiteral("Inappropriate ioctl for device")),
             expected);
}

void TestPortAccess::accessHint_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("errorString");
    QTest::addColumn<QString>("hintMentions"); // empty: no hint

    QTest::newRow("permission denied") << int(QSerialPort::PermissionError) << "Permission denied" << "dialout";
    // The same error code as the row above. Only the text tells a lock from missing rights, so the
    // hint has to look at errorString too.
    QTest::newRow("locked by another program")
        << int(QSerialPort::PermissionError) << "Permission error while locking the device" << "Another program";
    QTest::newRow("no such device") << int(QSerialPort::DeviceNotFoundError) << "No such file or directory" << "";
    QTest::newRow("other") << int(QSerialPort::OpenError) << "Device is already open" << "";
}

void TestPortAccess::accessHint()
{
    QFETCH(int, error);
    QFETCH(QString, errorString);
    QFETCH(QString, hintMentions);

    const QString hint = PortAccess::accessHint(QSerialPort::SerialPortError(error), errorString);
    if (hintMentions.isEmpty())
        QVERIFY2(hint.isEmpty(), qPrintable(hint));
    else
        QVERIFY2(hint.contains(hintMentions), qPrintable(hint));
}

void TestPortAccess::openPastAStaleLock_data()
{
    // The test body matches these words: "nobody" and "holding" as a whole, "ended" at the start,
    // "number only" at the end. Renaming one here changes what is set up there.
    QTest::addColumn<QString>("holder"); // who the port's lock file names
    QTest::addColumn<bool>("opens");

    QTest::newRow("nobody: an empty file") << "nobody" << true;
    QTest::newRow("a program that has ended") << "ended" << true;
    QTest::newRow("only the number of a program that has ended") << "ended, number only" << true;
    QTest::newRow("a program that runs") << "running" << false;
    QTest::newRow("a program that holds the lock") << "holding" << false;
}

void TestPortAccess::openPastAStaleLock()
{
#ifdef Q_OS_WIN
    QSKIP("a port is kept to one program without lock files on Windows");
#else
    QFETCH(QString, holder);
    QFETCH(bool, opens);

    // A pseudo-terminal stands in for the kit's port.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    // Locals go in reverse order: the held lock is released and the program ended first, then the
    // lock file is removed, and the master closes last.
    const auto closeMaster = qScopeGuard([master] { ::close(master); });
    // The other end of a pseudo-terminal cannot be opened until it has been granted and unlocked.
    QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
    QSerialPort port;
    port.setPortName(QString::fromLocal8Bit(::ptsname(master)));
    const QString lockFile = PortLock::filePath(port.portName());
    QVERIFY(!lockFile.isEmpty());
    // The system reuses pseudo-terminal numbers, so a file of the same name may be left from an
    // earlier run.
    QFile::remove(lockFile);
    const auto removeLock = qScopeGuard([&lockFile] { QFile::remove(lockFile); });

    QProcess program;
    // Also runs in rows that start no program, where both calls do nothing.
    const auto endProgram = qScopeGuard([&program] {
        program.kill();
        program.waitForFinished();
    });
    QLockFile held(lockFile);
    if (holder == QLatin1String("holding")) {
        // Here the test's own process is the holder, through a real QLockFile instead of a file
        // written by hand.
        QVERIFY(held.tryLock(0));
    } else {
        QByteArray contents;
        if (holder != QLatin1String("nobody")) {
            program.start(QStringLiteral("sleep"), {QStringLiteral("60")});
            QVERIFY(program.waitForStarted());
            // The number is taken while the program runs, as QProcess gives 0 once it has ended.
            contents = QByteArray::number(program.processId()) + '\n';
            if (holder.startsWith(QLatin1String("ended"))) {
                program.kill();
                // The wait also collects the ended child. Until then its number would still exist
                // in the system and the lock would look alive.
                QVERIFY(program.waitForFinished());
            }
            // The full form has three lines: number, program name and host name. The short form
            // stops after the first.
            if (!holder.endsWith(QLatin1String("number only")))
                contents += "sleep\n" + QSysInfo::machineHostName().toUtf8() + '\n';
        }
        // The file closes at the end of this block, which puts the contents on disk before the
        // port is opened.
        QFile file(lockFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(contents), qint64(contents.size()));
    }

    const bool opened = PortAccess::open(&port, QIODevice::ReadWrite);
    if (opens) {
        QVERIFY2(opened, qPrintable(port.errorString()));
        // The serial port's own lock, where PortLock looks for it.
        QFile lock(lockFile);
        QVERIFY(lock.open(QIODevice::ReadOnly));
        // The first line now names this process, which shows that the stale file was replaced and
        // not merely ignored.
        QCOMPARE(lock.readLine().trimmed(), QByteArray::number(QCoreApplication::applicationPid()));
        port.close();
        // Closing the port gives up the lock and takes the file away with it.
        QVERIFY(!QFile::exists(lockFile));
    } else {
        QVERIFY(!opened);
        const QString hint = PortAccess::accessHint(port.error(), port.errorString());
        QVERIFY2(hint.startsWith(QLatin1String("Another program is using the port")), qPrintable(hint));
        // A refused attempt must leave the other program's lock file where it was.
        QVERIFY(QFile::exists(lockFile));
    }
#endif
}

QTEST_GUILESS_MAIN(TestPortAccess)
#include "tst_portaccess.moc"
