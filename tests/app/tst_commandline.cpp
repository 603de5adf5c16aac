/*
 * Checks from outside how the controller program and its run script behave on the command line:
 * what they print, how they exit, and whether batch mode stays up. The tests start a child
 * process, wait for it with a time limit and compare its output and exit code with what is
 * expected. Three of them take their cases from data tables. Two prepare the child with a shared
 * environment that gives it Qt's offscreen platform, while the display test builds its own,
 * because there the lack of a display is the point. The tests share no state, so they don't depend
 * on each other's order.
 */
#include <QtTest>

// Runs the real controller executable as a separate process.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test pairs slots by name: a slot ending in _data fills the table, and the slot without
    // the suffix then runs once per row. Renaming one without the other breaks the pair.
    void endsAtOnce_data();
    void endsAtOnce();
    void batchModeKeepsRunning();
    void withoutDisplay_data();
    void withoutDisplay();
    void runCommandHelp_data();
    void runCommandHelp();

private:
    // Kept out of the private slots, since Qt Test would otherwise look at it as a candidate test.
    QProcessEnvironment environment() const;
};

// Starts from the caller's environment, so PATH, library paths and the like stay, and overrides
// only what the tests depend on.
QProcessEnvironment TestCommandLine::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With the offscreen platform a window can exist on a machine that has no display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.qpa.*=false"));
    // Makes Qt's messages go to standard error whatever the system's default log target;
    // batchModeKeepsRunning() reads nothing but that channel.
    env.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    return env;
}

// Qt Test runs this first, and a failure here skips the other tests, so a missing executable is
// reported once by its path.
void TestCommandLine::initTestCase()
{
    QVERIFY2(QFileInfo::exists(QStringLiteral(CONTROLLER_PATH)), CONTROLLER_PATH);
}

void TestCommandLine::endsAtOnce_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("succeeds");
    // Every text in the list must occur somewhere in the output; an empty list asks for none.
    QTest::addColumn<QStringList>("expectedOutput");

    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << true
                            << QStringList{QStringLiteral("Pelta RovIre Controller"),
                                           QStringLiteral("--help"), QStringLiteral("--version"),
                                           QStringLiteral("--batch-mode"),
                                           QStringLiteral("Run in batch mode")};
    QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << true
                        << QStringList{QStringLiteral("--batch-mode")};
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << true
                               << QStringList{QStringLiteral("Pelta RovIre Controller 0.3")};
    QTest::newRow("-v") << QStringList{QStringLiteral("-v")} << true
                        << QStringList{QStringLiteral("Pelta RovIre Controller 0.3")};
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--no-such-option")} << false
                                    << QStringList{QStringLiteral("no-such-option")};
    QTest::newRow("--help lists --port")
            << QStringList{QStringLiteral("--help")} << true
            << QStringList{QStringLiteral("--port <port>"),
                           QStringLiteral("Connect to the given serial port at start")};
    QTest::newRow("--port without a value") << QStringList{QStringLiteral("--port")} << false
                                           << QStringList{QStringLiteral("port")};
    QTest::newRow("batch mode, port that cannot be opened")
            << QStringList{QStringLiteral("--batch-mode"), QStringLiteral("--port"),
                           QStringLiteral("/dev/no-such-kit")}
            << false << QStringList{QStringLiteral("Failed to open port")};
    // Without an expected text, this row checks the failing exit code and that batch mode did not
    // begin.
    QTest::newRow("stray value for the flag")
            << QStringList{QStringLiteral("--batch-mode=yes")} << false << QStringList();
}

void TestCommandLine::endsAtOnce()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, succeeds);
    QFETCH(QStringList, expectedOutput);

    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(QStringLiteral(CONTROLLER_PATH), arguments);
    QVERIFY(process.waitForStarted());
    // These end the process before any window exists; a window would keep it running.
    QVERIFY2(process.waitForFinished(30000), "the controller did not end by itself");
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // Compares only success with failure, so any nonzero code satisfies a row that expects
    // failure.
    QCOMPARE(process.exitCode() == 0, succeeds);

    // Both channels are joined, so a row does not depend on which of them carries its text.
    const QString output = QString::fromLocal8Bit(process.readAllStandardOutput()
                                                  + process.readAllStandardError());
    for (const QString &text : expectedOutput)
        QVERIFY2(output.contains(text), qPrintable(output));
    // The list is searched for a whole argument, the output for a substring. So "--batch-mode=yes"
    // does not count as "--batch-mode", and the message must be absent; the help text "Run in
    // batch mode" does not match it either. The row with the unopenable port does pass the flag,
    // so there the message must appear before the failure.
    QCOMPARE(output.contains(QStringLiteral("Running in batch mode...")),
             arguments.contains(QStringLiteral("--batch-mode")));
}

void TestCommandLine::batchModeKeepsRunning()
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(QStringLiteral(CONTROLLER_PATH), {QStringLiteral("--batch-mode")});
    QVERIFY(process.waitForStarted());

    QByteArray log;
    // The condition is evaluated repeatedly while events are processed. Each read empties the
    // channel, so the pieces are gathered in log; otherwise a message split over two reads would
    // be missed. The outer parentheses keep the comma expression a single macro argument.
    QTRY_VERIFY_WITH_TIMEOUT((log += process.readAllStandardError(),
                              log.contains("Running in batch mode...")),
                             30000);
    // Batch mode runs until it is ended from outside.
    QVERIFY(!process.waitForFinished(500));
    // waitForFinished() also returns false for a process that has already ended, so the state is
    // what proves it still runs.
    QCOMPARE(process.state(), QProcess::Running);

    // On Unix this sends SIGTERM. Only the end within ten seconds is checked here, not the exit
    // code.
    process.terminate();
    QVERIFY(process.waitForFinished(10000));
}

