/*
 * Tells a new problem at once and counts its repeats until flush() sums them up, called by add(),
 * the timer or the owner. The timer needs a running event loop, and destruction does not flush.
 */
#include "repeatedproblems.h"

#include "output.h"

RepeatedProblems::RepeatedProblems()
{
    m_tellLater.setSingleShot(true);
    QObject::connect(&m_tellLater, &QTimer::timeout, [this] { flush(); });
}

void RepeatedProblems::add(int first, int count, const QString &problem)
{
    if (problem != m_lastProblem || (m_untold == 0 && m_sinceTold.elapsed() >= IntervalMs)) {
        // Must come before m_lastProblem changes, as the untold frames belong to the old problem.
        flush();
        Output::error(QStringLiteral("frame %1 skipped: %2").arg(first).arg(problem));
        m_lastProblem = problem;
        m_sinceTold.start();
        ++first;
        --count;
    }
    if (count == 0)
        return;
    // After add(5, 4, problem) has told frame 5, 3 frames stay untold, the last being 8.
    m_untold += count;
    m_lastUntold = first + count - 1;
    if (m_sinceTold.elapsed() >= IntervalMs)
        flush();
    else if (!m_tellLater.isActive())
        m_tellLater.start(int(IntervalMs - m_sinceTold.elapsed()));
}

void RepeatedProblems::flush()
{
    if (m_untold == 1)
        Output::error(QStringLiteral("frame %1 skipped: %2").arg(m_lastUntold).arg(m_lastProblem));
    else if (m_untold > 1)
        Output::error(QStringLiteral("%1 more frames skipped up to frame %2: %3")
                              .arg(m_untold)
                              .arg(m_lastUntold)
                              .arg(m_lastProblem));
    if (m_untold > 0)
        m_sinceTold.start();
    m_untold = 0;
}
