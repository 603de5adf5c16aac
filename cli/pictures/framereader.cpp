/*
 * Reads pictures on a worker thread and hands them to the receiver's thread as queued calls that
 * emit the signals. open() picks the source and start() launches the thread, which runs either the
 * stream loop, from descriptor through splitter and decoder, or the folder loop. Both threads work
 * on one Shared object, whose mutex and condition variable carry the stop flag, the count of
 * unhandled events and the pacing. stop() raises the flag, cuts off the receiver and wakes the
 * waits, then joins or detaches the thread. open() has to come before start().
 */
#include "framereader.h"

#include "commandlinename.h"
#include "framesplitter.h"
#include "libpngsilencer.h"
#include "picturereader.h"
#include "picturesource.h"
#include "readstop.h"
#include "stopsignals.h"
#include "stoppabledevice.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMetaObject>

#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

constexpr int ReadSize = 64 * 1024;
// Events posted to the receiver and not handled yet, at most.
constexpr int MaxPending = 8;

// The picture files of a folder that are read, in order.
QStringList picturesIn(const QString &folder)
{
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    const QDir dir(folder);
    QStringList files;
    // entryList() gives bare names, so the folder is put back in front of each; the name filters
    // ignore case, and "*.png" finds "A.PNG" too.
    for (const QString &name : dir.entryList(patterns, QDir::Files | QDir::Readable, QDir::Name))
        files << dir.filePath(name);
    return files;
}

} // namespace

// What the reader thread and the reader share. The thread holds it as long
// as it runs, so it may outlive the reader.
struct FrameReader::Shared : std::enable_shared_from_this<Shared>
{
    // Guards stopping, pending and receiver. The source fields and the period are set before the
    // thread starts and need no lock.
    std::mutex mutex;
    // Shared by the waits for room, for a picture's time and, on Windows, for pipe bytes; hence
    // notify_all() wherever it is signalled.
    std::condition_variable wake;
    bool stopping = false;
    // Raised with `stopping`: a picture being decoded goes no further.
    ReadStop readStop;
    int pending = 0; // events posted and not handled yet
    FrameReader *receiver = nullptr; // null once stopped: nothing more is posted
    std::thread thread;

    int fd = -1;
    // Stays false for standard input, which is then left open.
    bool ownsFd = false;
    QString folder;
    std::chrono::nanoseconds period{0};
    // Earliest time for the next picture; used by the reader thread alone.
    Clock::time_point due;
#ifndef Q_OS_WIN
    // stop() writes to end 1; readSome() polls end 0 along with the source.
    int wakePipe[2] = {-1, -1};
#endif

    // Runs once both the reader and the thread have let go, so the descriptors are not closed
    // under a read still going on.
    ~Shared()
    {
#ifdef Q_OS_WIN
        if (ownsFd && fd >= 0)
            ::_close(fd);
#else
        if (ownsFd && fd >= 0)
            ::close(fd);
        for (int end : wakePipe) {
            if (end >= 0)
                ::close(end);
        }
#endif
    }

