// Commands stopped early: SIGINT or SIGTERM at many moments around the start
// of their work, each moment tried again and again. However the stop meets
// the program (decoding a photo, taking the port's lock, waiting for the
// kit's answer; still listing a folder, reading a file or finding the decoder
// for a picture of a stream), it must end the same way every time: no crash,
// no lock file left behind, no word from Qt's insides on the standard error,
// the same status and the same summary, and nothing sent but the queries.

#include "peltactlrun.h"
#include "peltactltest.h"
#include "portlock.h"
#include "rawkit.h"
#include "simboard.h"
#include "slowkit.h"
#include "testpictures.h"

#include <QBuffer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QSerialPort>
#include <QtTest>

#include <csignal>
#include <functional>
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
const char NothingJson[] = "{\n    \"fps\": 0,\n    \"frames_broken\": 0,\n    \"frames_dropped\": 0,\n"
                                "    \"frames_read\": 0,\n    \"frames_shown\": 0,\n    \"seconds\": 0\n}\n";
const QByteArray NothingShown = NothingJson;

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

// Tells when something happens to a file or in a folder (inotify): a
// program's first read of a picture, or the making of a port's lock file.
class FileEvent
{
public:
    // For a folder, only events for the file of that name count.
    FileEvent(const QString &path, uint32_t mask, const QString &name = QString())
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
        , m_name(QFile::encodeName(name))
    {
        if (m_fd >= 0 && ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), mask) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FileEvent()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isValid() const { return m_fd >= 0; }

    // Whether it has happened by now; does not wait.
    bool happened()
    {
        alignas(inotify_event) char buffer[4096];
        ssize_t size;
        while (!m_happened && (size = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < size;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (m_name.isEmpty() || (event->len > 0 && m_name == event->name))
                    m_happened = true;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return m_happened;
    }

private:
    Q_DISABLE_COPY(FileEvent)

    int m_fd;
    QByteArray m_name;
    bool m_happened = false;
};

// Waits until it holds while this process's events are handled (the kit
// answers meanwhile), noticing it within a fraction of a millisecond.
bool waitUntil(const std::function<bool()> &reached, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (reached())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::usleep(100);
    }
    return false;
}

// Stops the program the delay after now and waits until it has ended.
bool stopAfter(QProcess *process, int delayMs, int stopSignal)
{
    QThread::usleep(ulong(delayMs) * 1000);
    ::kill(pid_t(process->processId()), stopSignal);
    return QTest::qWaitFor([process] { return process->state() == QProcess::NotRunning; }, ArrivalTimeoutMs);
}

// What to say when a run was ended by the signal rather than by itself.
QByteArray endedBySignal(const QProcess &process, int run, const QByteArray &err)
{
    return QStringLiteral("run %1 ended by signal %2: %3")
            .arg(run)
            .arg(process.exitCode())
            .arg(QString::fromLocal8Bit(err))
            .toLocal8Bit();
}

// Tells when a program first reads the file or lists the folder.
class FirstRead
{
public:
    explicit FirstRead(const QString &path)
        : m_event(path, IN_ACCESS)
    {
    }
    bool isValid() const { return m_event.isValid(); }
    bool wait(int timeoutMs)
    {
        return waitUntil([this] { return m_event.happened(); }, timeoutMs);
    }

private:
    FileEvent m_event;
};

// A copy of the compiled locale in the folder, in a folder of the locale
// path that it makes; that path, or empty when there is none to copy.
QString copyOfLocale(const QString &locale, const QString &path)
{
    const QDir from(locale);
    const QString name = from.dirName();
    if (!from.exists(QStringLiteral("LC_CTYPE")))
        return QString();
    QDirIterator files(locale, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString copy = QDir(path).filePath(name + QLatin1Char('/') + from.relativeFilePath(file));
        if (!QDir().mkpath(QFileInfo(copy).path()) || !QFile::copy(file, copy))
            return QString();
    }
    return path;
}

// The moments a stop is sent after, each one the program reaches on its way
// for sure, at a time the test can see.
enum Moment {
    Started,       // it loads its locale: the application is being made
    PhotoRead,     // it has read the (first) photo and decodes it
    LastPhotoRead, // slideshow: it has read the third photo and decodes it
    LockMade,      // it has made the port's lock file
    Queried,       // the kit has received its first query, and never answers
};

const char *momentName(int moment)
{
    switch (moment) {
    case Started:
        return "it loads its locale";
    case PhotoRead:
        return "it reads the photo";
    case LastPhotoRead:
        return "it reads the last photo";
    case LockMade:
        return "it locks the port";
    default:
        return "the kit is asked";
    }
}

// How each command ends when stopped before it has sent a picture, to a kit
// that never answers.
struct Ending
{
    const char *command;
    int exitCode;
    const char *err;
    const char *out; // @port: the port
    const char *asked; // the letters of its queries, in order
};

const Ending Endings[] = {
        {"show", 130, "peltactl: interrupted: the picture was not shown\n", "", "M"},
        {"slideshow", 130, "peltactl: interrupted: no slot was stored; the slide count is unchanged\n", "",
         "M"},
        {"restore", 130, "peltactl: interrupted: nothing was restored; the slots and settings are unchanged\n",
         "", "M"},
        // Ended as at the end of their pictures.
        {"stream", 0, "", NothingJson, "M"},
        {"show --watch", 0, "",
         "{\n    \"model\": \"\",\n    \"port\": \"@port\",\n    \"uploads\": 0\n}\n", "M"},
        {"info", 130, "peltactl: interrupted\n", "", "VMCDN"},
};

const Ending &endingOf(const QString &command)
{
    for (const Ending &ending : Endings) {
        if (command == QLatin1String(ending.command))
            return ending;
    }
    return Endings[0];
}

// The lock file that Qt's serial port makes for the port.
QString lockFileOf(const QString &portPath)
{
    QSerialPort port(portPath);
    return PortLock::filePath(port.portName());
}

} // namespace

