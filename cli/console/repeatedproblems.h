#ifndef REPEATEDPROBLEMS_H
#define REPEATEDPROBLEMS_H

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

// Tells skipped frames on standard error without flooding it: the first frame
// of a problem at once, the same problem again at most once a second, with
// the number of frames it stands for.
class RepeatedProblems
{
public:
    static constexpr qint64 IntervalMs = 1000;

    RepeatedProblems();

    // Frames first to first + count - 1 were skipped for the problem.
    void add(int first, int count, const QString &problem);
    // Tells what has not been told yet.
    void flush();

private:
    QString m_lastProblem;
    int m_untold = 0;     // frames skipped for m_lastProblem since it was last told
    int m_lastUntold = 0; // the last of them
    QElapsedTimer m_sinceTold;
    QTimer m_tellLater;
};

#endif // REPEATEDPROBLEMS_H
