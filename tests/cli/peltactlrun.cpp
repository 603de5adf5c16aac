#include "peltactlrun.h"

#include <QtTest>

void startPeltactl(QProcess *process, const QStringList &arguments, const PeltactlOptions &options)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "PELTA_PORT"})
        environment.remove(QLatin1String(name));
    for (auto it = options.environment.cbegin(); it != options.environment.cend(); ++it)
        environment.insert(it.key(), it.value());

    process->setProcessEnvironment(environment);
    if (!options.workingDirectory.isEmpty())
        process->setWorkingDirectory(options.workingDirectory);
    if (!options.standardInputFile.isEmpty())
        process->setStandardInputFile(options.standardInputFile);
    if (!options.standardErrorFile.isEmpty())
        process->setStandardErrorFile(options.standardErrorFile);
    process->start(QStringLiteral(PELTACTL_PATH), arguments);
    // Started for sure before the test looks: a program that is quick to
    // write to its kit can be seen at work while this process has not yet
    // taken the news of its start, when its state still says Starting and
    // it has no process id.
    process->waitForStarted(60000);
}

PeltactlRun runPeltactl(const QStringList &arguments, const PeltactlOptions &options)
{
    QProcess process;
    startPeltactl(&process, arguments, options);
    if (options.standardInputFile.isEmpty())
        process.closeWriteChannel();

    PeltactlRun run;
    // Generous: only reached when something hangs.
    run.finished = QTest::qWaitFor([&process] { return process.state() == QProcess::NotRunning; }, 60000);
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}
