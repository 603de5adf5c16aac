#ifndef DELAYOPTION_H
#define DELAYOPTION_H

#include <QByteArrayList>
#include <QJsonValue>
#include <QString>

class CommandLine;

// --delay of slides and slideshow: the default slide delay to store, and the
// note that a delay between two of the board's steps is stored as the
// nearest one.
class DelayOption
{
public:
    // Reads --delay; false, reported, when it is bad.
    bool read(const CommandLine &commandLine);
    bool isGiven() const { return !m_writes.isEmpty(); }
    // The delay as stored, in seconds, for JSON; null without --delay.
    QJsonValue seconds() const { return m_seconds; }
    // The write that makes it the default; none without --delay.
    QByteArrayList writes() const { return m_writes; }
    // The result of a command that stored it: a delay stored other than
    // given is said once the command is done.
    int stored(int result) const;

private:
    QByteArrayList m_writes;
    QJsonValue m_seconds;
    QString m_note;
};

#endif // DELAYOPTION_H
