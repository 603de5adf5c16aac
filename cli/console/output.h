#ifndef OUTPUT_H
#define OUTPUT_H

#include <QJsonDocument>
#include <QList>
#include <QPair>
#include <QString>

// What peltactl prints: results on standard output, as aligned "Label: value"
// lines for people or as JSON for scripts, and errors on standard error, one
// line each.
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
    void json(const QJsonDocument &document) const;
    // Plain text as it stands.
    void text(const QString &text) const;

    // "peltactl: message" on standard error.
    static void error(const QString &message);
    // A line on standard error as it stands.
    static void errorLine(const QString &line);
    // error(), and the exit code to end with.
    static int fail(int code, const QString &message);

    // A number with just the digits that mean something (tenths of a
    // milliampere, ticks of 20 ms, milliseconds), for JSON.
    static double roundTo(double value, int decimals);

private:
    bool m_json;
};

#endif // OUTPUT_H
