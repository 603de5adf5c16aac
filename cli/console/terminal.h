#ifndef TERMINAL_H
#define TERMINAL_H

#include <QString>

// Whether the standard streams are a terminal, where a person may be asked
// and progress drawn, and reading an answer from one.
namespace Terminal {

bool isStdinTerminal();
bool isStderrTerminal();

// Writes the question on standard error and reads one line from standard
// input; empty at the end of the input.
QString ask(const QString &question);

} // namespace Terminal

#endif // TERMINAL_H
