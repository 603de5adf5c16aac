/*
 * Takes a run of steps from opening the kit to one exit code and one last message. open() must
 * come first, as it stores the text function that both interruption messages call. upload() is
 * start(), a send() for each step and end(); a command with its own loop calls start() and end()
 * itself.
 */
#include "uploadrun.h"

#include "commandline.h"
#include "exitcode.h"
#include "kitaccess.h"
#include "output.h"
#include "stopsignals.h"
#include "terminal.h"
#include "transfer.h"

UploadRun::UploadRun(KitAccess *kit, const CommandLine &commandLine, StopSignals &stopSignals)
    : m_kit(kit)
    , m_commandLine(commandLine)
    , m_stopSignals(stopSignals)
{
}

UploadRun::~UploadRun() = default;

int UploadRun::open(const DoneText &done)
{
    m_done = done;
    m_stopSignals.setCaught(StopSignals::Caught::Every);
    // What was done is said here.
    m_kit->tellInterruptions(false);
    const int result = m_kit->openWithPanel();
    // The second case is an interruption noticed only after the panel was read: the port is still
    // open then and must be closed. Other failures keep their own code.
    if (result == ExitCode::Interrupted || (result == ExitCode::Done && isInterrupted())) {
        m_kit->connection().closeAtOnce();
        return interrupted(0);
    }
    return result;
}

bool UploadRun::isInterrupted() const
{
    return m_kit->isInterrupted();
}

int UploadRun::upload(const QString &label, const QVector<UploadStep> &steps)
{
    const std::unique_ptr<Transfer> transfer = start(label, UploadStep::totalBytes(steps));
    for (const UploadStep &step : steps) {
        // The reason is not looked at here: the transfer remembers it, and end() turns it into the
        // exit code.
        if (!transfer->send(step))
            break;
    }
    return end(transfer.get());
}

std::unique_ptr<Transfer> UploadRun::start(const QString &label, qint64 total)
{
    return std::make_unique<Transfer>(&m_kit->connection(), &m_stopSignals, label, total,
                                      showsProgress(m_commandLine));
}

int UploadRun::end(Transfer *transfer)
{
    const bool sent = transfer->waitUntilSent();
    // Asked before the plain failure, because a port closed on request also leaves bytes unsent
    // and would be reported as a lost kit.
    if (transfer->isStoppedAtOnce())
        return stoppedAtOnce(*transfer);
    if (!sent)
        return m_kit->lostKit();
    const int result = m_kit->finish();
    if (result != ExitCode::Done)
        return result;
    // Comes after finish(), so a failure to close outranks the interruption. An interruption is
    // reported even when every step went out.
    if (transfer->isInterrupted())
        return interrupted(transfer->stepsSent());
    return ExitCode::Done;
}

int UploadRun::interrupted(int steps)
{
    // False because the step on its way was let finish: no half-sent one is left to tell of.
    return Output::fail(ExitCode::Interrupted, QStringLiteral("interrupted: ") + m_done(steps, false));
}

int UploadRun::stoppedAtOnce(const Transfer &transfer)
{
    // If the first step left whole and the second was cut after its picture, m_done gets 1 and
    // true.
    QString message = QStringLiteral("interrupted again: stopped at once; ")
                      + m_done(transfer.stepsSent(), transfer.isLastPictureSent());
    const qint64 missing = transfer.pictureBytesMissing();
    if (missing > 0)
        message += QStringLiteral(
                           "; the board now waits for %1 more picture bytes and takes whatever it "
                           "gets next as part of the picture: unplug the kit and plug it in again")
                           .arg(missing);
    return Output::fail(ExitCode::Interrupted, message);
}

bool UploadRun::showsProgress(const CommandLine &commandLine)
{
    return Terminal::isStderrTerminal() && !commandLine.quiet();
}
