/*
 * Writes results to standard output and errors to standard error, flushing after each write. The
 * held object, the last error and the JSON switch belong to the process, not to an Output, so the
 * static calls and every instance share them. A command calls json() or the error functions as it
 * runs; end() then joins what they left into one document, provided setJsonResults(true) came
 * first.
 */
#include "output.h"

#include <QJsonValue>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>

namespace {

void write(FILE *stream, const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// The process's one command: its JSON result and its last error.
bool jsonResults = false;
bool resultHeld = false;
QJsonObject heldResult;
QString lastError;

} // namespace

void Output::fields(const Fields &fields) const
{
    records({fields});
}

// The first pass finds the longest label over all records, so values align across them. With
// "Port" and "Firmware" the width is 8, and each label with its colon is padded to 10.
void Output::records(const QList<Fields> &records) const
{
    int width = 0;
    for (const Fields &record : records) {
        for (const auto &field : record)
            width = qMax(width, field.first.size());
    }
    QString out;
    for (const Fields &record : records) {
        if (!out.isEmpty())
            out += QLatin1Char('\n');
        for (const auto &field : record)
            out += (field.first + QLatin1Char(':')).leftJustified(width + 2) + field.second + QLatin1Char('\n');
    }
    text(out);
}

void Output::json(const QJsonDocument &document) const
{
    // A second object replaces the first.
    if (document.isObject()) {
        heldResult = document.object();
        resultHeld = true;
        return;
    }
    write(stdout, document.toJson(QJsonDocument::Indented));
}

void Output::text(const QString &text) const
{
    write(stdout, text.toLocal8Bit());
}

void Output::error(const QString &message)
{
    lastError = message;
    errorLine(QStringLiteral("peltactl: ") + message);
}

void Output::errorLine(const QString &line)
{
    write(stderr, (line + QLatin1Char('\n')).toLocal8Bit());
}

int Output::fail(int code, const QString &message)
{
    error(message);
    return code;
}

int Output::failLines(int code, const QStringList &lines)
{
    // value(0) gives an empty message for an empty list, where an index would be out of range.
    lastError = lines.value(0);
    for (const QString &line : lines)
        errorLine(line);
    return code;
}

void Output::setJsonResults(bool json)
{
    jsonResults = json;
}

int Output::end(int code)
{
    // Success without a held object prints nothing more, but a failure is reported even then, with
    // just the two error keys.
    if (!jsonResults || (code == 0 && !resultHeld))
        return code;
    QJsonObject object = heldResult;
    if (code != 0) {
        object.insert(QStringLiteral("error"), lastError);
        object.insert(QStringLiteral("exit_code"), code);
    }
    write(stdout, QJsonDocument(object).toJson(QJsonDocument::Indented));
    return code;
}

double Output::roundTo(double value, int decimals)
{
    // Scales, rounds to a whole number and scales back: 12.345 with one decimal becomes 123.45,
    // 123, then 12.3.
    double scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    return qRound64(value * scale) / scale;
}
