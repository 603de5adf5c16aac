#include "connectdialog.h"
#include "displayprobe.h"
#include "mainwindow.h"
#include "peltaversion.h"
#include "portaccess.h"
#include "screenscaling.h"
#include "stopsignals.h"

#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDebug>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

struct Options
{
    QCommandLineOption batchMode{QStringLiteral("batch-mode"),
                                 QCoreApplication::translate("main", "Run in batch mode")};
    QCommandLineOption port{QStringLiteral("port"),
                            QCoreApplication::translate("main", "Connect to the given serial port at start"),
                            QStringLiteral("port")};

    void addTo(QCommandLineParser &parser) const
    {
        parser.setApplicationDescription(QStringLiteral("Pelta RovIre Controller"));
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOption(batchMode);
        parser.addOption(port);
    }
};

// Without a display, the runs that only print and end (help, version, a
// mistake in the options) get a platform that needs none; the window, and
// batch mode, which makes it all the same, say what they need instead of
// letting Qt abort. False when the program must end at once.
bool prepareWithoutDisplay(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QString missing = DisplayProbe::missingDisplay(arguments);
    if (missing.isEmpty())
        return true;

    const Options options;
    QCommandLineParser parser;
    options.addTo(parser);
    const bool parsed = parser.parse(arguments);
    const QStringList given = parser.optionNames();
    const QStringList printing{QStringLiteral("h"), QStringLiteral("?"), QStringLiteral("help"),
                               QStringLiteral("help-all"), QStringLiteral("v"), QStringLiteral("version")};
    const bool onlyPrints = !parsed || std::any_of(given.cbegin(), given.cend(), [&printing](const QString &name) {
        return printing.contains(name);
    });
    if (onlyPrints) {
        DisplayProbe::useOffscreen();
        return true;
    }
    if (parser.isSet(options.batchMode)) {
        std::fprintf(stderr,
                     "--batch-mode needs a display, and %s: set DISPLAY or WAYLAND_DISPLAY,\n"
                     "or run it with QT_QPA_PLATFORM=offscreen.\n",
                     qPrintable(missing));
        return false;
    }
    std::fprintf(stderr,
                 "The window needs a display, and %s: start the controller in a desktop\n"
                 "session, or set DISPLAY (X11) or WAYLAND_DISPLAY to one (over SSH: ssh -X),\n"
                 "or give it a virtual one with Xvfb: xvfb-run pelta-devkit-control\n",
                 qPrintable(missing));
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    if (!prepareWithoutDisplay(argc, argv))
        return EXIT_FAILURE;

    ScreenScaling::keepQt5Scaling();
    QApplication app(argc, argv);
    ScreenScaling::restoreEnvironment();
    QApplication::setApplicationVersion(QStringLiteral(PELTA_VERSION));
    QApplication::setApplicationName(QStringLiteral("Pelta RovIre Controller"));
    // Lets the desktop match the window with its menu entry and icon.
    QApplication::setDesktopFileName(QStringLiteral(PELTA_APP_ID));

    const Options options;
    QCommandLineParser parser;
    options.addTo(parser);
    parser.process(app);

    MainWindow window;
    const bool batchMode = parser.isSet(options.batchMode);
    if (batchMode)
        qDebug() << "Running in batch mode...";
    else
        window.show();

    // Offered by the connect dialog as well, to come back to a kit that
    // restarted under the same path.
    ConnectDialog::setGivenPort(parser.value(options.port));

    if (parser.isSet(options.port)) {
        // A relative path is taken against the current folder.
        const QString port = PortAccess::resolvePortName(parser.value(options.port));
        if (batchMode) {
            if (!window.connectToPort(port, false)) {
                qCritical() << "Failed to open port" << port;
                return EXIT_FAILURE;
            }
        } else {
            // Inside the event loop, so that a failure box sits on the shown window.
            QTimer::singleShot(0, &window, [&window, port] { window.connectToPort(port); });
        }
    }

    // Ended from outside (SIGTERM at logout or from a service manager, Ctrl+C
    // in a terminal): the window closes as its close button closes it, so the
    // port is drained and closed and its lock released, and the program ends
    // normally. Quitting as well ends a hidden window's run (batch mode) and a
    // dialog that is open.
    StopSignals stopSignals;
    QObject::connect(&stopSignals, &StopSignals::stopRequested, &window, [&window] {
        window.close();
        QCoreApplication::quit();
    });

    return app.exec();
}
