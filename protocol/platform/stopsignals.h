#ifndef STOPSIGNALS_H
#define STOPSIGNALS_H

#include <QObject>

class QSocketNotifier;

// An interruption (SIGINT, as from Ctrl+C, or SIGTERM; Ctrl+C or Ctrl+Break
// on a Windows console) as a signal on the event loop, for the commands that
// end cleanly when interrupted. By default only the first interruption is
// caught and a second one ends the program at once, as usual; a command that
// must still put its house in order then catches every one. Interruptions are
// counted as they come, so code that does not run the event loop sees them as
// well. One object at a time.
class StopSignals : public QObject
{
    Q_OBJECT

public:
    enum class Caught { First, Every };

    explicit StopSignals(QObject *parent = nullptr);
    explicit StopSignals(Caught caught, QObject *parent = nullptr);
    ~StopSignals() override;

    // Catches every interruption from now on, or only the first one (one
    // that already came counts).
    void setCaught(Caught caught);

    // Counts a hang-up (SIGHUP: the terminal closed, or the session ended) as
    // an interruption too, for a program that must tidy up however it is
    // ended. Windows has no hang-up signal: there a closed console ends the
    // program as before.
    void catchHangUp();

    // Interruptions since this object was made, the event loop's notice of
    // them still pending or not.
    int count() const;

    // For a program that has begun to end: interruptions that come from now
    // on, even after this object is gone, change nothing, so that the rest of
    // its tidying up is not cut short.
    void ignoreFromNowOn();

    // For threads of their own: leaves interruptions to the main thread, so
    // that the thread that runs the event loop sees every one.
    static void leaveToMainThread();

signals:
    // The first interruption.
    void stopRequested();
    // Another one, when every one is caught.
    void stopRequestedAgain();

private slots:
    void deliver();

private:
    QSocketNotifier *m_notifier = nullptr;
    int m_delivered = 0;
    bool m_ignoring = false;
};

#endif // STOPSIGNALS_H
