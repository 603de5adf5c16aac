/*
 * Passes one of two outcomes, held or finished, from the reading thread to the stopping one under
 * a mutex.
 */
#include "readstop.h"

void ReadStop::hold()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_held = true;
    m_changed.notify_all();
    // A wait can wake spuriously, so it is repeated; waiting releases the mutex for
    // waitForReader().
    for (;;)
        m_changed.wait(lock);
}

void ReadStop::finished()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_finished = true;
    m_changed.notify_all();
}

bool ReadStop::waitForReader()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_held || m_finished; });
    return m_finished;
}
