#include "pictureloader.h"

#include "picturesource.h"
#include "stopsignals.h"

#include <QMetaObject>

#include <mutex>
#include <thread>

// What a read's thread and the loader share; the thread holds it as long as
// it runs.
struct PictureLoader::Job
{
    std::mutex mutex;
    PictureLoader *receiver = nullptr; // null once the loader no longer wants the result
};

PictureLoader::PictureLoader(QObject *parent)
    : QObject(parent)
{
    // For queued connections to storedLoaded.
    qRegisterMetaType<StoredPicture>();
}

PictureLoader::~PictureLoader()
{
    if (m_job) {
        std::lock_guard<std::mutex> lock(m_job->mutex);
        m_job->receiver = nullptr;
    }
}

void PictureLoader::load(const QString &fileName)
{
    if (m_job)
        m_next = fileName;
    else
        start(fileName);
}

void PictureLoader::start(const QString &fileName)
{
    m_job = std::make_shared<Job>();
    m_job->receiver = this;
    std::thread([job = m_job, fileName, upright = m_upright] {
        StopSignals::leaveToMainThread();
        PictureSource source;
        const StoredPicture picture = upright ? StoredPicture{source.readRegularFile(fileName)}
                                              : source.readRegularFileStored(fileName);
        const QString error = source.errorString();
        std::lock_guard<std::mutex> lock(job->mutex);
        if (job->receiver) {
            QMetaObject::invokeMethod(
                    job->receiver, [receiver = job->receiver, picture, error] { receiver->done(picture, error); },
                    Qt::QueuedConnection);
        }
    }).detach();
}

void PictureLoader::done(const StoredPicture &picture, const QString &error)
{
    m_job.reset();
    if (!m_next.isEmpty()) {
        // The file has changed since: this result is out of date.
        start(m_next);
        m_next.clear();
        return;
    }
    if (picture.isNull())
        emit failed(error);
    else if (m_upright)
        emit loaded(picture.image);
    else
        emit storedLoaded(picture);
}
