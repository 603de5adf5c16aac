#ifndef PROGRESSBAR_H
#define PROGRESSBAR_H

#include <QString>
#include <QtGlobal>

#include <cstdio>

// A one-line progress bar of bytes sent on standard error, redrawn in place.
// Shown only on a terminal, and never when switched off: a script that reads
// standard error sees nothing of it.
class ProgressBar
{
public:
    ProgressBar(const QString &label, qint64 total, bool enabled);
    ~ProgressBar();

    void update(qint64 sent);
    // Ends the line; further updates are ignored.
    void finish();

private:
    void draw(qint64 sent);

    QString m_label;
    qint64 m_total = 0;
    bool m_shown = false;
    bool m_finished = false;
    int m_lastPermille = -1;
};

#endif // PROGRESSBAR_H
