/*
 * Counts opens and closes of one file through a single inotify descriptor that lives as long as
 * the object, while watch() and stop() swap the watch on it. The event loop calls readEvents(),
 * which drains the queue and hands the new count to setOpens(), the one place that changes the
 * state and signals it.
 */
#include "portwatcher.h"

#include <QFile>
#include <QSocketNotifier>

#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#include <unistd.h>
#endif

PortWatcher::PortWatcher(QObject *parent)
    : QObject(parent)
{
#ifdef Q_OS_LINUX
    // Non-blocking, since readEvents() reads until nothing is left and would otherwise stall the
    // event loop.
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd >= 0) {
        auto *notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, &PortWatcher::readEvents);
    }
#endif
}

PortWatcher::~PortWatcher()
{
#ifdef Q_OS_LINUX
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

bool PortWatcher::watch(const QString &path)
{
    // Resets the count too, so listeners hear of a close if the old file was open.
    stop();
#ifdef Q_OS_LINUX
    if (m_fd < 0)
        return false;
    m_watch = ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(),
                                  IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE);
    if (m_watch < 0)
        return false;
    setOpens(0, true);
    return true;
#else
    Q_UNUSED(path);
    return false;
#endif
}

void PortWatcher::stop()
{
#ifdef Q_OS_LINUX
    if (m_watch >= 0)
        ::inotify_rm_watch(m_fd, m_watch);
#endif
    m_watch = -1;
    setOpens(0, false);
}

void PortWatcher::readEvents()
{
#ifdef Q_OS_LINUX
    alignas(inotify_event) char buffer[4096];
    // Worked on as copies, so an open and its close in one batch raise no signal.
    int opens = m_opens;
    bool known = m_known;
    for (;;) {
        const ssize_t count = ::read(m_fd, buffer, sizeof buffer);
        if (count <= 0)
            break;
        for (ssize_t at = 0; at < count;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            // Tested before the descriptor, because an overflow event belongs to no watch. The
            // count then stays unknown until watch() succeeds again.
            if (event->mask & IN_Q_OVERFLOW) {
                known = false;
                continue;
            }
            // Events of a file watched before are late and tell nothing now.
            if (event->wd != m_watch)
                continue;
            if (event->mask & IN_OPEN)
                ++opens;
            // A descriptor opened before the watch can still close, so the count stops at 0.
            if (event->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE))
                opens = qMax(0, opens - 1);
        }
    }
    setOpens(opens, known);
#endif
}

void PortWatcher::setOpens(int opens, bool known)
{
    const bool wasOpen = isOpen();
    m_opens = opens;
    m_known = known;
    if (isOpen() != wasOpen)
        emit openChanged(isOpen());
}
