// The controller ended from outside (SIGTERM at logout or from a service
// manager, SIGINT from Ctrl+C in a terminal) while connected to a kit: it
// closes as its window's close button closes it, so the port is closed and
// its lock file is gone, and it ends normally.

#include "ptyserver.h"
#include "simboard.h"

#include <QtTest>

#include <csignal>

namespace {

// Generous: only ever reached when something is broken.
constexpr int TimeoutMs = 20000;

// Where QSerialPort keeps the lock file of a port on Linux: "LCK.." and the
// port's name without "/dev/", slashes as underscores, in the first of the
// usual lock folders it may write to (the temporary folder last).
QStringList lockFileCandidates(const QString &portName)
{
    QString name = portName;
    if (name.startsWith(QLatin1String("/dev/")))
        name.remove(0, 5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    QStringList paths;
    for (const QString &folder :
         {QStringLiteral("/var/lock"), QStringLiteral("/run/lock"), QStringLiteral("/tmp"),
          QStringLiteral("/var/tmp"), QDir::tempPath()})
        paths << folder + QStringLiteral("/LCK..") + name;
    return paths;
}

QStringList existing(const QStringList &paths)
{
    QStringList found;
    for (const QString &path : paths) {
        if (QFileInfo::exists(path))
            found << path;
    }
    return found;
}

} // namespace

class TestControllerStop : public QObject
{
    Q_OBJECT

private slots:
    void closesPortAndEnds_data();
    void closesPortAndEnds();
};

void TestControllerStop::closesPortAndEnds_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QStringList>("mode");

    QTest::newRow("SIGTERM, window") << int(SIGTERM) << QStringList();
    QTest::newRow("SIGINT, window") << int(SIGINT) << QStringList();
    QTest::newRow("SIGTERM, batch mode")
            << int(SIGTERM) << QStringList {QStringLiteral("--batch-mode")};
    QTest::newRow("SIGINT, batch mode")
            << int(SIGINT) << QStringList {QStringLiteral("--batch-mode")};
}

void TestControllerStop::closesPortAndEnds()
{
    QFETCH(int, signalNumber);
    QFETCH(QStringList, mode);

    PtyServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.qpa.*=false"));
    QProcess controller;
    controller.setProcessEnvironment(env);
    controller.start(QStringLiteral(CONTROLLER_PATH),
                     mode + QStringList {QStringLiteral("--port"), server.portName()});
    QVERIFY(controller.waitForStarted());

    // Connected once the connect burst has reached the kit: clear, the five
    // queries, recall of slot 0. The port is locked by then.
    const QByteArray burst("\x1b"
                           "c\x1b?V\x1b?M\x1b?C\x1b?D\x1b?N\x1bL0,");
    QTRY_COMPARE_WITH_TIMEOUT(server.board()->received(), burst, TimeoutMs);
    const QStringList locks = existing(lockFileCandidates(server.portName()));
    QVERIFY2(!locks.isEmpty(),
             qPrintable(lockFileCandidates(server.portName()).join(QLatin1Char(' '))));

    QCOMPARE(::kill(pid_t(controller.processId()), signalNumber), 0);
    QVERIFY(controller.waitForFinished(TimeoutMs));
    QCOMPARE(controller.exitStatus(), QProcess::NormalExit);
    QCOMPARE(controller.exitCode(), 0);
    QCOMPARE(existing(locks), QStringList());
}

QTEST_GUILESS_MAIN(TestControllerStop)

#include "tst_controllerstop.moc"