class TestPeltactlEarlyStop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void commandStoppedAtAnyMoment_data();
    void commandStoppedAtAnyMoment();

    void streamStoppedAtAnyMoment_data();
    void streamStoppedAtAnyMoment();

private:
    QStringList argumentsOf(const QString &command, int moment, const QString &port) const;

    QTemporaryDir m_dir;
    QString m_file;
    QString m_folder;
    QStringList m_photos; // three, as a slideshow's
    QString m_small;
    // A copy of the system's C.UTF-8 locale that only the programs started
    // here load, so that their loading it can be seen; empty without one.
    QString m_locales;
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
    m_locales = copyOfLocale(QStringLiteral("/usr/lib/locale/C.utf8"), m_dir.filePath(QStringLiteral("locales")));
    m_small = TestPictures::writeFile(m_dir.filePath(QStringLiteral("small.png")),
                                      TestPictures::encoded(TestPictures::quadrants(), "PNG"));
    QVERIFY(!m_small.isEmpty());
    for (int i = 1; i <= 3; ++i) {
        m_photos << TestPictures::writeFile(m_dir.filePath(QStringLiteral("photo%1.jpg").arg(i)), jpeg);
        QVERIFY(!m_photos.last().isEmpty());
    }
}

QStringList TestPeltactlEarlyStop::argumentsOf(const QString &command, int moment, const QString &port) const
{
    // The photo at the moment it is decoded; a small picture elsewhere,
    // which takes no time.
    const QString picture = moment == PhotoRead ? m_photos.first() : m_small;
    QStringList arguments = {QStringLiteral("--timeout"), QStringLiteral("60"), QStringLiteral("-p"), port};
    if (command == QLatin1String("show"))
        return arguments << command << picture;
    if (command == QLatin1String("slideshow")) {
        if (moment == PhotoRead)
            return arguments << command << m_photos;
        if (moment == LastPhotoRead)
            return arguments << command << m_small << m_small << m_photos.last();
        return arguments << command << m_small << m_small << m_small;
    }
    if (command == QLatin1String("restore"))
        return arguments << command << QStringLiteral("--yes");
    if (command == QLatin1String("stream"))
        return arguments << command << picture << QStringLiteral("--json");
    if (command == QLatin1String("show --watch"))
        return arguments << QStringLiteral("show") << QStringLiteral("--watch") << picture
                         << QStringLiteral("--json");
    return arguments << command;
}

