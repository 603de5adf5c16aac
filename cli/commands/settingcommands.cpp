// The LED front light, the factory restore and the board's restart.

#include "commands.h"

#include "argumentcheck.h"
#include "commandline.h"
#include "factoryimages.h"
#include "restoresequence.h"
#include "tavikcommands.h"
#include "terminal.h"

#include <QtGlobal>

namespace {

const char RestoreQuestion[] = "Restore the factory images? This erases the pictures and settings "
                               "on the board, and the board restarts. [y/N] ";

} // namespace

int Commands::led()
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
            return fail(BadInput, error);
        commands << TavikCommands::setLEDCurrent(milliamps);
        if (m_commandLine.isSet(QStringLiteral("default")))
            commands << TavikCommands::setDefaultCurrent(milliamps);
    }
    const int result = openKit();
    if (result != Done)
        return result;
    return sendAndFinish(commands);
}

int Commands::restore()
{
    if (!m_commandLine.isSet(QStringLiteral("yes"))) {
        if (!Terminal::isStdinTerminal())
            return fail(BadInput, QStringLiteral("restore erases the board and asks first: run it on a "
                                                 "terminal, or confirm with --yes"));
        const QString answer = Terminal::ask(QLatin1String(RestoreQuestion)).trimmed().toLower();
        if (answer != QLatin1String("y") && answer != QLatin1String("yes"))
            return fail(BadInput, QStringLiteral("restore cancelled; nothing was sent"));
    }

    // A step for each factory picture and its slot, then one for the
    // settings and the restart; how many pictures there are is known once the
    // panel is.
    int pictures = 0;
    const DoneText done = [&pictures](int steps, bool) {
        if (steps == 0)
            return QStringLiteral("nothing was restored; the slots and settings are unchanged");
        if (steps > pictures)
            return QStringLiteral("the restore was complete; the board restarts");
        const QString storedSlots
                = steps == 1 ? QStringLiteral("slot 1") : QStringLiteral("slots 1-%1").arg(steps);
        return QStringLiteral("restored %1 of %2 with the factory pictures; the other slots, the "
                              "slide count, the default slide delay and the default LED current "
                              "are unchanged, and the board did not restart")
                .arg(storedSlots)
                .arg(pictures);
    };
    const int result = openUploadKit(done);
    if (result != Done)
        return result;
    const QString folder = FactoryImages::folderFor(m_panel.width, m_panel.height, m_panel.isRGB);
    if (folder.isEmpty())
        return refuse(QStringLiteral("%1 has no factory pictures to restore").arg(m_modelName));
    const QByteArrayList writes = RestoreSequence::writes(folder, m_panel, m_panel.memorySlots());
    pictures = FactoryImages::pictureNames(folder).size();
    QList<QByteArrayList> steps;
    for (int picture = 0; picture < pictures; ++picture)
        steps << writes.mid(picture * RestoreSequence::WritesPerPicture,
                            RestoreSequence::WritesPerPicture);
    steps << writes.mid(pictures * RestoreSequence::WritesPerPicture);
    // The board resets after the last byte and drops the connection: once
    // every byte has left, that is the restore done, not a lost kit.
    return upload(QStringLiteral("Restoring"), steps);
}

int Commands::reset()
{
    int result = openKit();
    if (result != Done)
        return result;
    // The board restarts once it has the byte and drops the connection: once
    // the byte has left, that is the reset done, not a lost kit. A board that
    // keeps the connection is closed as after any command.
    result = sendAndFinish({TavikCommands::resetBoard()});
    if (result == Done && !m_output.isJson())
        m_output.text(QStringLiteral("The board on %1 restarts and plays its slideshow until the first "
                                     "command; the connection ends.\n")
                              .arg(m_portShown));
    return result;
}
