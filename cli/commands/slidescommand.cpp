/*
 * Takes the slide count and an optional delay and sends both to the board together. Text that is
 * no number or a bad delay ends the command before the port is opened; the range waits until
 * openWithPanel() has told how many slots the panel has.
 */
#include "slidescommand.h"

#include "argumentcheck.h"
#include "commandline.h"
#include "delayoption.h"
#include "exitcode.h"
#include "kitaccess.h"
#include "tavikcommands.h"

int SlidesCommand::run()
{
    int count = 0;
    QString error;
    const QString countText = m_commandLine.arguments().first();
    if (!ArgumentCheck::wholeNumber(QStringLiteral("slide count"), countText, &count, &error))
        return Output::fail(ExitCode::BadInput, error);
    DelayOption delay;
    if (!delay.read(m_commandLine))
        return ExitCode::BadInput;

    KitAccess kit(m_commandLine, m_stopSignals);
    const int result = kit.openWithPanel();
    if (result != ExitCode::Done)
        return result;
    const int slotCount = kit.panel().memorySlots();
    // The limit is one below the slot count: with 8 slots, 7 passes and 8 is refused.
    if (!ArgumentCheck::slideCountInRange(countText, count, slotCount, kit.modelName(), &error))
        return kit.refuse(error);
    const int sent
            = kit.sendAndFinish(QByteArrayList {TavikCommands::setSlideCount(count, slotCount)} + delay.writes());
    if (sent == ExitCode::Done)
        tellDone({{QStringLiteral("port"), kit.portShown()}, {QStringLiteral("model"), kit.modelName()},
                  {QStringLiteral("slides"), count}, {QStringLiteral("delay_s"), delay.seconds()}});
    return delay.stored(sent);
}