    // Runs `call` on the receiver's thread, unless the reader has stopped;
    // waits while the receiver has MaxPending events still to handle.
    template <typename Call>
    void post(Call call)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Stopping ends the wait too; otherwise a full queue would keep the thread here after
        // stop().
        wake.wait(lock, [this] { return stopping || pending < MaxPending; });
        // The mutex is held from this check through the posting, and stop() needs it to clear the
        // receiver, so the receiver cannot go away in between.
        if (!receiver)
            return;
        ++pending;
        // Weak, so that an event left in the queue does not keep Shared and its descriptors alive.
        std::weak_ptr<Shared> shared = weak_from_this();
        QMetaObject::invokeMethod(
                receiver,
                [receiver = receiver, call, shared] {
                    if (const std::shared_ptr<Shared> kept = shared.lock()) {
                        {
                            std::lock_guard<std::mutex> lock(kept->mutex);
                            // Counted as handled before the signal goes out, so the thread may
                            // post the next event while the receiver's slots still run.
                            --kept->pending;
                        }
                        kept->wake.notify_all();
                    }
                    call(receiver);
                },
                Qt::QueuedConnection);
    }

    bool isStopping()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return stopping;
    }

    // Both negative, to stay apart from byte counts and from 0, which is the end of the source.
    enum : qint64 { Stopped = -2, Failed = -1 };

    // Waits for bytes from the file descriptor, or for stop().
    qint64 readSome(char *buffer, int size)
    {
#ifdef Q_OS_WIN
        const HANDLE handle = HANDLE(::_get_osfhandle(fd));
        const bool pipe = ::GetFileType(handle) == FILE_TYPE_PIPE;
#endif
        for (;;) {
#ifndef Q_OS_WIN
            pollfd fds[2] = {{fd, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return Failed;
            }
            // Looked at before the source, so a stop wins even when bytes are waiting.
            if (fds[1].revents)
                return Stopped;
            const ssize_t count = ::read(fd, buffer, size_t(size));
#else
            // A read of a pipe cannot be woken: it is made only once bytes
            // wait (or the writer has gone, and the read ends at once).
            DWORD waiting = 0;
            if (pipe && ::PeekNamedPipe(handle, nullptr, 0, nullptr, &waiting, nullptr) && waiting == 0) {
                std::unique_lock<std::mutex> lock(mutex);
                // Works as the pause between two looks at the pipe, and stop() cuts it short.
                if (wake.wait_for(lock, std::chrono::milliseconds(5), [this] { return stopping; }))
                    return Stopped;
                continue;
            }
            const int count = ::_read(fd, buffer, unsigned(size));
#endif
            if (count < 0 && errno == EINTR)
                continue;
            if (isStopping())
                return Stopped;
            return count < 0 ? Failed : qint64(count);
        }
    }

    // Hands out a picture no sooner than its time; false once stopping.
    bool deliver(int number, const StoredPicture &picture)
    {
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (period.count() > 0) {
                wake.wait_until(lock, due, [this] { return stopping; });
                // Counting from the later of the two keeps a delay from being followed by a burst:
                // with a period of 100 ms, a picture due at 200 ms but ready at 350 ms puts the
                // next at 450 ms, not 300 ms.
                due = std::max(due, Clock::now()) + period;
            }
            if (stopping)
                return false;
        }
        // Outside the block above, because post() locks the same mutex, which is not recursive.
        post([number, picture](FrameReader *reader) { emit reader->frameRead(number, picture); });
        return true;
    }

    void broken(int first, int count, const QString &problem)
    {
        post([first, count, problem](FrameReader *reader) { emit reader->framesBroken(first, count, problem); });
    }

    void finish(const QString &error)
    {
        post([error](FrameReader *reader) { emit reader->finished(error); });
    }

    void run()
    {
        StopSignals::leaveToMainThread();
        // The first picture is due at once, whatever the rate.
        due = Clock::now();
        if (folder.isEmpty())
            readStream();
        else
            readFolder();
    }

    // Takes out all the pieces that one read completes before reading again. Broken pieces are
    // numbered as well, so a number is the piece's place in the stream.
    void readStream()
    {
        FrameSplitter splitter;
        int number = 0;
        // Broken pictures in a row for the same reason go out together.
        int brokenFirst = 0;
        int brokenCount = 0;
        QString brokenProblem;
        // If 3 and 4 fail alike and 5 fails differently, 5 sends out (3, 2) and opens a new run at
        // 5.
        auto addBroken = [&](const QString &problem) {
            if (brokenCount > 0 && problem == brokenProblem) {
                ++brokenCount;
                return;
            }
            if (brokenCount > 0)
                broken(brokenFirst, brokenCount, brokenProblem);
            brokenFirst = number;
            brokenCount = 1;
            brokenProblem = problem;
        };
        auto sendBroken = [&] {
            if (brokenCount > 0)
                broken(brokenFirst, brokenCount, brokenProblem);
            brokenCount = 0;
        };
        QByteArray buffer(ReadSize, Qt::Uninitialized);
        for (bool ended = false; !ended;) {
            // data() detaches the array, so bytes the splitter may still share are not overwritten
            // by the next read.
            const qint64 count = readSome(buffer.data(), buffer.size());
            if (count == Stopped)
                return;
            if (count == Failed) {
                finish(QString::fromLocal8Bit(std::strerror(errno)));
                return;
            }
            if (count == 0) {
                // Turns the unfinished rest into pieces, which the loop below still takes before
                // the outer loop ends.
                splitter.finish();
                ended = true;
            } else {
                splitter.append(buffer.left(int(count)));
            }
            FrameSplitter::Piece piece;
            while (splitter.takeNext(&piece)) {
                ++number;
                if (piece.kind == FrameSplitter::Kind::Broken) {
                    addBroken(piece.problem);
                    continue;
                }
                QBuffer buffer(&piece.bytes);
                buffer.open(QIODevice::ReadOnly);
                StoppableDevice device(&buffer, &readStop);
                const LibpngSilencer silencer;
                PictureReader reader;
                const StoredPicture picture = reader.readStored(&device);
                // Asked before the result is judged, so that a decoding cut off by a stop does not
                // count as a broken picture.
                if (isStopping())
                    return;
                if (picture.isNull()) {
                    addBroken(reader.errorString());
                    continue;
                }
                // The run of broken pictures goes first, to keep the signals in picture order.
                sendBroken();
                if (!deliver(number, PictureReader::asDisplayed(picture)))
                    return;
            }
            // Before waiting for more.
            sendBroken();
        }
        finish(QString());
    }

    void readFolder()
    {
        int number = 0;
        // The folder is listed once, at the start; files added later are not read.
        for (const QString &file : picturesIn(folder)) {
            if (isStopping())
                return;
            ++number;
            PictureSource source;
            source.setStop(&readStop);
            const StoredPicture picture = source.readRegularFile(file);
            if (isStopping())
                return;
            // Sent one by one, without joining runs, since each problem text carries its own file
            // name.
            if (picture.isNull())
                broken(number, 1, QStringLiteral("%1: %2").arg(QFileInfo(file).fileName(), source.problem()));
            else if (!deliver(number, picture))
                return;
        }
        finish(QString());
    }
};

