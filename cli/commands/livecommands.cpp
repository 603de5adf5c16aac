// Pictures as they come: a pipe, a file or a folder streamed, and a file watched.

#include "commands.h"

#include "argumentcheck.h"
#include "commandline.h"
#include "framereader.h"
#include "frameuploader.h"
#include "pictureloader.h"
#include "picturewatcher.h"
#include "repeatedproblems.h"
#include "stopsignals.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTime>
#include <QTimer>
#include <QtGlobal>

// Runs an event loop that hands each picture from the reader to the uploader until the source has
// ended, a stop is requested or an upload fails. Options and source are checked before the kit is
// opened, so bad input costs no connection. The summary is printed once the kit is finished, and a
// source that broke off is reported after it.
int Commands::stream()
{
    if (!readEncoding())
        return BadInput;
    double framesPerSecond = 0;
    QString error;
    if (m_commandLine.isSet(QStringLiteral("fps"))
        && !ArgumentCheck::framesPerSecond(m_commandLine.value(QStringLiteral("fps")), &framesPerSecond, &error))
        return fail(BadInput, error);
    const QString source = m_commandLine.arguments().value(0, QStringLiteral("-"));
    const QString sourceShown = source == QLatin1String("-") ? QStringLiteral("standard input") : source;
    FrameReader reader;
    if (!reader.open(source))
        return fail(BadInput, reader.errorString());

    int result = openPanelKit();
    if (result != Done)
        return result;

    FrameUploader uploader(&m_kit, m_panel, m_encoding);
    StopSignals stopSignals;
    QEventLoop loop;
    int read = 0;
    int broken = 0;
    bool ended = false;
    bool stopped = false;
    bool failed = false;
    QString readError;
    // The end of the source or a stop request isn't enough to leave, as an upload may still be
    // under way. Those two and the idle signal all call this, so whichever comes last quits the
    // loop.
    auto endWhenDone = [&] {
        if ((ended || stopped) && uploader.isIdle())
            loop.quit();
    };
    QObject::connect(&reader, &FrameReader::frameRead, &loop, [&](int, const QImage &image) {
        ++read;
        uploader.offer(image);
    });
    // A flood of broken pieces is told in a few lines.
    RepeatedProblems problems;
    // Broken pieces count as read too: 5 good pictures and a run of 3 broken ones give 8 read, 3
    // broken.
    QObject::connect(&reader, &FrameReader::framesBroken, &loop, [&](int first, int count, const QString &problem) {
        read += count;
        broken += count;
        problems.add(first, count, problem);
    });
    QObject::connect(&reader, &FrameReader::finished, &loop, [&](const QString &problem) {
        ended = true;
        readError = problem;
        endWhenDone();
    });
    QObject::connect(&uploader, &FrameUploader::idle, &loop, endWhenDone);
    QObject::connect(&uploader, &FrameUploader::failed, &loop, [&] {
        failed = true;
        loop.quit();
    });
    // The intake is stopped and waiting pictures are dropped, so that only an upload under way
    // delays the end. The direct call is for an uploader that is idle already and may give no
    // further signal.
    QObject::connect(&stopSignals, &StopSignals::stopRequested, &loop, [&] {
        stopped = true;
        reader.stop();
        uploader.dropWaiting();
        endWhenDone();
    });
    // Started from inside the loop, because quit() has no effect before exec() runs: a source that
    // ended at once would otherwise leave the loop waiting.
    QTimer::singleShot(0, &loop, [&] { reader.start(framesPerSecond); });
    loop.exec();
    reader.stop();
    problems.flush();
    if (failed)
        return lostKit();
    result = finish();
    if (result != Done)
        return result;

    reportStream(uploader, read, broken);
    if (!readError.isEmpty())
        return fail(BadInput, QStringLiteral("cannot read %1 to its end: %2").arg(sourceShown, readError));
    // A requested stop with nothing shown is no error. Otherwise it is one, and the count of
    // pieces read picks the message.
    if (!stopped && uploader.shown() == 0)
        return fail(BadInput, read == 0 ? QStringLiteral("no pictures in %1").arg(sourceShown)
                                        : QStringLiteral("no picture of %1 could be read").arg(sourceShown));
    return Done;
}