void TestPeltactlEarlyStop::commandStoppedAtAnyMoment_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("moment");
    QTest::addColumn<int>("stopSignal");
    QTest::addColumn<int>("delayMs"); // after the moment

    // The locale is loaded as the program's application is made, a few
    // milliseconds before anything else the test can see.
    // A photo takes far longer to decode than the latest moment tried; the
    // port is opened and asked within a few milliseconds of its lock; the
    // kit never answers.
    const QHash<int, QVector<int>> delays = {{Started, {0, 1, 2}},
                                             {PhotoRead, {0, 3, 10, 20}},
                                             {LastPhotoRead, {0, 3, 10, 20}},
                                             {LockMade, {0, 1, 2, 5}},
                                             {Queried, {0, 1, 5, 20}}};
    const QVector<QPair<const char *, QVector<int>>> commands = {
            {"show", {Started, PhotoRead, LockMade, Queried}},
            {"slideshow", {Started, PhotoRead, LastPhotoRead, Queried}},
            {"restore", {Started, LockMade, Queried}},
            {"stream", {Started, LockMade, Queried}},
            {"show --watch", {Started, PhotoRead, Queried}},
            {"info", {Started, LockMade, Queried}},
    };
    for (const auto &command : commands) {
        for (const int moment : command.second) {
            for (const int stopSignal : {SIGINT, SIGTERM}) {
                for (const int delayMs : delays.value(moment)) {
                    QTest::addRow("%s, %s %d ms after %s", command.first,
                                  stopSignal == SIGINT ? "SIGINT" : "SIGTERM", delayMs, momentName(moment))
                            << QString::fromLatin1(command.first) << moment << stopSignal << delayMs;
                }
            }
        }
    }
}

void TestPeltactlEarlyStop::commandStoppedAtAnyMoment()
{
    QFETCH(QString, command);
    QFETCH(int, moment);
    QFETCH(int, stopSignal);
    QFETCH(int, delayMs);
    const Ending &ending = endingOf(command);
    QByteArray queries;
    for (const char *letter = ending.asked; *letter; ++letter)
        queries += Esc + '?' + *letter;

    if (moment == Started && m_locales.isEmpty())
        QSKIP("no C.UTF-8 locale in files to copy");
    PeltactlOptions options;
    if (!m_locales.isEmpty()) {
        options.environment.insert(QStringLiteral("LOCPATH"), m_locales);
        options.environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    }

    for (int run = 0; run < Repeats; ++run) {
        RawKit kit; // silent
        QVERIFY(kit.isOpen());
        const QFileInfo lockFile(lockFileOf(kit.portName()));
        QVERIFY(!lockFile.fileName().isEmpty());
        // One left by a killed program that had a terminal of this number.
        QFile::remove(lockFile.filePath());
        FileEvent photoRead(moment == LastPhotoRead ? m_photos.last() : m_photos.first(), IN_ACCESS);
        // Once stopped, slideshow reads no further picture.
        FileEvent nextPhotoRead(m_photos.at(1), IN_ACCESS);
        FileEvent lockMade(lockFile.path(), IN_CREATE, lockFile.fileName());
        QVERIFY(photoRead.isValid() && lockMade.isValid());
        FileEvent localeLoaded(QDir(m_locales).filePath(QStringLiteral("C.utf8")), IN_OPEN);
        const std::function<bool()> reached = [&] {
            if (moment == Started)
                return localeLoaded.happened();
            if (moment == LockMade)
                return lockMade.happened();
            if (moment == Queried)
                return !kit.received().isEmpty();
            return photoRead.happened();
        };

        QProcess process;
        startPeltactl(&process, argumentsOf(command, moment, kit.portName()), options);
        process.closeWriteChannel();
        QVERIFY2(waitUntil(reached, ArrivalTimeoutMs), momentName(moment));
        QVERIFY(stopAfter(&process, delayMs, stopSignal));

        const QByteArray err = process.readAllStandardError();
        QVERIFY2(process.exitStatus() == QProcess::NormalExit, endedBySignal(process, run, err).constData());
        QCOMPARE(process.exitCode(), ending.exitCode);
        QCOMPARE(err, QByteArray(ending.err));
        QCOMPARE(process.readAllStandardOutput(), QByteArray(ending.out).replace("@port", kit.portName().toUtf8()));
        QVERIFY2(!QFileInfo::exists(lockFile.filePath()), "the port's lock file is left behind");
        QVERIFY2(!nextPhotoRead.happened(), "read on after the stop");
        // Whatever it wrote before it ended has arrived by now.
        QCoreApplication::processEvents();
        QVERIFY2(queries.startsWith(kit.received()), kit.received().toHex(' ').constData());
    }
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
        QVERIFY(stopAfter(&process, delayMs, stopSignal));

        const QByteArray err = process.readAllStandardError();
        QVERIFY2(process.exitStatus() == QProcess::NormalExit, endedBySignal(process, run, err).constData());
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(err, QByteArray());
        QCOMPARE(process.readAllStandardOutput(), NothingShown);
        QVERIFY(kit.pictures().isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestPeltactlEarlyStop)
#include "tst_peltactlearlystop.moc"
