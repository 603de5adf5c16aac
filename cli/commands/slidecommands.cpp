// The slideshow: the slide count and delay, and pictures into the slots.

#include "commands.h"

#include "argumentcheck.h"
#include "commandline.h"
#include "imageencoder.h"
#include "restoresequence.h"
#include "tavikcommands.h"
#include "transfer.h"

#include <QtGlobal>

int Commands::slides()
{
    int count = 0;
    QString error;
    const QString countText = m_commandLine.arguments().first();
    if (!ArgumentCheck::wholeNumber(QStringLiteral("slide count"), countText, &count, &error))
        return fail(BadInput, error);
    QByteArrayList delay;
    if (!readDelay(&delay))
        return BadInput;

    const int result = openPanelKit();
    if (result != Done)
        return result;
    const int slotCount = m_panel.memorySlots();
    if (!ArgumentCheck::slideCountInRange(countText, count, slotCount, m_modelName, &error))
        return refuse(error);
    return settingsStored(
            sendAndFinish(QByteArrayList {TavikCommands::setSlideCount(count, slotCount)} + delay));
}

int Commands::slideshow()
{
    QByteArrayList delay;
    if (!readDelay(&delay) || !readEncoding())
        return BadInput;
    // Every picture is read once before the kit is touched; they are read
    // again one by one while sending, so that only one is held at a time.
    const QStringList pictures = m_commandLine.arguments();
    for (const QString &name : pictures) {
        if (m_pictures.read(name).isNull())
            return fail(BadInput, m_pictures.errorString());
    }

    const int count = pictures.size();
    const bool start = m_commandLine.isSet(QStringLiteral("start"));
    const int result = openUploadKit(slideshowDone(count, !delay.isEmpty(), start));
    if (result != Done)
        return result;
    const int slotCount = m_panel.memorySlots();
    QString error;
    if (!ArgumentCheck::slideCountInRange(QString::number(count), count, slotCount, m_modelName,
                                          &error))
        return refuse(QStringLiteral("too many pictures: ") + error);

    const QByteArray upload = TavikCommands::imageUpload();
    QByteArrayList closing
            = QByteArrayList {TavikCommands::setSlideCount(count, slotCount)} + delay;
    // The board plays its slideshow as it starts up: restarted, it plays at
    // once, and drops the connection, which is then no lost kit.
    if (start)
        closing << TavikCommands::resetBoard();
    qint64 total = RestoreSequence::totalBytes(closing);
    for (int slot = 0; slot < count; ++slot)
        total += upload.size() + m_panel.bytesPerImage()
                + TavikCommands::storeScreen(slot, slotCount).size();

    Transfer transfer(&m_kit, m_stopSignals.get(), QStringLiteral("Uploading"), total,
                      showProgress());
    for (int slot = 0; slot < count && !transfer.isInterrupted(); ++slot) {
        const QImage image = m_pictures.read(pictures.at(slot));
        if (image.isNull()) {
            // Changed since it was first read: what is queued still goes.
            transfer.waitUntilSent();
            if (transfer.isStoppedAtOnce())
                return stoppedAtOnce(transfer);
            return refuse(m_pictures.errorString());
        }
        if (!transfer.send({upload, ImageEncoder::encode(image, m_panel, m_encoding),
                            TavikCommands::storeScreen(slot, slotCount)}))
            break;
    }
    // After a loss or an interruption nothing more is sent.
    transfer.send(closing);
    return slideshowStored(endUpload(&transfer), start);
}

Commands::DoneText Commands::slideshowDone(int count, bool delayGiven, bool start)
{
    QString settings = delayGiven ? QStringLiteral("the slide count and the default slide delay")
                                  : QStringLiteral("the slide count");
    const QString unchanged = settings
            + (delayGiven ? QStringLiteral(" are") : QStringLiteral(" is"))
            + QStringLiteral(" unchanged")
            + (start ? QStringLiteral(", and the board was not restarted") : QString());
    if (start)
        settings += QStringLiteral("; the board restarts");
    // A step for each picture and its slot, then one for the settings.
    return [count, settings, unchanged](int steps, bool) {
        if (steps == 0)
            return QStringLiteral("no slot was stored; ") + unchanged;
        const int stored = qMin(steps, count);
        const QString storedSlots
                = stored == 1 ? QStringLiteral("slot 1") : QStringLiteral("slots 1-%1").arg(stored);
        if (steps > count)
            return QStringLiteral("stored %1 of %2 and set %3")
                    .arg(storedSlots)
                    .arg(count)
                    .arg(settings);
        return QStringLiteral("stored %1 of %2; %3").arg(storedSlots).arg(count).arg(unchanged);
    };
}

int Commands::slideshowStored(int result, bool start) const
{
    result = settingsStored(result);
    if (result != Done || m_output.isJson())
        return result;
    // The board plays its slideshow only as it starts up: the last line says so.
    if (start)
        m_output.text(QStringLiteral("The board restarts and plays the slideshow; the connection ends.\n"));
    else
        m_output.text(QStringLiteral("The board plays the slideshow when it starts up: to start it, unplug the "
                                     "kit and plug it in again, or run \"peltactl reset\".\n"));
    return Done;
}
