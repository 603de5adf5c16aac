#ifndef PICTUREWATCHER_H
#define PICTUREWATCHER_H

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

// Tells when a picture file changes: written anew in place, or replaced (by
// renaming another file onto it, or by removing it and writing it again).
// Changes in quick succession come out as one, once the file has been left
// alone for a moment, so that a picture being written is read when it is done.
class PictureWatcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int QuietMs = 100;

    explicit PictureWatcher(const QString &fileName, QObject *parent = nullptr);

signals:
    void changed();

private:
    struct Stamp
    {
        bool exists = false;
        qint64 size = 0;
        QDateTime modified;
        QDateTime metadataChanged;
        bool operator==(const Stamp &other) const
        {
            return exists == other.exists && size == other.size && modified == other.modified
                   && metadataChanged == other.metadataChanged;
        }
    };

    Stamp stamp() const;
    // Watches the file itself again: a file put in its place is another file.
    void rewatch();
    void settle();

    QString m_file;
    QFileSystemWatcher m_watcher;
    QTimer m_quiet;
    Stamp m_last;
    bool m_touched = false; // the file itself reported a change
};

#endif // PICTUREWATCHER_H
