#ifndef READSTOP_H
#define READSTOP_H

#include <atomic>
#include <condition_variable>
#include <mutex>

// Stops a thread that reads pictures, from another thread, at once and for
// good. A picture decoder cannot be cut short: given no more bytes, libjpeg
// still decodes to the last pixel, which for a large photo takes about as
// long as the whole picture. So once the stop is raised, the reading thread
// is held at its next read (StoppableDevice) for the rest of the program: it
// does nothing more there, and never again reaches Qt's picture plugins,
// which the program's end takes away. A thread that meets the stop anywhere
// else ends as usual.
//
// Being held in the middle of a picture, that thread may keep Qt's lock on
// finding a picture's format: a program raises the stop only as it ends.
class ReadStop
{
public:
    // On any thread.
    void raise() { m_raised = true; }
    bool isRaised() const { return m_raised.load(); }

    // On the reading thread, within a read, once the stop is raised.
    [[noreturn]] void hold();
    // On the reading thread, as the last thing it does.
    void finished();

    // After raise(), on the thread that stops: waits until the reading thread
    // has finished (true: it may be joined) or is held (false).
    bool waitForReader();

private:
    std::atomic<bool> m_raised{false};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_finished = false;
};

#endif // READSTOP_H
