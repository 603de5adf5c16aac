/*
 * Keeps a step as commands before, an optional picture and commands after, and works out both its
 * writes and its byte offsets from them. The stream's size is stored apart from the stream, so
 * offsets and totals can be had before encoding. For a step from pictureFor(), setStream() has to
 * come before writes(), or the stream goes out empty.
 */
#include "uploadstep.h"

#include "modelinfo.h"
#include "tavikcommands.h"

UploadStep UploadStep::picture(const QByteArray &stream, const QByteArrayList &after,
                               const QByteArrayList &before)
{
    UploadStep step;
    step.m_before = before;
    step.m_picture = true;
    step.setStream(stream);
    step.m_after = after;
    return step;
}

UploadStep UploadStep::pictureFor(const ModelInfo &panel, const QByteArrayList &after,
                                  const QByteArrayList &before)
{
    UploadStep step = picture(QByteArray(), after, before);
    // Must follow picture(), whose setStream() call has just set the size to 0 for the empty
    // stream.
    step.m_streamSize = panel.bytesPerImage();
    return step;
}

UploadStep UploadStep::commands(const QByteArrayList &commands)
{
    UploadStep step;
    step.m_before = commands;
    return step;
}

void UploadStep::setStream(const QByteArray &stream)
{
    m_stream = stream;
    m_streamSize = stream.size();
}

QByteArrayList UploadStep::writes() const
{
    QByteArrayList result = m_before;
    if (m_picture)
        result << TavikCommands::pictureUpload(m_stream);
    return result + m_after;
}

qint64 UploadStep::size() const
{
    // Without a picture, commands() has put everything in m_before.
    if (!m_picture)
        return sizeOf(m_before);
    return streamEnd() + sizeOf(m_after);
}

qint64 UploadStep::streamStart() const
{
    if (!m_picture)
        return 0;
    // The header is four bytes, so 5 bytes of commands before it put the stream at 9.
    return sizeOf(m_before) + TavikCommands::imageUpload().size();
}

qint64 UploadStep::streamEnd() const
{
    return m_picture ? streamStart() + m_streamSize : 0;
}

qint64 UploadStep::totalBytes(const QVector<UploadStep> &steps)
{
    qint64 total = 0;
    for (const UploadStep &step : steps)
        total += step.size();
    return total;
}

QByteArrayList UploadStep::writes(const QVector<UploadStep> &steps)
{
    QByteArrayList result;
    for (const UploadStep &step : steps)
        result << step.writes();
    return result;
}

qint64 UploadStep::sizeOf(const QByteArrayList &writes)
{
    qint64 total = 0;
    for (const QByteArray &bytes : writes)
        total += bytes.size();
    return total;
}
