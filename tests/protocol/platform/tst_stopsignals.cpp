// Interruptions as the system delivers them (SIGINT and SIGTERM here, Ctrl+C
// and Ctrl+Break on a Windows console), one object at a time, in this very
// process: what the event loop hears, and what is counted before it hears.

#include "deferredstopsignals.h"
#include "stopsignals.h"

#include <QSignalSpy>
#include <QtTest>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#include <pthread.h>
#endif

namespace {

enum class Interruption { CtrlC, Terminate };

// Delivered as from outside: on Windows to the console that this process
// shares with nobody, elsewhere to the process.
bool interrupt(Interruption interruption)
{
#ifdef Q_OS_WIN
    if (interruption == Interruption::CtrlC)
        return GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    return GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, GetCurrentProcessId());
#else
    return ::kill(::getpid(), interruption == Interruption::CtrlC ? SIGINT : SIGTERM) == 0;
#endif
}

#ifdef Q_OS_WIN
// Wine 8 generates no Ctrl+Break; Wine 10 ends a thread of the process with
// it, as with a Unix SIGQUIT, and calls no handler.
bool runsUnderWine()
{
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}
#endif

} // namespace

Q_DECLARE_METATYPE(Interruption)
Q_DECLARE_METATYPE(StopSignals::Caught)

class TestStopSignals : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void interruptions_data();
    void interruptions();
    void countedBeforeTheEventLoopHears();
    void deferredWhileHeld_data();
    void deferredWhileHeld();
};

void TestStopSignals::initTestCase()
{
#ifdef Q_OS_WIN
    // A console of its own, which takes Ctrl+C from this process alone; a
    // process started without one, as tests are, has Ctrl+C switched off.
    FreeConsole();
    QVERIFY2(AllocConsole(), "no console");
    QVERIFY(SetConsoleCtrlHandler(nullptr, FALSE));
#endif
}

void TestStopSignals::interruptions_data()
{
    QTest::addColumn<StopSignals::Caught>("caught");
    QTest::addColumn<Interruption>("interruption");
    QTest::addColumn<int>("times");

    using Caught = StopSignals::Caught;
    QTest::newRow("Ctrl+C, first caught") << Caught::First << Interruption::CtrlC << 1;
    QTest::newRow("termination, first caught") << Caught::First << Interruption::Terminate << 1;
    QTest::newRow("Ctrl+C, every one caught") << Caught::Every << Interruption::CtrlC << 1;
    QTest::newRow("Ctrl+C twice, every one caught") << Caught::Every << Interruption::CtrlC << 2;
    QTest::newRow("Ctrl+C three times, every one caught") << Caught::Every << Interruption::CtrlC << 3;
    QTest::newRow("termination twice, every one caught") << Caught::Every << Interruption::Terminate << 2;
}

// Each one is heard once, the first as a stop, the others as another one.
void TestStopSignals::interruptions()
{
    QFETCH(StopSignals::Caught, caught);
    QFETCH(Interruption, interruption);
    QFETCH(int, times);

    StopSignals stopSignals(caught);
    QSignalSpy stop(&stopSignals, &StopSignals::stopRequested);
    QSignalSpy again(&stopSignals, &StopSignals::stopRequestedAgain);
    for (int i = 1; i <= times; ++i) {
#ifdef Q_OS_WIN
        if (interruption == Interruption::Terminate && runsUnderWine())
            QSKIP("Wine hands no Ctrl+Break to a console's handlers");
#endif
        QVERIFY(interrupt(interruption));
        QTRY_COMPARE(stopSignals.count(), i);
        QTRY_COMPARE(stop.count() + again.count(), i);
    }
    QCOMPARE(stop.count(), 1);
    QCOMPARE(again.count(), times - 1);
}

// Code that keeps the event loop waiting sees the count at once; the loop
// then hears of all of them together.
void TestStopSignals::countedBeforeTheEventLoopHears()
{
    StopSignals stopSignals(StopSignals::Caught::Every);
    QSignalSpy stop(&stopSignals, &StopSignals::stopRequested);
    QSignalSpy again(&stopSignals, &StopSignals::stopRequestedAgain);
    QVERIFY(interrupt(Interruption::CtrlC));
    QVERIFY(interrupt(Interruption::CtrlC));
    // Windows calls the handler on a thread of its own, a moment later.
    QElapsedTimer waited;
    waited.start();
    while (stopSignals.count() < 2 && waited.elapsed() < 30000)
        QThread::msleep(10);
    QCOMPARE(stopSignals.count(), 2);
    QCOMPARE(stop.count(), 0);
    QTRY_COMPARE(stop.count(), 1);
    QCOMPARE(again.count(), 1);
}

void TestStopSignals::deferredWhileHeld_data()
{
    QTest::addColumn<int>("signalNumber");

#ifdef Q_OS_WIN
    QTest::newRow("none") << 0;
#else
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
#endif
}

void TestStopSignals::deferredWhileHeld()
{
#ifdef Q_OS_WIN
    QSKIP("Windows has no such signals to hold back");
#else
    QFETCH(int, signalNumber);

    StopSignals stopSignals(StopSignals::Caught::Every);
    stopSignals.catchHangUp();
    {
        const DeferredStopSignals deferred;
        QCOMPARE(::pthread_kill(::pthread_self(), signalNumber), 0);
        QCOMPARE(stopSignals.count(), 0);
    }
    QCOMPARE(stopSignals.count(), 1);
#endif
}

QTEST_GUILESS_MAIN(TestStopSignals)

#include "tst_stopsignals.moc"