void TestCommandLine::withoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    // An empty display or platform means that the variable stays unset in the child.
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("expectedOutput");

    // No X server answers there.
    const QString gone = QStringLiteral(":65000");
    const QString window = QStringLiteral("The window needs a display, and ");
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << QString() << QString() << 0
                            << QStringLiteral("--batch-mode");
    QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << QString() << QString() << 0
                        << QStringLiteral("--port <port>");
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << QString() << QString() << 0
                               << QStringLiteral("Pelta RovIre Controller 0.3");
    // The version is printed and the exit code is 0 even though a port is named before the option.
    QTest::newRow("-v after a port") << QStringList{QStringLiteral("--port"), QStringLiteral("kit"),
                                                    QStringLiteral("-v")}
                                     << QString() << QString() << 0 << QStringLiteral("Pelta RovIre Controller 0.3");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--no-such-option")} << QString() << QString()
                                    << 1 << QStringLiteral("no-such-option");
    QTest::newRow("batch mode") << QStringList{QStringLiteral("--batch-mode")} << QString() << QString() << 1
                                << QStringLiteral("--batch-mode needs a display, and none was found");
    QTest::newRow("window") << QStringList() << QString() << QString() << 1
                            << window + QStringLiteral("none was found");
    QTest::newRow("window with a port") << QStringList{QStringLiteral("--port"), QStringLiteral("kit")}
                                        << QString() << QString() << 1 << QStringLiteral("xvfb-run");
    QTest::newRow("window, X11 asked for") << QStringList() << QString() << QStringLiteral("xcb") << 1
                                           << window + QStringLiteral("none was found");
    QTest::newRow("--help, X server gone") << QStringList{QStringLiteral("--help")} << gone << QString() << 0
                                           << QStringLiteral("--batch-mode");
    QTest::newRow("window, X server gone")
            << QStringList() << gone << QString() << 1
            << window + QStringLiteral("the X display :65000 cannot be reached");
    QTest::newRow("window, X server gone, X11 asked for")
            << QStringList() << gone << QStringLiteral("xcb") << 1
            << window + QStringLiteral("the X display :65000 cannot be reached");
    QTest::newRow("batch mode, X server gone")
            << QStringList{QStringLiteral("--batch-mode")} << gone << QString() << 1
            << QStringLiteral("--batch-mode needs a display, and the X display :65000 cannot be reached");
    QTest::newRow("window, Wayland without a compositor")
            << QStringList() << QString() << QStringLiteral("wayland") << 1
            << window + QStringLiteral("none was found");
}

// Over SSH, with no display to reach: what only prints works, and the window
// and batch mode say what they lack instead of aborting.
void TestCommandLine::withoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, display);
    QFETCH(QString, platform);
    QFETCH(int, exitCode);
    QFETCH(QString, expectedOutput);

    // environment() is not used here: its offscreen platform would hide the missing display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removed first, so that the desktop session running the test cannot lend the child its
    // display; the row's own values are added afterwards.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (!display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), display);
    if (!platform.isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.qpa.*=false"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(CONTROLLER_PATH), arguments);
    QVERIFY(process.waitForStarted());
    QVERIFY2(process.waitForFinished(30000), "the controller did not end by itself");
    const QString output = QString::fromLocal8Bit(process.readAllStandardOutput()
                                                  + process.readAllStandardError());
    // Checked before the exit code, which means nothing after a crash; an abort fails here and
    // shows the output.
    QVERIFY2(process.exitStatus() == QProcess::NormalExit, qPrintable(output));
    QCOMPARE(process.exitCode(), exitCode);
    QVERIFY2(output.contains(expectedOutput), qPrintable(output));
}

void TestCommandLine::runCommandHelp_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("--help") << QStringLiteral("--help") << 0;
    QTest::newRow("-h") << QStringLiteral("-h") << 0;
    QTest::newRow("unknown option") << QStringLiteral("--nosim") << 2;
}

// The run command tells its usage before it builds or starts anything.
void TestCommandLine::runCommandHelp()
{
    QFETCH(QString, argument);
    QFETCH(int, exitCode);

    QProcess process;
    // The script is handed to bash as an argument, so it needs no execute permission.
    process.start(QStringLiteral("bash"), {QStringLiteral(RUN_CONTROLLER_PATH), argument});
    QVERIFY(process.waitForStarted());
    QVERIFY2(process.waitForFinished(30000), "the run command did not end by itself");
    QCOMPARE(process.exitCode(), exitCode);
    // Usage that was asked for is expected on standard output with code 0, and usage after a wrong
    // option on standard error with code 2. Only the channel that fits the row is read.
    const QByteArray usage = exitCode == 0 ? process.readAllStandardOutput() : process.readAllStandardError();
    QVERIFY2(usage.contains("Usage: tools/run-controller.sh [--no-sim | PORT]"), usage.constData());
}

// Creates a QCoreApplication, so the test program itself runs without a display and still has the
// event loop that the timed checks need.
QTEST_GUILESS_MAIN(TestCommandLine)

#include "tst_commandline.moc"
