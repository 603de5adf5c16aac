#include "slideshowcommand.h"

#include "argumentcheck.h"
#include "commandline.h"
#include "exitcode.h"
#include "imageencoder.h"
#include "kitaccess.h"
#include "pictureoptions.h"
#include "tavikcommands.h"
#include "transfer.h"

#include <QtGlobal>

int SlideshowCommand::run()
{
    if (!m_delay.read(m_commandLine) || !PictureOptions::read(m_commandLine, &m_encoding))
        return ExitCode::BadInput;
    // Every picture is read once before the kit is touched; they are read
    // again one by one while sending, so that only one is held at a time.
    // An interruption ends the reading: the kit is not reached then.
    for (const QString &name : m_commandLine.arguments()) {
        if (isInterrupted())
            break;
        if (m_pictures.read(name).isNull())
            return Output::fail(ExitCode::BadInput, m_pictures.errorString());
    }

    const int count = m_commandLine.arguments().size();
    const bool start = m_commandLine.isSet(QStringLiteral("start"));
    KitAccess kit(m_commandLine, m_stopSignals);
    UploadRun run(&kit, m_commandLine, m_stopSignals);
    const int result = run.open(doneText(start));
    if (result != ExitCode::Done)
        return result;
    QString error;
    if (!ArgumentCheck::slideCountInRange(QString::number(count), count, kit.panel().memorySlots(),
                                          kit.modelName(), &error))
        return kit.refuse(QStringLiteral("too many pictures: ") + error);
    const int sent = stored(send(&kit, &run, steps(kit, start)), start);
    if (sent == ExitCode::Done)
        tellDone({{QStringLiteral("port"), kit.portShown()}, {QStringLiteral("model"), kit.modelName()},
                  {QStringLiteral("pictures"), count}, {QStringLiteral("slides"), count},
                  {QStringLiteral("delay_s"), m_delay.seconds()}, {QStringLiteral("restarts"), start}});
    return sent;
}

QVector<UploadStep> SlideshowCommand::steps(const KitAccess &kit, bool start) const
{
    const int count = m_commandLine.arguments().size();
    const int slotCount = kit.panel().memorySlots();
    QVector<UploadStep> result;
    for (int slot = 0; slot < count; ++slot)
        result << UploadStep::pictureFor(kit.panel(), {TavikCommands::storeScreen(slot, slotCount)});
    QByteArrayList closing = QByteArrayList {TavikCommands::setSlideCount(count, slotCount)} + m_delay.writes();
    // The board plays its slideshow as it starts up: restarted, it plays at
    // once, and drops the connection, which is then no lost kit.
    if (start)
        closing << TavikCommands::resetBoard();
    result << UploadStep::commands(closing);
    return result;
}

int SlideshowCommand::send(KitAccess *kit, UploadRun *run, QVector<UploadStep> steps)
{
    const std::unique_ptr<Transfer> transfer
            = run->start(QStringLiteral("Uploading"), UploadStep::totalBytes(steps));
    const QStringList pictures = m_commandLine.arguments();
    for (int slot = 0; slot < pictures.size() && !transfer->isInterrupted(); ++slot) {
        const StoredPicture picture = m_pictures.read(pictures.at(slot));
        if (picture.isNull()) {
            // Changed since it was first read: what is queued still goes.
            transfer->waitUntilSent();
            if (transfer->isStoppedAtOnce())
                return run->stoppedAtOnce(*transfer);
            return kit->refuse(m_pictures.errorString());
        }
        steps[slot].setStream(ImageEncoder::encode(picture, kit->panel(), m_encoding));
        if (!transfer->send(steps.at(slot)))
            break;
    }
    // After a loss or an interruption nothing more is sent.
    transfer->send(steps.last());
    return run->end(transfer.get());
}

UploadRun::DoneText SlideshowCommand::doneText(bool start) const
{
    const int count = m_commandLine.arguments().size();
    const bool delayGiven = m_delay.isGiven();
    QString settings = delayGiven ? QStringLiteral("the slide count and the default slide delay")
                                  : QStringLiteral("the slide count");
    const QString unchanged = settings + (delayGiven ? QStringLiteral(" are") : QStringLiteral(" is"))
                              + QStringLiteral(" unchanged")
                              + (start ? QStringLiteral(", and the board was not restarted") : QString());
    if (start)
        settings += QStringLiteral("; the board restarts");
    return [count, settings, unchanged](int steps, bool) {
        if (steps == 0)
            return QStringLiteral("no slot was stored; ") + unchanged;
        const int stored = qMin(steps, count);
        const QString storedSlots
                = stored == 1 ? QStringLiteral("slot 1") : QStringLiteral("slots 1-%1").arg(stored);
        if (steps > count)
            return QStringLiteral("stored %1 of %2 and set %3").arg(storedSlots).arg(count).arg(settings);
        return QStringLiteral("stored %1 of %2; %3").arg(storedSlots).arg(count).arg(unchanged);
    };
}

int SlideshowCommand::stored(int result, bool start) const
{
    result = m_delay.stored(result);
    if (result != ExitCode::Done || m_output.isJson())
        return result;
    // The board plays its slideshow only as it starts up: the last line says so.
    if (start)
        m_output.text(QStringLiteral("The board restarts and plays the slideshow; the connection ends.\n"));
    else
        m_output.text(QStringLiteral("The board plays the slideshow when it starts up: to start it, unplug the "
                                     "kit and plug it in again, or run \"peltactl reset\".\n"));
    return ExitCode::Done;
}
