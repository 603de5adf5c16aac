/*
 * Asks for consent, opens the kit with its panel, turns the factory folder for that panel into
 * upload steps and sends them, the last step holding the settings and the restart. The picture
 * count lives in run() and is shared by pointer with the text for interruptions, since that text
 * is handed over before the panel, and so the count, is known. The closing report follows only a
 * result of Done; any other result goes back to the caller as it came.
 */
#include "restorecommand.h"

#include "commandline.h"
#include "exitcode.h"
#include "factoryimages.h"
#include "kitaccess.h"
#include "restoresequence.h"
#include "tavikcommands.h"
#include "terminal.h"
#include "uploadrun.h"

namespace {

const char RestoreQuestion[] = "Restore the factory images? This erases the pictures and settings "
                               "on the board, and the board restarts. [y/N] ";

// What an interrupted restore of so many pictures left done: a step for each
// factory picture and its slot, then one for the settings and the restart.
UploadRun::DoneText restoreDone(const int *pictures)
{
    // The pointer is followed when the text is asked for, so a count filled in later is seen; the
    // int must outlive the UploadRun. With 10 pictures, 3 steps give "slots 1-3 of 10", 10 steps
    // still lack the settings, and 11 are the whole restore.
    return [pictures](int steps, bool) {
        if (steps == 0)
            return QStringLiteral("nothing was restored; the slots and settings are unchanged");
        if (steps > *pictures)
            return QStringLiteral("the restore was complete; the board restarts");
        const QString storedSlots
                = steps == 1 ? QStringLiteral("slot 1") : QStringLiteral("slots 1-%1").arg(steps);
        return QStringLiteral("restored %1 of %2 with the factory pictures; the other slots, the "
                              "slide count, the default slide delay and the default LED current "
                              "are unchanged, and the board did not restart")
                .arg(storedSlots)
                .arg(*pictures);
    };
}

} // namespace

int RestoreCommand::run()
{
    if (!m_commandLine.isSet(QStringLiteral("yes"))) {
        // Without a terminal nobody can answer, so this ends before the kit is opened.
        if (!Terminal::isStdinTerminal())
            return Output::fail(ExitCode::BadInput,
                                QStringLiteral("restore erases the board and asks first: run it on a "
                                               "terminal, or confirm with --yes"));
        // Case and blanks around the answer do not matter; an empty answer cancels, as the capital
        // N in the question says.
        const QString answer = Terminal::ask(QLatin1String(RestoreQuestion)).trimmed().toLower();
        if (answer != QLatin1String("y") && answer != QLatin1String("yes"))
            return Output::fail(ExitCode::BadInput, QStringLiteral("restore cancelled; nothing was sent"));
    }

    // How many pictures there are is known once the panel is.
    int pictures = 0;
    KitAccess kit(m_commandLine, m_stopSignals);
    UploadRun run(&kit, m_commandLine, m_stopSignals);
    // The count is still 0 here. A text for zero steps is right all the same, as that case is
    // tested before the count is read.
    const int opened = run.open(restoreDone(&pictures));
    if (opened != ExitCode::Done)
        return opened;
    const ModelInfo &panel = kit.panel();
    const QString folder = FactoryImages::folderFor(panel.width, panel.height, panel.isRGB);
    if (folder.isEmpty())
        return kit.refuse(QStringLiteral("%1 has no factory pictures to restore").arg(kit.modelName()));
    const QVector<UploadStep> steps = RestoreSequence::steps(folder, panel, panel.memorySlots());
    // The last step is no picture: 11 steps mean 10 pictures. Set before upload(), during which an
    // interruption may need the count.
    pictures = steps.size() - 1;
    // The board resets after the last byte and drops the connection: once
    // every byte has left, that is the restore done, not a lost kit.
    const int result = run.upload(QStringLiteral("Restoring"), steps);
    if (result == ExitCode::Done)
        tellRestored(kit, pictures);
    return result;
}

void RestoreCommand::tellRestored(const KitAccess &kit, int pictures) const
{
    // As the restore stores them.
    const int slides = TavikCommands::clampSlideCount(pictures, kit.panel().memorySlots());
    // The delay is kept in ticks, while the report speaks of seconds.
    const double delay = RestoreSequence::DefaultDelayTicks * TavikCommands::SecondsPerTick;
    const double current = RestoreSequence::DefaultCurrentMilliamps;
    tellDone({{QStringLiteral("port"), kit.portShown()}, {QStringLiteral("model"), kit.modelName()},
              {QStringLiteral("pictures"), pictures}, {QStringLiteral("slides"), slides},
              {QStringLiteral("delay_s"), delay}, {QStringLiteral("current_ma"), current},
              {QStringLiteral("restarts"), true}});
    if (m_output.isJson() || m_commandLine.quiet())
        return;
    // The first arg() fills both places of %1, so five calls fill six places.
    m_output.text(QStringLiteral("Restored %1 factory pictures of %2 into slots 1-%1; slide count %3, default "
                                 "slide delay %4 s, default LED current %5 mA. The board restarts and plays them; "
                                 "the connection ends.\n")
                          .arg(pictures)
                          .arg(kit.modelName())
                          .arg(slides)
                          .arg(delay, 0, 'f', 2)
                          .arg(current, 0, 'f', 1));
}
