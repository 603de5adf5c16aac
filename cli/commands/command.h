#ifndef COMMAND_H
#define COMMAND_H

#include "output.h"

#include <QJsonObject>

class CommandLine;
class StopSignals;

// One command of peltactl, made by the command table for the command line
// that names it. Everything that can be checked without the kit is checked
// before the port is opened; what needs the panel is checked right after the
// board has named its model, and then nothing more is sent.
//
// Interruptions (Ctrl+C, SIGTERM) are caught from the start of the program.
// A command that tells what an interruption left done (endsInterrupted())
// ends on it as it says; any other ends with ExitCode::Interrupted, nothing
// more sent.
class Command
{
public:
    Command(const CommandLine &commandLine, StopSignals &stopSignals);
    virtual ~Command();

    Command(const Command &) = delete;
    Command &operator=(const Command &) = delete;

    // Carries the command out; the process's exit code (ExitCode).
    virtual int run() = 0;
    // The exit code once run() has returned it: an interruption that the
    // command did not end on itself ends it now.
    int finish(int result) const;

protected:
    // The command tells itself what an interruption left done.
    virtual bool endsInterrupted() const { return false; }
    bool isInterrupted() const;
    // With --json: the object that says what was done.
    void tellDone(const QJsonObject &object) const;

    const CommandLine &m_commandLine;
    StopSignals &m_stopSignals;
    const Output m_output;
};

#endif // COMMAND_H
