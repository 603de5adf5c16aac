/*
 * Sends a single command to the board, a clear or a fill, as the action given to the constructor
 * decides. A clear needs nothing but the open kit; a fill first checks its colour and opens the
 * panel only where the colour calls for it.
 */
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
    KitAccess kit(m_commandLine, m_stopSignals);
    if (m_action == Action::Clear) {
        int result = kit.open();
        if (result == ExitCode::Done)
            result = kit.sendAndFinish({TavikCommands::clearScreen()});
        if (result == ExitCode::Done)
            tellDone({{QStringLiteral("port"), kit.portShown()}, {QStringLiteral("cleared"), true}});
        return result;
    }

    QString color;
    QString error;
    // Checked before the kit is opened, so a bad colour sends nothing.
    if (!ArgumentCheck::color(m_commandLine.arguments().first(), &color, &error))
        return Output::fail(ExitCode::BadInput, error);
    // Black and white look the same on every panel; any other colour needs
    // to know whether the panel has colours at all.
    const bool blackOrWhite = color == QLatin1String("Black") || color == QLatin1String("White");
    int result = blackOrWhite ? kit.open() : kit.openWithPanel();
    if (result == ExitCode::Done)
        result = kit.sendAndFinish({TavikCommands::fillScreen(color)});
    if (result != ExitCode::Done)
        return result;
    QString shows = color;
    // The order of the tests matters: for black and white the panel was not asked for. Red on a
    // monochrome panel is still sent and reported as Red, with "shows" saying White.
    if (!blackOrWhite && !kit.panel().isRGB) {
        shows = QStringLiteral("White");
        Output::error(QStringLiteral("%1 is monochrome: %2 shows as white").arg(kit.modelName(), color.toLower()));
    }
    tellDone({{QStringLiteral("port"), kit.portShown()}, {QStringLiteral("color"), color},
              {QStringLiteral("shows"), shows}});
    return result;
}
