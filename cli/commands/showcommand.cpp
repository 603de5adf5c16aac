/*
 * Checks the arguments and reads the picture before opening the kit, then either uploads it once,
 * with its store in the same step, or hands it to watch(). There an event loop ties the parts
 * together: a change of the file starts a load, a loaded picture is offered to the uploader, and a
 * stop or a lost kit ends the loop. The encoding read at the start serves both ways.
 */
#include "showcommand.h"

#include "argumentcheck.h"
#include "commandline.h"
#include "exitcode.h"
#include "frameuploader.h"
#include "imageencoder.h"
#include "kitaccess.h"
#include "pictureloader.h"
#include "pictureoptions.h"
#include "picturewatcher.h"
#include "stopsignals.h"
#include "tavikcommands.h"
#include "uploadrun.h"

#include <QEventLoop>
#include <QTime>
#include <QTimer>

namespace {

// What an interruption left done: the step is the picture with its store.
UploadRun::DoneText showDone(bool storing, int slot)
{
    // Both values are captured by copy, as the text is asked for after showDone() has returned.
    return [storing, slot](int steps, bool pictureSent) {
        // One step is the picture and, with --slot, its store, so a finished step covers both.
        if (steps > 0)
            return storing ? QStringLiteral("the picture was shown and stored in slot %1").arg(slot)
                           : QStringLiteral("the picture was shown");
        if (pictureSent)
            return QStringLiteral("the picture was shown but not stored in slot %1").arg(slot);
        return storing ? QStringLiteral("the picture was neither shown nor stored in slot %1").arg(slot)
                       : QStringLiteral("the picture was not shown");
    };
}

} // namespace

int ShowCommand::run()
{
    int slot = 0;
    QString error;
    const bool storing = m_commandLine.isSet(QStringLiteral("slot"));
    const QString slotText = m_commandLine.value(QStringLiteral("slot"));
    if (storing && !ArgumentCheck::wholeNumber(QStringLiteral("slot"), slotText, &slot, &error))
        return Output::fail(ExitCode::BadInput, error);
    if (!PictureOptions::read(m_commandLine, &m_encoding))
        return ExitCode::BadInput;
    const QString file = m_commandLine.arguments().first();
    const bool watching = m_commandLine.isSet(QStringLiteral("watch"));
    if (watching && file == QLatin1String("-"))
        return Output::fail(ExitCode::BadInput, QStringLiteral("--watch needs a picture file, not standard input"));
    // Watching takes regular files only. Either way a bad picture ends the command before the kit
    // is opened.
    const StoredPicture picture = watching ? m_pictures.readRegularFile(file) : m_pictures.read(file);
    if (picture.isNull())
        return Output::fail(ExitCode::BadInput, m_pictures.errorString());

    KitAccess kit(m_commandLine, m_stopSignals);
    UploadRun run(&kit, m_commandLine, m_stopSignals);
    // show --watch ends on an interruption as on the end of its watching.
    kit.tellInterruptions(!watching);
    const int result = watching ? kit.openWithPanel() : run.open(showDone(storing, slot));
    // Interrupted while the kit was still opening, a watch counts as ended normally: it reports 0
    // uploads and returns Done.
    if (watching && result == ExitCode::Interrupted) {
        tellDone({{QStringLiteral("port"), kit.portShown()}, {QStringLiteral("model"), kit.modelName()},
                  {QStringLiteral("uploads"), 0}});
        return ExitCode::Done;
    }
    if (result != ExitCode::Done)
        return result;
    const int slotCount = kit.panel().memorySlots();
    // The range depends on the panel, so it can be checked only once the kit is open.
    if (storing && !ArgumentCheck::slotInRange(slotText, slot, slotCount, kit.modelName(), &error))
        return kit.refuse(error);

    // Slot 3 goes out as 2. Without --slot the list is empty and nothing follows the picture.
    const QByteArrayList store = storing ? QByteArrayList {TavikCommands::storeScreen(slot - 1, slotCount)}
                                         : QByteArrayList();
    if (watching)
        return watch(&kit, picture, store);
    const UploadStep step = UploadStep::picture(ImageEncoder::encode(picture, kit.panel(), m_encoding), store);
    const int sent = run.upload(QStringLiteral("Uploading"), {step});
    if (sent == ExitCode::Done)
        tellDone({{QStringLiteral("port"), kit.portShown()}, {QStringLiteral("model"), kit.modelName()},
                  {QStringLiteral("bytes"), step.size()},
                  {QStringLiteral("slot"), storing ? QJsonValue(slot) : QJsonValue()}});
    return sent;
}

