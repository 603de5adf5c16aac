// A board that floods peltactl with answer lines, each with a key never seen
// before, while a command waits for its answers or watches a file. peltactl
// keeps only the answers it waits for, so its memory stays flat however many
// lines come: tens of megabytes of them must leave it where it was within a
// few megabytes, where keeping every line would take ten times what came.
//
// The amount sent is fixed, not the time: a slow machine only takes longer.

#include "boardanswers.h"
#include "peltactlrun.h"
#include "peltactltest.h"
#include "rawterminal.h"
#include "testpictures.h"

#include <QElapsedTimer>
#include <QtTest>

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <poll.h>
#include <unistd.h>

namespace {

const char Model[] = "LS027B7DH01";
// Lines that fill the program's buffers and bring it to its working size
// before it is measured, then the lines it is measured through.
constexpr qint64 WarmUpBytes = 2 << 20;
constexpr qint64 FloodBytes = 16 << 20;
constexpr qint64 SampleEveryBytes = 256 << 10;
// How much more memory the program may take meanwhile: room for buffers
// and for the allocator's ways, a fraction of what keeping each line would
// cost.
constexpr qint64 MaxGrowthKb = 6 << 10;

// The program's resident memory, in kilobytes; -1 once it is gone.
qint64 residentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The board's end of the port: it takes whatever the program sends, answers
// the model query once when told to, and writes lines of new keys for as
// long as asked, waiting while the terminal is full.
class FloodingKit
{
public:
    bool isOpen() const { return m_terminal.isOpen(); }
    QString portName() const { return m_terminal.portName(); }
    void answerModel() { m_answerModel = true; }
    qint64 received() const { return m_received; }

    // Writes this many bytes of lines, calling `meanwhile` every so often.
    // False when the program took nothing for ArrivalTimeoutMs.
    bool flood(qint64 bytes, const std::function<void()> &meanwhile = {})
    {
        qint64 nextCall = m_sent;
        QElapsedTimer stalled;
        stalled.start();
        while (m_sent < bytes) {
            takeInput();
            if (m_pending.isEmpty()) {
                // Made without an allocation per line: under the sanitizers
                // each one costs far more than the program's reading of it.
                m_pending.reserve(4096 + 32);
                while (m_pending.size() < 4096) {
                    char line[32];
                    m_pending.append(line, std::snprintf(line, sizeof line, "k%lld=v\n", ++m_key));
                }
            }
            const ssize_t written = ::write(m_terminal.master(), m_pending.constData(), size_t(m_pending.size()));
            if (written > 0) {
                m_pending.remove(0, int(written));
                m_sent += written;
                stalled.restart();
                if (meanwhile && m_sent >= nextCall) {
                    meanwhile();
                    nextCall = m_sent + SampleEveryBytes;
                }
                continue;
            }
            if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return false;
            if (stalled.elapsed() > ArrivalTimeoutMs)
                return false;
            pollfd fd = {m_terminal.master(), POLLIN | POLLOUT, 0};
            ::poll(&fd, 1, 50);
        }
        m_sent = 0;
        return true;
    }

    // Waits for the program's first bytes, answering them.
    bool waitForQuery()
    {
        QElapsedTimer timer;
        timer.start();
        while (m_received == 0 && timer.elapsed() < ArrivalTimeoutMs) {
            pollfd fd = {m_terminal.master(), POLLIN, 0};
            ::poll(&fd, 1, 50);
            takeInput();
        }
        return m_received > 0;
    }

private:
    void takeInput()
    {
        char buffer[4096];
        ssize_t count;
        while ((count = ::read(m_terminal.master(), buffer, sizeof buffer)) > 0)
            m_received += count;
        if (m_received > 0 && m_answerModel) {
            m_answerModel = false;
            m_pending.prepend(BoardAnswers::line(BoardAnswers::Answer::Kind::Model, Model));
        }
    }

    RawTerminal m_terminal;
    QByteArray m_pending;
    qint64 m_key = 0;
    qint64 m_sent = 0;
    qint64 m_received = 0;
    bool m_answerModel = false;
};

} // namespace

class TestPeltactlFlood : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void memoryStaysFlat_data();
    void memoryStaysFlat();

private:
    QTemporaryDir m_dir;
    QString m_picture;
};

void TestPeltactlFlood::initTestCase()
{
    QVERIFY2(QFileInfo::exists(QStringLiteral(PELTACTL_PATH)), PELTACTL_PATH);
    QVERIFY(m_dir.isValid());
    m_picture = TestPictures::writeFile(m_dir.filePath(QStringLiteral("picture.png")),
                                        TestPictures::encoded(TestPictures::quadrants(), "PNG"));
    QVERIFY(!m_picture.isEmpty());
}

void TestPeltactlFlood::memoryStaysFlat_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("answersModel");
    QTest::addColumn<int>("exitCode"); // once stopped

    // Waiting for answers that never come.
    QTest::newRow("info") << strings({"--timeout", "3600", "info"}) << false << 130;
    // Watching, once the picture is shown.
    QTest::newRow("show --watch") << strings({"show", "--watch", "@picture"}) << true << 0;
}

void TestPeltactlFlood::memoryStaysFlat()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, answersModel);
    QFETCH(int, exitCode);

    FloodingKit kit;
    QVERIFY(kit.isOpen());
    if (answersModel)
        kit.answerModel();
    PeltactlOptions options;
    // Under AddressSanitizer freed memory is held back before it is reused
    // (its quarantine, 256 MB), which would count as growth here; and the
    // full stack of every allocation, which the suites may ask for, would
    // make millions of lines take minutes.
    QString sanitizerOptions = qEnvironmentVariable("ASAN_OPTIONS");
    if (!sanitizerOptions.isEmpty())
        sanitizerOptions += QLatin1Char(':');
    options.environment.insert(QStringLiteral("ASAN_OPTIONS"),
                               sanitizerOptions + QStringLiteral("quarantine_size_mb=1:fast_unwind_on_malloc=1"));
    QProcess process;
    startPeltactl(&process,
                  QStringList {QStringLiteral("-p"), kit.portName()}
                          + arguments.replaceInStrings(QStringLiteral("@picture"), m_picture),
                  options);
    process.closeWriteChannel();
    const qint64 pid = process.processId();

    QVERIFY(kit.waitForQuery());
    QVERIFY2(kit.flood(WarmUpBytes), "the program stopped reading");
    const qint64 before = residentKb(pid);
    QVERIFY(before > 0);
    qint64 peak = before;
    QVERIFY2(kit.flood(FloodBytes, [&] { peak = qMax(peak, residentKb(pid)); }), "the program stopped reading");
    peak = qMax(peak, residentKb(pid));
    qInfo("%lld kB at first, at most %lld kB through %lld MB of lines", before, peak, FloodBytes >> 20);
    QVERIFY2(peak - before < MaxGrowthKb,
             qPrintable(QStringLiteral("grew by %1 kB").arg(peak - before)));

    // Still waiting, or watching, as before the flood.
    QCOMPARE(process.state(), QProcess::Running);
    ::kill(pid_t(pid), SIGTERM);
    QVERIFY(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, ArrivalTimeoutMs));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
}

QTEST_GUILESS_MAIN(TestPeltactlFlood)
#include "tst_peltactlflood.moc"
