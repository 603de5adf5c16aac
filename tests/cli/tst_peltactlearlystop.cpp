// Commands stopped early: SIGINT or SIGTERM at many moments around the start
// of their work, each moment tried again and again. However the stop meets
// the program (still listing a folder, reading a file, finding the decoder
// for a picture, or decoding it), it must end the same way every time: no
// crash, no word from Qt's insides on the standard error, the same status
// and the same summary.

#include "peltactlrun.h"
#include "peltactltest.h"
#include "simboard.h"
#include "slowkit.h"
#include "testpictures.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QtTest>

#include <csignal>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

const char Model[] = "LS027B7DH01";
// Every moment is tried this often.
constexpr int Repeats = 3;
// A picture whose decoding takes far longer than the latest moment tried, on
// any machine, so that what the program has shown when it stops is always
// the same: nothing. Its file is small, so that it is read at once.
const QByteArray NothingShown = "{\n    \"fps\": 0,\n    \"frames_broken\": 0,\n    \"frames_dropped\": 0,\n"
                                "    \"frames_read\": 0,\n    \"frames_shown\": 0,\n    \"seconds\": 0\n}\n";

// 12 megapixels in a progressive JPEG of a few hundred kilobytes.
QByteArray slowJpeg()
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb(x * 255 / image.width(), y * 255 / image.height(), ((x / 7) ^ (y / 5)) & 255);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setProgressiveScanWrite(true);
    return writer.write(image) ? bytes : QByteArray();
}

// Tells when a program first reads the file or lists the folder.
class FirstRead
{
public:
    explicit FirstRead(const QString &path)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0 && ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_ACCESS) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FirstRead()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isValid() const { return m_fd >= 0; }

    // Waits for it while this process's events are handled (the kit
    // answers meanwhile), noticing it within a fraction of a millisecond.
    bool wait(int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            pollfd fd = {m_fd, POLLIN, 0};
            if (::poll(&fd, 1, 0) > 0)
                return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QThread::usleep(100);
        }
        return false;
    }

private:
    int m_fd;
};

} // namespace

class TestPeltactlEarlyStop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void streamStoppedAtAnyMoment_data();
    void streamStoppedAtAnyMoment();

private:
    QTemporaryDir m_dir;
    QString m_file;
    QString m_folder;
};

void TestPeltactlEarlyStop::initTestCase()
{
    QVERIFY2(QFileInfo::exists(QStringLiteral(PELTACTL_PATH)), PELTACTL_PATH);
    QVERIFY(m_dir.isValid());
    const QByteArray jpeg = slowJpeg();
    QVERIFY(!jpeg.isEmpty());
    m_file = TestPictures::writeFile(m_dir.filePath(QStringLiteral("slow.jpg")), jpeg);
    QVERIFY(!m_file.isEmpty());
    m_folder = m_dir.filePath(QStringLiteral("folder"));
    QVERIFY(QDir().mkpath(m_folder));
    QVERIFY(!TestPictures::writeFile(QDir(m_folder).filePath(QStringLiteral("slow.jpg")), jpeg).isEmpty());
}

void TestPeltactlEarlyStop::streamStoppedAtAnyMoment_data()
{
    QTest::addColumn<bool>("fromFolder");
    QTest::addColumn<int>("stopSignal");
    QTest::addColumn<int>("delayMs"); // after its first read of the file or folder

    for (const bool fromFolder : {false, true}) {
        for (const int stopSignal : {SIGINT, SIGTERM}) {
            for (const int delayMs : {0, 1, 2, 3, 5, 8, 13, 20}) {
                QTest::addRow("%s, %s after %d ms", fromFolder ? "folder" : "file",
                              stopSignal == SIGINT ? "SIGINT" : "SIGTERM", delayMs)
                        << fromFolder << stopSignal << delayMs;
            }
        }
    }
}

void TestPeltactlEarlyStop::streamStoppedAtAnyMoment()
{
    QFETCH(bool, fromFolder);
    QFETCH(int, stopSignal);
    QFETCH(int, delayMs);

    const QString source = fromFolder ? m_folder : m_file;
    for (int run = 0; run < Repeats; ++run) {
        SlowKit kit(QLatin1String(Model), 1 << 20, 2);
        QVERIFY(kit.isOpen());
        FirstRead firstRead(source);
        QVERIFY(firstRead.isValid());
        QProcess process;
        startPeltactl(&process, {QStringLiteral("stream"), source, QStringLiteral("--json"),
                                 QStringLiteral("-p"), kit.portName()});
        process.closeWriteChannel();
        QVERIFY(firstRead.wait(ArrivalTimeoutMs));
        QThread::usleep(ulong(delayMs) * 1000);
        ::kill(pid_t(process.processId()), stopSignal);
        QVERIFY(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, ArrivalTimeoutMs));

        const QByteArray err = process.readAllStandardError();
        QVERIFY2(process.exitStatus() == QProcess::NormalExit,
                 qPrintable(QStringLiteral("run %1 ended by signal %2: %3")
                                    .arg(run)
                                    .arg(process.exitCode())
                                    .arg(QString::fromLocal8Bit(err))));
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(err, QByteArray());
        QCOMPARE(process.readAllStandardOutput(), NothingShown);
        QVERIFY(kit.pictures().isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestPeltactlEarlyStop)
#include "tst_peltactlearlystop.moc"
