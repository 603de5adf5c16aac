#ifndef PICTURELOADER_H
#define PICTURELOADER_H

#include "storedpicture.h"

#include <QObject>
#include <QString>

#include <memory>

// Reads a picture file (PictureSource::readRegularFile) on a thread of its
// own, so that neither a slow disk nor a long decode holds up the event loop
// and an interruption is handled at once. One read runs at a time: a file
// asked for meanwhile is read after it, and the older result is not handed
// out. A read still running when the loader goes is stopped and waited for
// until it has ended or is held for good (ReadStop): nothing it uses may go
// before it. A loader goes only as the program ends.
class PictureLoader : public QObject
{
    Q_OBJECT

public:
    explicit PictureLoader(QObject *parent = nullptr);
    ~PictureLoader() override;

    void load(const QString &fileName);

signals:
    // The picture as stored, with its orientation tag for the encoder to
    // turn once.
    void loaded(const StoredPicture &picture);
    // `error` says which file and why.
    void failed(const QString &error);

private:
    struct Job;

    void start(const QString &fileName);
    void done(const StoredPicture &picture, const QString &error);

    std::shared_ptr<Job> m_job; // the read running, if any
    QString m_next;             // to read once it has ended
};

#endif // PICTURELOADER_H
