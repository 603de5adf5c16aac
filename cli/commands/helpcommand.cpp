/*
 * Prints the general usage when no command is named, or one command's help once the command table
 * knows it.
 */
#include "helpcommand.h"

#include "commandline.h"
#include "commandtable.h"
#include "exitcode.h"

int HelpCommand::run()
{
    // value(0) gives an empty string without an argument, where first() would need one.
    const QString command = m_commandLine.arguments().value(0);
    if (command.isEmpty()) {
        m_output.text(CommandLine::helpText());
        return ExitCode::Done;
    }
    if (!CommandTable::find(command))
        return Output::fail(ExitCode::BadInput,
                            QStringLiteral("unknown command \"%1\"; see peltactl --help").arg(command));
    m_output.text(CommandLine::commandHelpText(command));
    return ExitCode::Done;
}
