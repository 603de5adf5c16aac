/*
 * Holds what the commands share: the command line, the stop signals and the output, and the final
 * say on the exit code after run().
 */
#include "command.h"

#include "commandline.h"
#include "exitcode.h"
#include "stopsignals.h"

// Keeps references only, so the command line and the stop signals must outlive the command.
Command::Command(const CommandLine &commandLine, StopSignals &stopSignals)
    : m_commandLine(commandLine)
    , m_stopSignals(stopSignals)
    , m_output(commandLine.json())
{
}

Command::~Command() = default;

int Command::finish(int result) const
{
    // Only Done is replaced: a command that failed keeps its own code even when it was interrupted
    // as well.
    if (result == ExitCode::Done && isInterrupted() && !endsInterrupted())
        return Output::fail(ExitCode::Interrupted, QStringLiteral("interrupted"));
    return result;
}

void Command::tellDone(const QJsonObject &object) const
{
    if (m_output.isJson())
        m_output.json(QJsonDocument(object));
}

bool Command::isInterrupted() const
{
    return m_stopSignals.count() > 0;
}
