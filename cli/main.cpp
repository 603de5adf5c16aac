// peltactl: drives an Orva Pelta dev kit from the command line and from scripts.

#include "command.h"
#include "commandline.h"
#include "commandtable.h"
#include "exitcode.h"
#include "output.h"
#include "peltaversion.h"

#include <QCoreApplication>
#include <QLoggingCategory>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("peltactl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PELTA_VERSION));
    // The library's debug lines are for developers, and the picture decoders'
    // complaints are said once more in peltactl's own error lines;
    // QT_LOGGING_RULES brings them back.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false\n"
                                                    "default.warning=false\n"
                                                    "qt.gui.imageio.warning=false"));

    CommandLine commandLine;
    if (!commandLine.parse(QCoreApplication::arguments()))
        return Output::fail(ExitCode::BadInput, commandLine.errorString());
    const Output output(false);
    if (commandLine.isHelpRequested()) {
        output.text(commandLine.command().isEmpty()
                            ? CommandLine::helpText()
                            : CommandLine::commandHelpText(commandLine.command()));
        return ExitCode::Done;
    }
    if (commandLine.isVersionRequested()) {
        output.text(QStringLiteral("peltactl %1\n").arg(QCoreApplication::applicationVersion()));
        return ExitCode::Done;
    }
    // The command line names a command of the table.
    return CommandTable::find(commandLine.command())->create(commandLine)->run();
}
