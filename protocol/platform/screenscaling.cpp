#include "screenscaling.h"

#include <QGuiApplication>
#include <QtGlobal>

namespace ScreenScaling {

namespace {

const char scalingVariable[] = "QT_ENABLE_HIGHDPI_SCALING";
bool scalingVariableSet = false;

} // namespace

void keepQt5Scaling()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Qt reads it as the application object is made, and not again.
    if (!qEnvironmentVariableIsSet(scalingVariable)) {
        qputenv(scalingVariable, "0");
        scalingVariableSet = true;
    }
    // Where the user turns scaling on: whole factors, as Qt 5 rounds them.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
#endif
}

void restoreEnvironment()
{
    if (scalingVariableSet) {
        qunsetenv(scalingVariable);
        scalingVariableSet = false;
    }
}

} // namespace ScreenScaling
