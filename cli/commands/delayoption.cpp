/*
 * Turns the text of --delay into the write for the board, the value for JSON and, where rounding
 * to whole ticks moved the delay, a note held back until stored() gets a successful result.
 */
#include "delayoption.h"

#include "argumentcheck.h"
#include "commandline.h"
#include "exitcode.h"
#include "output.h"
#include "tavikcommands.h"

#include <cmath>

bool DelayOption::read(const CommandLine &commandLine)
{
    if (!commandLine.isSet(QStringLiteral("delay")))
        return true;
    const QString text = commandLine.value(QStringLiteral("delay"));
    int ticks = 0;
    QString error;
    if (!ArgumentCheck::delay(text, &ticks, &error)) {
        Output::error(error);
        return false;
    }
    m_writes = {TavikCommands::setDefaultDelay(ticks)};
    // The board counts in ticks: a delay between two is stored as the nearest.
    const double stored = ticks * TavikCommands::SecondsPerTick;
    m_seconds = Output::roundTo(stored, 2);
    // The margin absorbs floating-point error, so that a delay falling exactly on a tick raises no
    // note.
    if (std::fabs(stored - text.trimmed().toDouble()) > 1e-9)
        m_note = QStringLiteral("delay %1 s is stored as %2 s: the board keeps it in steps of %3 s")
                         .arg(text)
                         .arg(stored, 0, 'f', 2)
                         .arg(TavikCommands::SecondsPerTick, 0, 'f', 2);
    return true;
}

int DelayOption::stored(int result) const
{
    // After a failure the note would claim a delay was stored, so it is left out.
    if (result == ExitCode::Done && !m_note.isEmpty())
        Output::error(m_note);
    return result;
}
