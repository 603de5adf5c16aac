#ifndef DISPLAYPROBE_H
#define DISPLAYPROBE_H

#include <QString>
#include <QStringList>

// Whether the GUI platform that Qt is about to pick can reach a display,
// told before any application object exists: making one without a display
// aborts the program.
namespace DisplayProbe {

// Why no display can be reached, in words that follow "needs a display,
// and" ("none was found", "the X display :5 cannot be reached"); empty when
// one can. Only where Qt would use X11 or Wayland (the default on Linux and
// other Unix desktops) is there anything to find: DISPLAY (or a -display
// argument) must name an X server that takes the program, or WAYLAND_DISPLAY
// a compositor's socket. A platform that needs none, chosen by
// QT_QPA_PLATFORM or -platform (offscreen, minimal, ...), counts as
// reachable.
QString missingDisplay(const QStringList &arguments);

inline bool hasDisplay(const QStringList &arguments)
{
    return missingDisplay(arguments).isEmpty();
}

// Makes the application object use the offscreen platform, which needs no
// display: for the runs that only print and end.
void useOffscreen();

} // namespace DisplayProbe

#endif // DISPLAYPROBE_H
