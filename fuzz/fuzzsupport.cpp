/*
 * Silences Qt's log for the whole process and ends a run with one line on stderr, under the name
 * last given to setUp(), then an abort.
 */
#include "fuzzsupport.h"

#include <cstdio>
#include <cstdlib>

namespace FuzzSupport {

namespace {

    const char *name = "fuzzer";

    void quietLog(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtFatalMsg) {
            fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
            abort();
        }
    }

} // namespace

void setUp(const char *fuzzerName)
{
    // Only the pointer is kept, so the string must outlive later calls of fail().
    name = fuzzerName;
    qInstallMessageHandler(quietLog);
}

QByteArray printable(const QByteArray &bytes)
{
    QByteArray text;
    for (const char c : bytes.left(200)) {
        // The backslash is escaped as well, so \x always marks an escaped byte; a line feed
        // becomes \x0a.
        if (c >= 0x20 && c < 0x7f && c != '\\')
            text += c;
        else
            text += "\\x" + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
    }
    return text;
}

void fail(const char *what, const QByteArray &detail)
{
    fprintf(stderr, "%s: %s%s%s\n", name, what, detail.isEmpty() ? "" : ": ",
            printable(detail).constData());
    abort();
}

} // namespace FuzzSupport
