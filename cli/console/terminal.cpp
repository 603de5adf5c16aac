/*
 * Checks descriptors 0 and 2 through one macro for both platforms, and asks on standard error so
 * that the question stays out of redirected results.
 */
#include "terminal.h"

#include <QTextStream>

#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#define PELTA_ISATTY _isatty
#else
#include <unistd.h>
#define PELTA_ISATTY isatty
#endif

namespace Terminal {

bool isStdinTerminal()
{
    return PELTA_ISATTY(0) != 0;
}

bool isStderrTerminal()
{
    return PELTA_ISATTY(2) != 0;
}

QString ask(const QString &question)
{
    std::fputs(question.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    QTextStream in(stdin);
    return in.readLine();
}

} // namespace Terminal
