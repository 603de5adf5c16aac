#include "pictureloader.h"

#include "picturesource.h"
#include "readstop.h"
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
    ReadStop stop;
    std::thread thread;
};

PictureLoader::PictureLoader(QObject *parent)
    : QObject(parent)
{
}

PictureLoader::~PictureLoader()
{
    if (!m_job)
        return;
    {
        std::lock_guard<std::mutex> lock(m_job->mutex);
        m_job->receiver = nullptr;
    }
    m_job->stop.raise();
    if (m_job->stop.waitForReader())
        m_job->thread.join();
    else
        m_job->thread.detach();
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
    m_job->thread = std::thread([job = m_job, fileName] {
        StopSignals::leaveToMainThread();
        {
            PictureSource source;
            source.setStop(&job->stop);
            const StoredPicture picture = source.readRegularFile(fileName);
            const QString error = source.errorString();
            std::lock_guard<std::mutex> lock(job->mutex);
            if (job->receiver) {
                QMetaObject::invokeMethod(
                        job->receiver, [receiver = job->receiver, picture, error] { receiver->done(picture, error); },
                        Qt::QueuedConnection);
            }
        }
        job->stop.finished();
    });
}

void PictureLoader::done(const StoredPicture &picture, const QString &error)
{
    // Its thread has handed this over and ends.
    m_job->thread.join();
    m_job.reset();
    if (!m_next.isEmpty()) {
        // The file has changed since: this result is out of date.
        start(m_next);
        m_next.clear();
        return;
    }
    if (picture.isNull())
        emit failed(error);
    else
        emit loaded(picture);
}
