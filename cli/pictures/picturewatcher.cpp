#include "picturewatcher.h"

#include <QFileInfo>

PictureWatcher::PictureWatcher(const QString &fileName, QObject *parent)
    : QObject(parent)
    , m_file(QFileInfo(fileName).absoluteFilePath())
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(QuietMs);
    connect(&m_quiet, &QTimer::timeout, this, &PictureWatcher::settle);
    // The folder tells when the file is replaced or comes back after being
    // removed; the file, when it is written in place.
    m_watcher.addPath(QFileInfo(m_file).absolutePath());
    m_watcher.addPath(m_file);
    m_last = stamp();
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] {
        m_touched = true;
        rewatch();
        m_quiet.start();
    });
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        rewatch();
        m_quiet.start();
    });
}

PictureWatcher::Stamp PictureWatcher::stamp() const
{
    const QFileInfo info(m_file);
    Stamp stamp;
    stamp.exists = info.exists();
    if (stamp.exists) {
        stamp.size = info.size();
        stamp.modified = info.lastModified();
        stamp.metadataChanged = info.metadataChangeTime();
    }
    return stamp;
}

void PictureWatcher::rewatch()
{
    if (m_watcher.files().contains(m_file))
        m_watcher.removePath(m_file);
    if (QFileInfo::exists(m_file))
        m_watcher.addPath(m_file);
}

void PictureWatcher::settle()
{
    const Stamp now = stamp();
    // Other files of the folder change too: only this one counts.
    const bool changedHere = m_touched || !(now == m_last);
    m_touched = false;
    m_last = now;
    if (changedHere && now.exists)
        emit changed();
}
