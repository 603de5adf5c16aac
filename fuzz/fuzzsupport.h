#ifndef FUZZSUPPORT_H
#define FUZZSUPPORT_H

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// What every fuzzer here needs: a quiet log and a way to stop at a finding.
namespace FuzzSupport {

// Sets the name that the messages of fail() start with, and installs a log
// handler that drops everything but fatal messages (the library logs every
// answer, Qt warns about the odd pictures it is fed).
void setUp(const char *fuzzerName);

// The first bytes of `bytes`, readable: other bytes as \xNN.
QByteArray printable(const QByteArray &bytes);

// Writes what went wrong (and the detail, readable) and aborts, which makes
// libFuzzer keep the input.
[[noreturn]] void fail(const char *what, const QByteArray &detail = QByteArray());

inline void check(bool condition, const char *what, const QByteArray &detail = QByteArray())
{
    if (!condition)
        fail(what, detail);
}

} // namespace FuzzSupport

#endif // FUZZSUPPORT_H
