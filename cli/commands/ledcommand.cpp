/*
 * Turns the argument into one or two board commands, sends them to the kit and reports what was
 * done. The argument is checked before the kit is opened, so a bad one never reaches the port. The
 * JSON object is filled alongside the commands but told only after they were sent and the kit was
 * finished.
 */
#include "ledcommand.h"

#include "argumentcheck.h"
#include "commandline.h"
#include "exitcode.h"
#include "kitaccess.h"
#include "tavikcommands.h"

int LedCommand::run()
{
    const QString argument = m_commandLine.arguments().first();
    // Case and outer blanks don't matter for the two words, so " ON " works; anything else is
    // checked as a current.
    const QString state = argument.trimmed().toLower();
    QByteArrayList commands;
    QJsonObject done;
    if (state == QLatin1String("on") || state == QLatin1String("off")) {
        commands << (state == QLatin1String("on") ? TavikCommands::turnLEDOn() : TavikCommands::turnLEDOff());
        done.insert(QStringLiteral("led"), state);
    } else {
        double milliamps = 0;
        QString error;
        if (!ArgumentCheck::current(argument, &milliamps, &error))
            return Output::fail(ExitCode::BadInput, error);
        commands << TavikCommands::setLEDCurrent(milliamps);
        const bool asDefault = m_commandLine.isSet(QStringLiteral("default"));
        if (asDefault)
            commands << TavikCommands::setDefaultCurrent(milliamps);
        // As sent: in whole microamperes.
        done.insert(QStringLiteral("current_ma"), TavikCommands::currentToMicroamps(milliamps) / 1000.0);
        done.insert(QStringLiteral("default"), asDefault);
    }
    KitAccess kit(m_commandLine, m_stopSignals);
    int result = kit.open();
    if (result == ExitCode::Done)
        result = kit.sendAndFinish(commands);
    if (result == ExitCode::Done) {
        done.insert(QStringLiteral("port"), kit.portShown());
        tellDone(done);
    }
    return result;
}
