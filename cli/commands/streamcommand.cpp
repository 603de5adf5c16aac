/*
 * Plays pictures from a source to the panel in an event loop of its own and then tells how it
 * went. run() checks the options and opens the source before it reaches for the kit; play() joins
 * the reader's signals to the uploader and gathers an Outcome; report() prints the figures. A lost
 * kit ends the command before the report, while a source that failed or gave nothing to show is
 * told after it.
 */
#include "streamcommand.h"

#include "argumentcheck.h"
#include "commandline.h"
#include "exitcode.h"
#include "framereader.h"
#include "frameuploader.h"
#include "kitaccess.h"
#include "pictureoptions.h"
#include "repeatedproblems.h"
#include "stopsignals.h"

#include <QEventLoop>
#include <QJsonObject>
#include <QTimer>

int StreamCommand::run()
{
    if (!PictureOptions::read(m_commandLine, &m_encoding))
        return ExitCode::BadInput;
    double framesPerSecond = 0;
    QString error;
    if (m_commandLine.isSet(QStringLiteral("fps"))
        && !ArgumentCheck::framesPerSecond(m_commandLine.value(QStringLiteral("fps")), &framesPerSecond, &error))
        return Output::fail(ExitCode::BadInput, error);
    const QString source = m_commandLine.arguments().value(0, QStringLiteral("-"));
    const QString sourceShown = source == QLatin1String("-") ? QStringLiteral("standard input") : source;
    FrameReader reader;
    if (!reader.open(source))
        return Output::fail(ExitCode::BadInput, reader.errorString());

    // An interruption ends the stream as the end of its pictures does.
    KitAccess kit(m_commandLine, m_stopSignals);
    kit.tellInterruptions(false);
    int result = kit.openWithPanel();
    // An interruption during the opening goes on as well: play() then stops without starting the
    // reader, and the report still comes.
    if (result != ExitCode::Done && result != ExitCode::Interrupted)
        return result;
    FrameUploader uploader(&kit.connection(), kit.panel(), m_encoding);
    const Outcome outcome = play(&reader, &uploader, framesPerSecond);
    if (outcome.failed)
        return kit.lostKit();
    result = kit.finish();
    if (result != ExitCode::Done)
        return result;

    report(uploader, outcome);
    if (!outcome.readError.isEmpty())
        return Output::fail(ExitCode::BadInput,
                            QStringLiteral("cannot read %1 to its end: %2").arg(sourceShown, outcome.readError));
    // Having shown nothing is an error only when the source ended by itself; a stream stopped by
    // the user may have shown none.
    if (!outcome.stopped && uploader.shown() == 0)
        return Output::fail(ExitCode::BadInput,
                            outcome.read == 0 ? QStringLiteral("no pictures in %1").arg(sourceShown)
                                              : QStringLiteral("no picture of %1 could be read").arg(sourceShown));
    return ExitCode::Done;
}

StreamCommand::Outcome StreamCommand::play(FrameReader *reader, FrameUploader *uploader,
                                           double framesPerSecond) const
{
    Outcome outcome;
    // The context of the connections below: they are cut when it goes at the return, so no lambda
    // outlives the locals it refers to.
    QEventLoop loop;
    bool ended = false;
    // Two things must hold, no more frames to come and the uploader idle. Either may come last, so
    // this is called on both sides.
    auto endWhenDone = [&] {
        if ((ended || outcome.stopped) && uploader->isIdle())
            loop.quit();
    };
    QObject::connect(reader, &FrameReader::frameRead, &loop, [&](int, const StoredPicture &picture) {
        ++outcome.read;
        uploader->offer(picture);
    });
    // A flood of broken pieces is told in a few lines.
    RepeatedProblems problems;
    // Broken pieces count as read too: 10 good ones and 2 broken give 12 read, 2 broken.
    QObject::connect(reader, &FrameReader::framesBroken, &loop, [&](int first, int count, const QString &problem) {
        outcome.read += count;
        outcome.broken += count;
        problems.add(first, count, problem);
    });
    QObject::connect(reader, &FrameReader::finished, &loop, [&](const QString &problem) {
        ended = true;
        outcome.readError = problem;
        endWhenDone();
    });
    QObject::connect(uploader, &FrameUploader::idle, &loop, endWhenDone);
    // Quits directly, without waiting for the uploader to become idle as endWhenDone does.
    QObject::connect(uploader, &FrameUploader::failed, &loop, [&] {
        outcome.failed = true;
        loop.quit();
    });
    // The flag is set first, so that a signal raised by the calls after it already finds the
    // stream stopped.
    auto stop = [&] {
        outcome.stopped = true;
        reader->stop();
        uploader->dropWaiting();
        endWhenDone();
    };
    QObject::connect(&m_stopSignals, &StopSignals::stopRequested, &loop, stop);
    // An interruption heard before is not told again.
    QTimer::singleShot(0, &loop, [&] {
        // This waits until the loop runs: quit() has no effect before exec(), so stopping earlier
        // would leave the loop running.
        if (isInterrupted())
            stop();
        else
            reader->start(framesPerSecond);
    });
    loop.exec();
    // After a failure the reader may still be at work.
    reader->stop();
    problems.flush();
    return outcome;
}

void StreamCommand::report(const FrameUploader &uploader, const Outcome &outcome) const
{
    // The rate is that of the frames shown: those after the first over the
    // time from the first to the last, as it is reported, so that a steady
    // --fps N reads N and the two figures agree; 0 when that time rounds to
    // nothing.
    const int decimals = m_output.isJson() ? 3 : 2;
    const double seconds = Output::roundTo(uploader.seconds(), decimals);
    // 31 frames shown over 2.00 s have 30 gaps between them: 30 / 2 = 15 frames/s.
    const double rate = seconds > 0 ? (uploader.shown() - 1) / seconds : 0;
    if (m_output.isJson()) {
        m_output.json(QJsonDocument(QJsonObject {{QStringLiteral("frames_read"), outcome.read},
                                                 {QStringLiteral("frames_shown"), uploader.shown()},
                                                 {QStringLiteral("frames_dropped"), uploader.dropped()},
                                                 {QStringLiteral("frames_broken"), outcome.broken},
                                                 {QStringLiteral("seconds"), seconds},
                                                 {QStringLiteral("fps"), Output::roundTo(rate, 2)}}));
    } else {
        m_output.fields({{QStringLiteral("Frames read"), QString::number(outcome.read)},
                         {QStringLiteral("Frames shown"), QString::number(uploader.shown())},
                         {QStringLiteral("Frames dropped"), QString::number(uploader.dropped())},
                         {QStringLiteral("Frames broken"), QString::number(outcome.broken)},
                         {QStringLiteral("Time"), QStringLiteral("%1 s").arg(seconds, 0, 'f', 2)},
                         {QStringLiteral("Rate"), QStringLiteral("%1 frames/s").arg(rate, 0, 'f', 1)}});
    }
}
