#include "resetcommand.h"

#include "exitcode.h"
#include "kitaccess.h"
#include "tavikcommands.h"

int ResetCommand::run()
{
    KitAccess kit(m_commandLine, m_stopSignals);
    int result = kit.open();
    if (result != ExitCode::Done)
        return result;
    // The board restarts once it has the byte and drops the connection: once
    // the byte has left, that is the reset done, not a lost kit. A board that
    // keeps the connection is closed as after any command.
    result = kit.sendAndFinish({TavikCommands::resetBoard()});
    if (result == ExitCode::Done)
        tellDone({{QStringLiteral("port"), kit.portShown()}, {QStringLiteral("restarts"), true}});
    if (result == ExitCode::Done && !m_output.isJson())
        m_output.text(QStringLiteral("The board on %1 restarts and plays its slideshow until the first "
                                     "command; the connection ends.\n")
                              .arg(kit.portShown()));
    return result;
}
