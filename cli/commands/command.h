#ifndef COMMAND_H
#define COMMAND_H

#include "output.h"

class CommandLine;

// One command of peltactl, made by the command table for the command line
// that names it. Everything that can be checked without the kit is checked
// before the port is opened; what needs the panel is checked right after the
// board has named its model, and then nothing more is sent.
class Command
{
public:
    explicit Command(const CommandLine &commandLine);
    virtual ~Command();

    Command(const Command &) = delete;
    Command &operator=(const Command &) = delete;

    // Carries the command out; the process's exit code (ExitCode).
    virtual int run() = 0;

protected:
    const CommandLine &m_commandLine;
    const Output m_output;
};

#endif // COMMAND_H