// Runs until a stop or a lost kit. The lambdas share the locals by reference, which holds because
// they run inside loop.exec(), while this method is still on the stack.
int ShowCommand::watch(KitAccess *kit, const StoredPicture &first, const QByteArrayList &followUp)
{
    const QString file = m_commandLine.arguments().first();
    FrameUploader uploader(&kit->connection(), kit->panel(), m_encoding);
    uploader.setFollowUp(followUp);
    PictureWatcher watcher(file);
    // Read off the event loop: the file may turn into a named pipe, or hold
    // a picture that takes seconds to decode, and an interruption must still
    // be handled at once.
    PictureLoader loader;
    QEventLoop loop;
    bool stopped = false;
    bool failed = false;
    QObject::connect(&watcher, &PictureWatcher::changed, &loop, [&] {
        if (!stopped)
            loader.load(file);
    });
    // A load begun before the stop may end after it; its picture is then left out, so that no new
    // upload starts.
    QObject::connect(&loader, &PictureLoader::loaded, &loop, [&](const StoredPicture &picture) {
        if (!stopped)
            uploader.offer(picture);
    });
    // A file that cannot be read does not end the watching: the last picture stays, and the next
    // change tries again.
    QObject::connect(&loader, &PictureLoader::failed, &loop, [&](const QString &error) {
        if (!stopped)
            Output::error(error + QStringLiteral("; waiting for the next change"));
    });
    // Being idle is the normal state between changes; only after a stop does it end the loop.
    QObject::connect(&uploader, &FrameUploader::idle, &loop, [&] {
        if (stopped)
            loop.quit();
    });
    // A failure leaves at once, without waiting for the uploader to become idle.
    QObject::connect(&uploader, &FrameUploader::failed, &loop, [&] {
        failed = true;
        loop.quit();
    });
    // The waiting picture is dropped, but an upload under way is left to end, and idle then quits
    // the loop. With none under way the loop is quit here, since there is nothing to wait for.
    auto stop = [&] {
        stopped = true;
        uploader.dropWaiting();
        if (uploader.isIdle())
            loop.quit();
    };
    // The signals object outlives this method. With the loop as context the connection ends with
    // the loop, so a later signal cannot reach locals that are gone.
    QObject::connect(&m_stopSignals, &StopSignals::stopRequested, &loop, stop);
    // On a terminal, as the progress bar would be: what goes on, and each upload.
    if (UploadRun::showsProgress(m_commandLine)) {
        Output::errorLine(QStringLiteral("Watching %1: it is uploaded again whenever it changes. Ctrl+C stops.")
                                  .arg(file));
        QObject::connect(&uploader, &FrameUploader::uploaded, &loop, [&file](qint64 bytes) {
            Output::errorLine(QStringLiteral("%1  %2  %3 bytes")
                                      .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), file)
                                      .arg(bytes));
        });
    }
    // An interruption heard before is not told again.
    QTimer::singleShot(0, &loop, [&] {
        // This runs inside the loop because quit() has no effect before exec(): a stop made
        // earlier would be lost and the loop would run on.
        if (isInterrupted())
            stop();
        else
            uploader.offer(first);
    });
    loop.exec();
    // Tested first, as a lost kit has no connection left to finish.
    if (failed)
        return kit->lostKit();
    // The report waits for the result of finish(), so uploads are told only when the connection
    // ended well.
    const int result = kit->finish();
    if (result == ExitCode::Done)
        tellDone({{QStringLiteral("port"), kit->portShown()}, {QStringLiteral("model"), kit->modelName()},
                  {QStringLiteral("uploads"), uploader.shown()}});
    return result;
}
