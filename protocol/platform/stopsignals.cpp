#include "stopsignals.h"

#include "deferredstopsignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Changed by the handler, which may run on any thread: only lock-free atomics
// are safe there.
static_assert(ATOMIC_INT_LOCK_FREE == 2 && ATOMIC_BOOL_LOCK_FREE == 2,
              "the handler needs lock-free atomics");
std::atomic<int> interruptions {0};
std::atomic<bool> catchEvery {false};
std::atomic<bool> catchHangUps {false};

#ifdef Q_OS_WIN
// Set and read on the event loop's thread only.
StopSignals *current = nullptr;

BOOL WINAPI onConsoleEvent(DWORD type)
{
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT)
        return FALSE;
    // Not handled: the system ends the program, as usual.
    if (!catchEvery.load() && interruptions.load() > 0)
        return FALSE;
    interruptions.fetch_add(1);
    // The system calls this on a thread of its own.
    if (QCoreApplication *application = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
                application,
                [] {
                    if (current)
                        QMetaObject::invokeMethod(current, "deliver");
                },
                Qt::QueuedConnection);
    }
    return TRUE;
}
#else
int signalPipe[2] = {-1, -1};
struct sigaction defaultAction;
struct sigaction stopAction;

void onStopSignal(int)
{
    const int savedErrno = errno;
    interruptions.fetch_add(1);
    // Caught once: the next interruption ends the program, as usual.
    if (!catchEvery.load()) {
        ::sigaction(SIGINT, &defaultAction, nullptr);
        ::sigaction(SIGTERM, &defaultAction, nullptr);
        if (catchHangUps.load())
            ::sigaction(SIGHUP, &defaultAction, nullptr);
    }
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

void setAction(const struct sigaction &action)
{
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    if (catchHangUps.load())
        ::sigaction(SIGHUP, &action, nullptr);
}

void emptyPipe()
{
    char bytes[16];
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0) { }
}
#endif

} // namespace

StopSignals::StopSignals(QObject *parent)
    : StopSignals(Caught::First, parent)
{
}

StopSignals::StopSignals(Caught caught, QObject *parent)
    : QObject(parent)
{
    interruptions.store(0);
    catchEvery.store(caught == Caught::Every);
    catchHangUps.store(false);
#ifdef Q_OS_WIN
    current = this;
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
#else
    if (signalPipe[0] < 0) {
        if (::pipe(signalPipe) != 0)
            return;
        for (int fd : signalPipe) {
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        }
        std::memset(&defaultAction, 0, sizeof defaultAction);
        defaultAction.sa_handler = SIG_DFL;
        sigemptyset(&defaultAction.sa_mask);
        std::memset(&stopAction, 0, sizeof stopAction);
        stopAction.sa_handler = onStopSignal;
        sigemptyset(&stopAction.sa_mask);
        // Blocking calls go on; the event loop hears of it through the pipe.
        stopAction.sa_flags = SA_RESTART;
    }
    // Left over from an object before this one.
    emptyPipe();
    m_notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StopSignals::deliver);
    setAction(stopAction);
#endif
}

StopSignals::~StopSignals()
{
#ifdef Q_OS_WIN
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    current = nullptr;
#else
    if (m_notifier && !m_ignoring)
        setAction(defaultAction);
    catchHangUps.store(false);
#endif
}

void StopSignals::ignoreFromNowOn()
{
    m_ignoring = true;
#ifdef Q_OS_WIN
    // Ignored by the process as a whole, whatever handler comes or goes.
    SetConsoleCtrlHandler(nullptr, TRUE);
#else
    // The disposition is the process's: no thread of it is ended by one.
    struct sigaction ignore;
    std::memset(&ignore, 0, sizeof ignore);
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    setAction(ignore);
#endif
}

void StopSignals::setCaught(Caught caught)
{
    catchEvery.store(caught == Caught::Every);
#ifdef Q_OS_WIN
    Q_UNUSED(caught)
#else
    // A first interruption gave the default action back: caught again.
    if (m_notifier && !m_ignoring && (caught == Caught::Every || interruptions.load() == 0))
        setAction(stopAction);
#endif
}

void StopSignals::catchHangUp()
{
#ifndef Q_OS_WIN
    if (!m_notifier)
        return;
    // Started with hang-ups ignored (nohup): they stay ignored.
    struct sigaction current;
    if (::sigaction(SIGHUP, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
        return;
    catchHangUps.store(true);
    ::sigaction(SIGHUP, &stopAction, nullptr);
#endif
}

int StopSignals::count() const
{
    return interruptions.load();
}

void StopSignals::deliver()
{
#ifndef Q_OS_WIN
    emptyPipe();
#endif
    const int count = interruptions.load();
    const int before = m_delivered;
    m_delivered = count;
    if (before == 0 && count > 0)
        emit stopRequested();
    if (count > 1 && count > before)
        emit stopRequestedAgain();
}

void StopSignals::leaveToMainThread()
{
    DeferredStopSignals::holdForGood();
}
