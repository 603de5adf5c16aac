#ifndef OUTPUT_H
#define OUTPUT_H

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

// What peltactl prints: results on standard output, as aligned "Label: value"
// lines for people or as JSON for scripts, and errors on standard error, one
// line each.
//
// With --json, standard output holds one JSON document a command: its result,
// or on failure an object with the keys "error" (the message that ended it)
// and "exit_code", beside whatever result it had by then. So a command's JSON
// object is held until it ends (end()).
class Output
{
public:
    using Fields = QList<QPair<QString, QString>>;

    explicit Output(bool json)
        : m_json(json)
    {
    }

    bool isJson() const { return m_json; }

    // One record as "Label: value" lines, the values aligned.
    void fields(const Fields &fields) const;
    // Several records of the same labels, one empty line between two.
    void records(const QList<Fields> &records) const;
    // A JSON array goes out at once; an object is held until the end.
    void json(const QJsonDocument &document) const;
    // Plain text as it stands.
    void text(const QString &text) const;

    // "peltactl: message" on standard error.
    static void error(const QString &message);
    // A line on standard error as it stands.
    static void errorLine(const QString &line);
    // error(), and the exit code to end with.
    static int fail(int code, const QString &message);
    // A failure said in lines as they stand: the first one is its message.
    static int failLines(int code, const QStringList &lines);

    // The program ends with the exit code: with JSON results, the command's
    // object goes out now, with the failure in it if the code is not 0.
    static void setJsonResults(bool json);
    static int end(int code);

    // A number with just the digits that mean something (tenths of a
    // milliampere, ticks of 20 ms, milliseconds), for JSON.
    static double roundTo(double value, int decimals);

private:
    bool m_json;
};

#endif // OUTPUT_H
