#include "displayprobe.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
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

// Whether the X server takes a connection from this program, asked the way
// Qt's X11 platform asks it (authorisation included), through the library
// that platform uses. Where that library is missing Qt cannot tell either:
// it is left to try.
bool x11Answers(const QString &display)
{
    using Connect = void *(*)(const char *, int *);
    using HasError = int (*)(void *);
    using Disconnect = void (*)(void *);
    QLibrary xcb(QStringLiteral("xcb"), 1);
    const auto connect = reinterpret_cast<Connect>(xcb.resolve("xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(xcb.resolve("xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(xcb.resolve("xcb_disconnect"));
    if (!connect || !hasError || !disconnect)
        return true;
    const QByteArray name = display.toLocal8Bit();
    void *connection = connect(name.constData(), nullptr);
    const bool answers = hasError(connection) == 0;
    disconnect(connection);
    return answers;
}

// Whether the compositor's socket is there: a name is taken in
// XDG_RUNTIME_DIR.
bool waylandAnswers(const QString &display)
{
    if (QDir::isAbsolutePath(display))
        return QFileInfo::exists(display);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(display));
}

const QString NoneFound = QStringLiteral("none was found");

QString missingX11(const QString &display)
{
    if (display.isEmpty())
        return NoneFound;
    return x11Answers(display) ? QString() : QStringLiteral("the X display %1 cannot be reached").arg(display);
}

QString missingWayland(const QString &display)
{
    if (display.isEmpty())
        return NoneFound;
    return waylandAnswers(display) ? QString()
                                   : QStringLiteral("the Wayland display %1 cannot be reached").arg(display);
}

} // namespace
#endif

QString missingDisplay(const QStringList &arguments)
{
#ifdef PELTA_DISPLAY_SERVER
    QString x11 = argumentValue(arguments, QStringLiteral("display"));
    if (x11.isNull())
        x11 = qEnvironmentVariable("DISPLAY");
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    QString platforms = argumentValue(arguments, QStringLiteral("platform"));
    if (platforms.isNull())
        platforms = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platforms.isEmpty()) {
        // Qt's own choice: X11, or Wayland in a Wayland session.
        const QString missing = missingX11(x11);
        if (missing.isEmpty() || wayland.isEmpty())
            return missing;
        const QString missingThere = missingWayland(wayland);
        return missingThere.isEmpty() || x11.isEmpty() ? missingThere : missing;
    }
    // Qt tries a list of platforms in turn.
    QString missing = NoneFound;
    for (const QString &name : platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString platform = name.trimmed();
        if (platform.startsWith(QLatin1String("xcb")))
            missing = missingX11(x11);
        else if (platform.startsWith(QLatin1String("wayland")))
            missing = missingWayland(wayland);
        else
            missing.clear();
        if (missing.isEmpty())
            break;
    }
    return missing;
#else
    Q_UNUSED(arguments);
    return QString();
#endif
}

void useOffscreen()
{
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
}

} // namespace DisplayProbe
