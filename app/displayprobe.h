#ifndef DISPLAYPROBE_H
#define DISPLAYPROBE_H

#include <QStringList>

// Whether the GUI platform that Qt is about to pick can reach a display,
// told before any application object exists: making one without a display
// aborts the program.
namespace DisplayProbe {

// False only where Qt would use X11 or Wayland (the default on Linux and
// other Unix desktops) and neither DISPLAY nor WAYLAND_DISPLAY (nor a
// -display argument) names a display. A platform that needs none, chosen by
// QT_QPA_PLATFORM or -platform (offscreen, minimal, ...), counts as reachable.
bool hasDisplay(const QStringList &arguments);

// Makes the application object use the offscreen platform, which needs no
// display: for the runs that only print and end.
void useOffscreen();

} // namespace DisplayProbe

#endif // DISPLAYPROBE_H