// Uploads the first picture, then loads and offers the file again on each change until a stop is
// requested or an upload fails. The caller must have opened the kit and read the first picture. A
// load that fails is reported and the watch goes on.
int Commands::watch(const QString &file, const QImage &first, const QByteArray &followUp)
{
    FrameUploader uploader(&m_kit, m_panel, m_encoding);
    uploader.setFollowUp(followUp);
    PictureWatcher watcher(file);
    // Read off the event loop: the file may turn into a named pipe, or hold
    // a picture that takes seconds to decode, and an interruption must still
    // be handled at once.
    PictureLoader loader;
    StopSignals stopSignals;
    QEventLoop loop;
    bool stopped = false;
    bool failed = false;
    QObject::connect(&watcher, &PictureWatcher::changed, &loop, [&] {
        if (!stopped)
            loader.load(file);
    });
    // A load begun before the stop request may end after it; offering its picture then would start
    // the uploader again.
    QObject::connect(&loader, &PictureLoader::loaded, &loop, [&](const QImage &image) {
        if (!stopped)
            uploader.offer(image);
    });
    QObject::connect(&loader, &PictureLoader::failed, &loop, [&](const QString &error) {
        if (!stopped)
            Output::error(error + QStringLiteral("; waiting for the next change"));
    });
    // Between changes idle is the normal state, so it ends the loop only after a stop request.
    QObject::connect(&uploader, &FrameUploader::idle, &loop, [&] {
        if (stopped)
            loop.quit();
    });
    QObject::connect(&uploader, &FrameUploader::failed, &loop, [&] {
        failed = true;
        loop.quit();
    });
    // An upload under way is let finish, and its idle signal quits the loop; with none, the loop
    // is left here.
    QObject::connect(&stopSignals, &StopSignals::stopRequested, &loop, [&] {
        stopped = true;
        uploader.dropWaiting();
        if (uploader.isIdle())
            loop.quit();
    });
    // On a terminal, as the progress bar would be: what goes on, and each upload.
    if (showProgress()) {
        Output::errorLine(QStringLiteral("Watching %1: it is uploaded again whenever it changes. "
                                         "Ctrl+C stops.")
                                  .arg(file));
        QObject::connect(&uploader, &FrameUploader::uploaded, &loop, [&file](qint64 bytes) {
            Output::errorLine(QStringLiteral("%1  %2  %3 bytes")
                                      .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), file)
                                      .arg(bytes));
        });
    }
    QTimer::singleShot(0, &loop, [&] { uploader.offer(first); });
    loop.exec();
    if (failed)
        return lostKit();
    return finish();
}

void Commands::reportStream(const FrameUploader &uploader, int read, int broken) const
{
    // The rate is the frames shown over the time as it is reported, so that
    // the two figures agree; 0 when that time rounds to nothing.
    const int decimals = m_output.isJson() ? 3 : 2;
    // 30 frames in 2.004 s give 2.00 s and 15.0 frames/s as text, but 2.004 s and 14.97 in JSON.
    const double seconds = Output::roundTo(uploader.seconds(), decimals);
    const double rate = seconds > 0 ? uploader.shown() / seconds : 0;
    if (m_output.isJson()) {
        m_output.json(QJsonDocument(QJsonObject{{QStringLiteral("frames_read"), read},
                                                {QStringLiteral("frames_shown"), uploader.shown()},
                                                {QStringLiteral("frames_dropped"), uploader.dropped()},
                                                {QStringLiteral("frames_broken"), broken},
                                                {QStringLiteral("seconds"), seconds},
                                                {QStringLiteral("fps"), Output::roundTo(rate, 2)}}));
    } else {
        m_output.fields({{QStringLiteral("Frames read"), QString::number(read)},
                         {QStringLiteral("Frames shown"), QString::number(uploader.shown())},
                         {QStringLiteral("Frames dropped"), QString::number(uploader.dropped())},
                         {QStringLiteral("Frames broken"), QString::number(broken)},
                         {QStringLiteral("Time"), QStringLiteral("%1 s").arg(seconds, 0, 'f', 2)},
                         {QStringLiteral("Rate"), QStringLiteral("%1 frames/s").arg(rate, 0, 'f', 1)}});
    }
}
