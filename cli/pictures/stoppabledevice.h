#ifndef STOPPABLEDEVICE_H
#define STOPPABLEDEVICE_H

#include <QIODevice>

class ReadStop;

// Reads another device for a picture decoder until the stop is raised: the
// next read then holds the thread for good (ReadStop), so that a decode
// under way goes no further.
class StoppableDevice : public QIODevice
{
public:
    // Both must outlive this device; `source` is open for reading.
    StoppableDevice(QIODevice *source, ReadStop *stop);

    bool isSequential() const override;
    qint64 size() const override;
    bool seek(qint64 position) override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    QIODevice *m_source;
    ReadStop *m_stop;
};

#endif // STOPPABLEDEVICE_H
