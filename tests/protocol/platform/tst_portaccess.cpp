// Which port a name given by the user means, why it could not be opened, and
// what to tell a user who may not open it.

#include "portaccess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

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
    QTest::newRow("dangling link") << "gone" << "@/gone";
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
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), dir.filePath(QStringLiteral("kit"))));
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), dir.filePath(QStringLiteral("links/kit"))));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("no-such-pty")), dir.filePath(QStringLiteral("gone"))));

    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const QString resolved = PortAccess::resolvePortName(given);
    QDir::setCurrent(before);

    const QString here = QFileInfo(dir.path()).canonicalFilePath();
    QCOMPARE(QString(resolved).replace(QFileInfo(dir.path()).absoluteFilePath(), here),
             QString(expected).replace(QLatin1Char('@'), here));
}

void TestPortAccess::openFailureReason_data()
{
    QTest::addColumn<QString>("port"); // "@/" stands for a folder with a file and a folder in it
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("expected");

    const int unsupported = QSerialPort::UnsupportedOperationError;
    const QString systemReason = QStringLiteral("Inappropriate ioctl for device");
    QTest::newRow("regular file") << "@/notes.txt" << unsupported << "Not a serial port (a regular file)";
    QTest::newRow("folder") << "@/pictures" << int(QSerialPort::UnknownError) << "Not a serial port (a folder)";
#ifndef Q_OS_WIN
    QTest::newRow("device that is no terminal") << "/dev/null" << unsupported << "Not a serial port";
#endif
    // What the system says is kept where it is the reason.
    QTest::newRow("regular file without access") << "@/notes.txt" << int(QSerialPort::PermissionError) << systemReason;
    QTest::newRow("nothing there") << "@/none" << int(QSerialPort::DeviceNotFoundError) << systemReason;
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

QTEST_GUILESS_MAIN(TestPortAccess)
#include "tst_portaccess.moc"
