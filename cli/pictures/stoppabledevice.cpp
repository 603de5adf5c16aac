/*
 * Passes size, seek and read calls on to the source device, checking the stop before each read.
 */
#include "stoppabledevice.h"

#include "readstop.h"

StoppableDevice::StoppableDevice(QIODevice *source, ReadStop *stop)
    : m_source(source)
    , m_stop(stop)
{
    // Unbuffered, so that this device's position is always the source's.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    // A source already read in part gives its offset here; the base seek moves only this device's
    // own position.
    if (!source->isSequential() && source->pos() != 0)
        QIODevice::seek(source->pos());
}

bool StoppableDevice::isSequential() const
{
    return m_source->isSequential();
}

qint64 StoppableDevice::size() const
{
    return m_source->size();
}

bool StoppableDevice::seek(qint64 position)
{
    return QIODevice::seek(position) && m_source->seek(position);
}

qint64 StoppableDevice::readData(char *data, qint64 maxSize)
{
    // hold() does not return, so the source is not read once the stop is seen.
    if (m_stop->isRaised())
        m_stop->hold();
    return m_source->read(data, maxSize);
}

qint64 StoppableDevice::writeData(const char *, qint64)
{
    return -1;
}
