#ifndef UPLOADRUN_H
#define UPLOADRUN_H

#include "uploadstep.h"

#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class CommandLine;
class KitAccess;
class StopSignals;
class Transfer;

// The uploads of show, slideshow and restore: their steps sent with a
// progress bar, and an interruption ended cleanly. After the first one the
// step on its way finishes and nothing more is sent; a second closes the port
// at once. Either way the last words say what was done.
class UploadRun
{
public:
    // What an interruption left done: a number of whole steps, and whether
    // the picture of the next one went whole (when a second interruption cut
    // that step short).
    using DoneText = std::function<QString(int steps, bool nextPictureSent)>;

    UploadRun(KitAccess *kit, const CommandLine &commandLine, StopSignals &stopSignals);
    ~UploadRun();

    // KitAccess::openWithPanel(), with every interruption caught from here
    // on: one that came before, or while the board is asked for its panel,
    // ends the command at once.
    int open(const DoneText &done);
    // Interrupted, or a first interruption already came.
    bool isInterrupted() const;

    // The steps sent, one after the other; the exit code reported.
    int upload(const QString &label, const QVector<UploadStep> &steps);
    // For a command that hands over its steps itself, for so many bytes in
    // all; ended by end().
    std::unique_ptr<Transfer> start(const QString &label, qint64 total);
    // The wait for the last step to leave, the port closed, and the exit code
    // reported: an interruption's among them.
    int end(Transfer *transfer);
    // A second interruption closed the port: what was done, and what the
    // board still waits for.
    int stoppedAtOnce(const Transfer &transfer);

    // A progress bar goes to standard error when it is a terminal, unless --quiet.
    static bool showsProgress(const CommandLine &commandLine);

private:
    int interrupted(int steps);

    KitAccess *m_kit;
    const CommandLine &m_commandLine;
    StopSignals &m_stopSignals;
    DoneText m_done;
};

#endif // UPLOADRUN_H
