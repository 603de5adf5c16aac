#ifndef STOPSIGNALS_H
#define STOPSIGNALS_H

#include <QObject>

class QSocketNotifier;

// An interruption (SIGINT, as from Ctrl+C, or SIGTERM) as a signal on the
// event loop, for the commands that run until they are interrupted and then
// end cleanly. Only the first interruption is caught: a second one ends the
// program at once, as usual. Where the system has no such signals, nothing is
// caught.
class StopSignals : public QObject
{
    Q_OBJECT

public:
    explicit StopSignals(QObject *parent = nullptr);
    ~StopSignals() override;

signals:
    void stopRequested();

private:
    QSocketNotifier *m_notifier = nullptr;
};

#endif // STOPSIGNALS_H
