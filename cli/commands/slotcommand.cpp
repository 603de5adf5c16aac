/*
 * Stores the screen in one slot or recalls one, as fixed when the command is built, by a single
 * write to the board. The slot is parsed before the port is opened and checked against the panel
 * once openWithPanel() has succeeded.
 */
#include "slotcommand.h"

#include "argumentcheck.h"
#include "commandline.h"
#include "exitcode.h"
#include "kitaccess.h"
#include "tavikcommands.h"

SlotCommand::SlotCommand(const CommandLine &commandLine, StopSignals &stopSignals, Action action)
    : Command(commandLine, stopSignals)
    , m_action(action)
{
}

int SlotCommand::run()
{
    int slot = 0;
    QString error;
    const QString slotText = m_commandLine.arguments().first();
    if (!ArgumentCheck::wholeNumber(QStringLiteral("slot"), slotText, &slot, &error))
        return Output::fail(ExitCode::BadInput, error);

    KitAccess kit(m_commandLine, m_stopSignals);
    const int result = kit.openWithPanel();
    if (result != ExitCode::Done)
        return result;
    const int slotCount = kit.panel().memorySlots();
    // Keeps slot within 1 to slotCount, so that slot - 1 below runs from 0 to slotCount - 1: of 8
    // slots, the last goes out as 7.
    if (!ArgumentCheck::slotInRange(slotText, slot, slotCount, kit.modelName(), &error))
        return kit.refuse(error);
    // From 0 on the wire.
    const QByteArray command = m_action == Action::Store ? TavikCommands::storeScreen(slot - 1, slotCount)
                                                         : TavikCommands::recallScreen(slot - 1, slotCount);
    const int sent = kit.sendAndFinish({command});
    if (sent == ExitCode::Done)
        tellDone({{QStringLiteral("port"), kit.portShown()}, {QStringLiteral("model"), kit.modelName()},
                  {QStringLiteral("slot"), slot}});
    return sent;
}
