#ifndef SCREENSCALING_H
#define SCREENSCALING_H

// The windows' size on a screen of many dots per inch, with Qt 6 as with
// Qt 5, whose look the windows are made for. Qt 5 scales nothing by itself:
// text follows the screen's resolution, and only a platform's own scale (a
// Wayland compositor's, for one) enlarges the windows. Qt 6 scales everything
// by the screen's resolution, to any fraction. The user's own choice
// (QT_ENABLE_HIGHDPI_SCALING, QT_SCALE_FACTOR_ROUNDING_POLICY) still decides.
namespace ScreenScaling {

// Before the application object is made: Qt 5's way, unless the user chose.
void keepQt5Scaling();
// Once it is made: the environment as the user left it, for the programs
// started from here (a browser, for one).
void restoreEnvironment();

} // namespace ScreenScaling

#endif // SCREENSCALING_H
