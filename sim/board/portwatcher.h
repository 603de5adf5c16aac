#ifndef PORTWATCHER_H
#define PORTWATCHER_H

#include <QObject>
#include <QString>

// Tells whether another process has a port open, from the open and close
// events of the port's file (inotify, Linux only). Descriptors opened before
// the watch began are not counted, which is how the pseudo-terminal server's
// own descriptor on the slave side stays out of the count. A descriptor shared
// by dup() or fork() closes once, as it opened once.
class PortWatcher : public QObject
{
    Q_OBJECT

public:
    explicit PortWatcher(QObject *parent = nullptr);
    ~PortWatcher() override;

    // Watches the file at path instead of the one watched so far; false when
    // it cannot be watched (then isKnown() is false).
    bool watch(const QString &path);
    void stop();

    // Whether the count is to be trusted: the file is watched and no event
    // was lost.
    bool isKnown() const { return m_known; }
    bool isOpen() const { return m_known && m_opens > 0; }

signals:
    void openChanged(bool open);

private:
    void readEvents();
    void setOpens(int opens, bool known);

    int m_fd = -1;
    int m_watch = -1;
    int m_opens = 0;
    bool m_known = false;
};

#endif // PORTWATCHER_H
