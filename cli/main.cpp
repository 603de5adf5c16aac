// peltactl: drives an Orva Pelta dev kit from the command line and from scripts.

#include "command.h"
#include "commandline.h"
#include "commandtable.h"
#include "deferredstopsignals.h"
#include "exitcode.h"
#include "output.h"
#include "peltaversion.h"
#include "stopsignals.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <memory>

int main(int argc, char *argv[])
{
    // Held while the application is made (it loads the locale, some
    // milliseconds), then caught from there on, so that however early an
    // interruption comes, the command ends on it as it should: it says what
    // was done, and a command that shows pictures as they come ends as at the
    // end of its input.
    auto held = std::make_unique<DeferredStopSignals>();
    QCoreApplication app(argc, argv);
    StopSignals stopSignals;
    held.reset();
    QCoreApplication::setApplicationName(QStringLiteral("peltactl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PELTA_VERSION));
    // The library's debug lines are for developers, and the picture decoders'
    // complaints are said once more in peltactl's own error lines (Qt 6's
    // decoders have categories of their own, qt.gui.imageio.jpeg for one);
    // QT_LOGGING_RULES brings them back.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false\n"
                                                    "default.warning=false\n"
                                                    "qt.gui.imageio*.warning=false"));

    CommandLine commandLine;
    const bool parsed = commandLine.parse(QCoreApplication::arguments());
    // A script that asked for JSON gets it for a usage error too.
    Output::setJsonResults(commandLine.json() || QCoreApplication::arguments().contains(QStringLiteral("--json")));
    if (!parsed)
        return Output::end(Output::fail(ExitCode::BadInput, commandLine.errorString()));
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
    const std::unique_ptr<Command> command = CommandTable::find(commandLine.command())->create(commandLine, stopSignals);
    const int exitCode = command->finish(command->run());
    // Done: an interruption from here on, while the program says how it went
    // and tears down, changes nothing.
    stopSignals.ignoreFromNowOn();
    return Output::end(exitCode);
}
