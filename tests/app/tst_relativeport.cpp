// --port with a path relative to the current folder, such as the link the
// simulated kit keeps in the build folder: the controller opens that path,
// not a device of that name under /dev.

#include "ptyserver.h"
#include "simboard.h"

#include <QtTest>

class TestRelativePort : public QObject
{
    Q_OBJECT

private slots:
    void connects_data();
    void connects();
};

void TestRelativePort::connects_data()
{
    QTest::addColumn<QStringList>("mode");
    QTest::addColumn<QString>("port");

    const QString link = QStringLiteral("build/pelta-sim-port");
    QTest::newRow("window") << QStringList() << link;
    QTest::newRow("batch mode") << QStringList{QStringLiteral("--batch-mode")} << link;
    QTest::newRow("from here") << QStringList{QStringLiteral("--batch-mode")}
                               << QStringLiteral("./build/pelta-sim-port");
    QTest::newRow("up and down") << QStringList{QStringLiteral("--batch-mode")}
                                 << QStringLiteral("../desk/build/pelta-sim-port");
}

void TestRelativePort::connects()
{
    QFETCH(QStringList, mode);
    QFETCH(QString, port);

    PtyServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir desk(dir.filePath(QStringLiteral("desk")));
    QVERIFY(desk.mkpath(QStringLiteral("build")));
    QVERIFY(QFile::link(server.portName(), desk.filePath(QStringLiteral("build/pelta-sim-port"))));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.qpa.*=false"));
    QProcess controller;
    controller.setProcessEnvironment(env);
    controller.setWorkingDirectory(desk.path());
    controller.start(QStringLiteral(CONTROLLER_PATH), mode + QStringList{QStringLiteral("--port"), port});
    QVERIFY(controller.waitForStarted());

    // The connect burst reaches the kit: clear, the five queries, recall of slot 0.
    const QByteArray burst("\x1b" "c\x1b?V\x1b?M\x1b?C\x1b?D\x1b?N\x1bL0,");
    QTRY_COMPARE_WITH_TIMEOUT(server.board()->received(), burst, 20000);
    QCOMPARE(controller.state(), QProcess::Running);

    controller.terminate();
    QVERIFY(controller.waitForFinished(10000));
}

QTEST_GUILESS_MAIN(TestRelativePort)

#include "tst_relativeport.moc"
