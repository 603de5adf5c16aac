#include "displayprobe.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace DisplayProbe {

// Only where Qt's platforms need a display server (X11 or Wayland).
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
#define PELTA_DISPLAY_SERVER 1
#endif

#ifdef PELTA_DISPLAY_SERVER
namespace {

// The value of a Qt argument such as "-platform NAME" (also "--platform"),
// or a null string.
QString argumentValue(const QStringList &arguments, const QString &name)
{
    for (int i = 1; i + 1 < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1Char('-') + name || argument == QLatin1String("--") + name)
            return arguments.at(i + 1);
    }
    return QString();
}

bool reaches(const QString &platform, bool x11Display, bool waylandDisplay)
{
    if (platform.startsWith(QLatin1String("xcb")))
        return x11Display;
    if (platform.startsWith(QLatin1String("wayland")))
        return waylandDisplay;
    return true;
}

} // namespace
#endif

bool hasDisplay(const QStringList &arguments)
{
#ifdef PELTA_DISPLAY_SERVER
    const bool x11Display = !qEnvironmentVariableIsEmpty("DISPLAY")
            || !argumentValue(arguments, QStringLiteral("display")).isNull();
    const bool waylandDisplay = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    QString platforms = argumentValue(arguments, QStringLiteral("platform"));
    if (platforms.isNull())
        platforms = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platforms.isEmpty())
        return x11Display || waylandDisplay;
    // Qt tries a list of platforms in turn.
    for (const QString &platform : platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (reaches(platform.trimmed(), x11Display, waylandDisplay))
            return true;
    }
    return false;
#else
    Q_UNUSED(arguments);
    return true;
#endif
}

void useOffscreen()
{
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
}

} // namespace DisplayProbe
