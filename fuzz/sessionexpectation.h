#ifndef SESSIONEXPECTATION_H
#define SESSIONEXPECTATION_H

#include <QByteArray>
#include <QString>

class TavikProtocol;

// What the session should show after the answers so far, worked out from
// the answers alone, and the check of a session against it.
class SessionExpectation
{
public:
    // Takes one answer as the plain splitter found it: checks that it is
    // split cleanly and notes what it changes.
    void take(const QByteArray &key, const QByteArray &value, const QByteArray &line);

    // The panel description, slot count and factory folder the session
    // shows all belong to the model it names, and the version is kept.
    void checkSession(const TavikProtocol &session) const;
    // What the window reads through the meta-object agrees (once per input:
    // it is slow).
    void checkProperties(const TavikProtocol &session) const;

private:
    QString m_model; // empty until a known model was reported
    QString m_imageFolder;
    QByteArray m_version;
    bool m_versionSeen = false;
};

#endif // SESSIONEXPECTATION_H
