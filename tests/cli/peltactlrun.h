#ifndef PELTACTLRUN_H
#define PELTACTLRUN_H

#include <QByteArray>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>

// One run of the real peltactl program.
struct PeltactlRun
{
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

struct PeltactlOptions
{
    QHash<QString, QString> environment; // added to a clean environment
    QString workingDirectory;
    QString standardInputFile; // empty: an empty pipe
    QString standardErrorFile; // empty: a pipe, read into PeltactlRun::err
};

// Starts peltactl as runPeltactl() does, but leaves its standard input open
// (unless a file is given) for the test to write to, and returns as soon as
// the program runs.
void startPeltactl(QProcess *process, const QStringList &arguments, const PeltactlOptions &options = {});

// Runs peltactl to its end. This process's event loop keeps running
// meanwhile, so that a kit served here answers. The program never sees a
// display (no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM) nor PELTA_PORT
// unless given.
PeltactlRun runPeltactl(const QStringList &arguments, const PeltactlOptions &options = {});

#endif // PELTACTLRUN_H
