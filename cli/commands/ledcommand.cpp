#include "ledcommand.h"

#include "argumentcheck.h"
#include "commandline.h"
#include "exitcode.h"
#include "kitaccess.h"
#include "tavikcommands.h"

int LedCommand::run()
{
    const QString argument = m_commandLine.arguments().first();
    const QString state = argument.trimmed().toLower();
    QByteArrayList commands;
    if (state == QLatin1String("on")) {
        commands << TavikCommands::turnLEDOn();
    } else if (state == QLatin1String("off")) {
        commands << TavikCommands::turnLEDOff();
    } else {
        double milliamps = 0;
        QString error;
        if (!ArgumentCheck::current(argument, &milliamps, &error))
            return Output::fail(ExitCode::BadInput, error);
        commands << TavikCommands::setLEDCurrent(milliamps);
        if (m_commandLine.isSet(QStringLiteral("default")))
            commands << TavikCommands::setDefaultCurrent(milliamps);
    }
    KitAccess kit(m_commandLine, m_stopSignals);
    const int result = kit.open();
    if (result != ExitCode::Done)
        return result;
    return kit.sendAndFinish(commands);
}