FrameReader::FrameReader(QObject *parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
{
    // For queued connections to frameRead.
    qRegisterMetaType<StoredPicture>();
}

// Cuts the thread off from this object before it is gone.
FrameReader::~FrameReader()
{
    stop();
}

// Fills in Shared without a lock, which holds only while no thread runs. On failure Shared is left
// as it was.
bool FrameReader::open(const QString &source)
{
    m_error.clear();
    if (source == QLatin1String("-")) {
        m_shared->fd = 0;
#ifdef Q_OS_WIN
        ::_setmode(0, _O_BINARY);
#endif
        return true;
    }
    const QFileInfo info(source);
    if (info.isDir()) {
        if (!info.isReadable()) {
            m_error = QStringLiteral("cannot read the folder %1").arg(source);
            return false;
        }
        m_shared->folder = info.filePath();
        return true;
    }
#ifdef Q_OS_WIN
    const int fd = ::_open(QFile::encodeName(source).constData(), _O_RDONLY | _O_BINARY);
#else
    // Without waiting for a writer, should it be a named pipe; the reads then
    // wait, on the reader's thread.
    const int fd = ::open(CommandLineName::bytes(source).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
#endif
    if (fd < 0) {
        m_error = QStringLiteral("cannot read %1: %2").arg(source, CommandLineName::openError(source, errno));
        return false;
    }
    m_shared->fd = fd;
    m_shared->ownsFd = true;
    return true;
}

void FrameReader::start(double framesPerSecond)
{
    Shared &shared = *m_shared;
    // A second call while the thread exists changes nothing.
    if (shared.thread.joinable())
        return;
    // 25 pictures a second give 40,000,000 ns; with 0 the period stays zero and deliver() does not
    // wait.
    if (framesPerSecond > 0)
        shared.period = std::chrono::nanoseconds(qint64(1e9 / framesPerSecond));
#ifndef Q_OS_WIN
    // Made before the thread, which polls it. On failure finished() is emitted from within
    // start(), so connect to it beforehand.
    if (::pipe(shared.wakePipe) != 0) {
        emit finished(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
#endif
    // Set before the thread starts, as post() drops everything while it is null.
    shared.receiver = this;
    // The thread's own share keeps Shared alive when stop() detaches it and the reader is
    // destroyed.
    std::shared_ptr<Shared> kept = m_shared;
    shared.thread = std::thread([kept] {
        kept->run();
        kept->readStop.finished();
    });
}

// May be called again, as the destructor does after an explicit stop: once joined or detached, the
// thread is no longer joinable and the call returns early.
void FrameReader::stop()
{
    Shared &shared = *m_shared;
    {
        // Both change under one lock, so post() either has queued its event already or finds no
        // receiver.
        std::lock_guard<std::mutex> lock(shared.mutex);
        shared.stopping = true;
        shared.receiver = nullptr;
    }
    shared.readStop.raise();
    shared.wake.notify_all();
    if (!shared.thread.joinable())
        return;
#ifndef Q_OS_WIN
    // Its value does not matter, only that end 0 becomes readable. A joinable thread means that
    // start() has made the pipe.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(shared.wakePipe[1], &byte, 1);
#endif
    // Soon: a read is woken, a picture being decoded goes no further.
    if (shared.readStop.waitForReader())
        shared.thread.join();
    else
        shared.thread.detach();
}
