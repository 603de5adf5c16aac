#include "connectdialog.h"
#include "mainwindow.h"
#include "peltaversion.h"
#include "portaccess.h"
#include "stopsignals.h"

#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDebug>
#include <QTimer>

#include <cstdlib>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(PELTA_VERSION));
    QApplication::setApplicationName(QStringLiteral("Pelta RovIre Controller"));
    // Lets the desktop match the window with its menu entry and icon.
    QApplication::setDesktopFileName(QStringLiteral(PELTA_APP_ID));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Pelta RovIre Controller"));
    parser.addHelpOption();
    parser.addVersionOption();

    QCommandLineOption batchModeOption(QStringLiteral("batch-mode"),
                                       QCoreApplication::translate("main", "Run in batch mode"));
    parser.addOption(batchModeOption);

    QCommandLineOption portOption(
            QStringLiteral("port"),
            QCoreApplication::translate("main", "Connect to the given serial port at start"),
            QStringLiteral("port"));
    parser.addOption(portOption);

    parser.process(app);

    MainWindow window;
    const bool batchMode = parser.isSet(batchModeOption);
    if (batchMode)
        qDebug() << "Running in batch mode...";
    else
        window.show();

    // Offered by the connect dialog as well, to come back to a kit that
    // restarted under the same path.
    ConnectDialog::setGivenPort(parser.value(portOption));

    if (parser.isSet(portOption)) {
        // A relative path is taken against the current folder.
        const QString port = PortAccess::resolvePortName(parser.value(portOption));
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
