#include "screencommand.h"

#include "argumentcheck.h"
#include "commandline.h"
#include "exitcode.h"
#include "kitaccess.h"
#include "tavikcommands.h"

ScreenCommand::ScreenCommand(const CommandLine &commandLine, StopSignals &stopSignals, Action action)
    : Command(commandLine, stopSignals)
    , m_action(action)
{
}

int ScreenCommand::run()
{
    QByteArray command = TavikCommands::clearScreen();
    if (m_action == Action::Fill) {
        QString color;
        QString error;
        if (!ArgumentCheck::color(m_commandLine.arguments().first(), &color, &error))
            return Output::fail(ExitCode::BadInput, error);
        command = TavikCommands::fillScreen(color);
    }
    KitAccess kit(m_commandLine, m_stopSignals);
    const int result = kit.open();
    if (result != ExitCode::Done)
        return result;
    return kit.sendAndFinish({command});
}
