#ifndef RAWKIT_H
#define RAWKIT_H

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include "rawterminal.h"

class QSocketNotifier;

// A pseudo-terminal with a made-up board behind it: it answers each query
// ("\e?V" and the like) with the line given for its letter and nothing else,
// so it can report what no real board would, or stay silent altogether. It
// serves as a terminal for a program's standard streams as well.
class RawKit : public QObject
{
    Q_OBJECT

public:
    explicit RawKit(const QHash<char, QByteArray> &answers = {}, QObject *parent = nullptr);
    ~RawKit() override;

    bool isOpen() const { return m_terminal.isOpen(); }
    QString portName() const { return m_terminal.portName(); }
    QByteArray received() const { return m_received; }

    // Sends the reply once the text has been received, as a person typing.
    void replyAfter(const QByteArray &text, const QByteArray &reply);

private:
    void readMaster();

    QHash<char, QByteArray> m_answers;
    RawTerminal m_terminal;
    QSocketNotifier *m_notifier = nullptr;
    QByteArray m_received;
    int m_scanned = 0;
    QByteArray m_replyAfter;
    QByteArray m_reply;
};

#endif // RAWKIT_H
