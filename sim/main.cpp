// pelta-devkit-sim: a simulated dev kit on a pseudo-terminal.
//
// The first line on standard output is the path of the port to open; after
// the board was reset ("\eb"), restarted, plugged in again or given another
// panel it comes back on a new port, whose path follows as a new line.
// Diagnostics go to standard error. The kit starts as it leaves the factory,
// unless --blank.
// With --window the kit also shows itself in a window; without it the program
// is a console program and makes no GUI application object at all.

#include "modelinfo.h"
#include "peltaversion.h"
#include "screenscaling.h"
#include "simboard.h"
#include "simkit.h"
#include "simwindow.h"
#include "stopsignals.h"

#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace {

// The exit status: a usage error is told apart from a kit that cannot run.
constexpr int CannotRun = 1;
constexpr int UsageError = 2;

void printLine(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

struct Options
{
    QCommandLineOption model{QStringLiteral("model"),
        QStringLiteral("Start with the panel model <name> (default %1; see Panel models).")
                .arg(QLatin1String(DefaultModelName)),
        QStringLiteral("name")};
    QCommandLineOption firmware{QStringLiteral("firmware"),
        QStringLiteral("Firmware version text the board reports (default 1.0-sim)."),
        QStringLiteral("text")};
    QCommandLineOption link{QStringLiteral("link"),
        QStringLiteral("Keep a symbolic link at <path> to the current port, for as long as there is one (an "
                       "existing file there must be a symbolic link)."),
        QStringLiteral("path")};
    QCommandLineOption screenshot{QStringLiteral("screenshot"),
        QStringLiteral("Write the panel's screen, as seen on the kit, as PNG to <file> after every change."),
        QStringLiteral("file")};
    QCommandLineOption record{QStringLiteral("record"),
        QStringLiteral("Write every byte the kit receives to <file>, in order, as it comes (across "
                       "restarts); the file is made anew."),
        QStringLiteral("file")};
    QCommandLineOption window{QStringLiteral("window"),
        QStringLiteral("Show the kit in a window: its screen, front light and status.")};
    QCommandLineOption zoom{QStringLiteral("zoom"),
        QStringLiteral("With --window: show each panel pixel as <n> x <n> pixels (1 to 8). Default: the "
                       "largest with which the window fits the screen's available area."),
        QStringLiteral("n")};
    QCommandLineOption view{QStringLiteral("view"),
        QStringLiteral("Hold the kit upright (portrait) or on its side (landscape): the window, the "
                       "screenshot and saved screens turn with it. Default: portrait for a landscape panel "
                       "whose factory pictures are portrait, else the panel's own orientation."),
        QStringLiteral("portrait|landscape")};
    QCommandLineOption blank{QStringLiteral("blank"),
        QStringLiteral("Start with empty memory slots, one slide and the board's plain defaults, instead "
                       "of as a kit fresh from the factory (its factory pictures in the slots, playing as "
                       "the start-up slideshow).")};

    void addTo(QCommandLineParser &parser) const
    {
        parser.setApplicationDescription(QStringLiteral(
            "Simulated Orva Pelta dev kit. Serves a board on a pseudo-terminal and prints\n"
            "the port's path as the first line of standard output; after a board reset it\n"
            "comes back on a new port and prints the new path as a new line."));
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOptions({model, firmware, link, screenshot, record, window, zoom, view, blank});
    }
};

// What --help shows after the options: the panel models and the exit status.
QString helpEnd()
{
    QString text = QStringLiteral("\nPanel models:\n");
    for (auto it = modelCatalog.cbegin(); it != modelCatalog.cend(); ++it) {
        text += QStringLiteral("  %1  %2 x %3, %4%5\n")
                        .arg(it.key(), -12)
                        .arg(it->width)
                        .arg(it->height)
                        .arg(it->isRGB ? QStringLiteral("colour") : QStringLiteral("monochrome"))
                        .arg(it.key() == QLatin1String(DefaultModelName) ? QStringLiteral(" (the default)")
                                                                        : QString());
    }
    text += QStringLiteral("\nExit status:\n"
                           "  0  ended: Ctrl+C, SIGTERM, a hang-up, or the window closed\n"
                           "  %1  no pseudo-terminal could be had, at the start or after a restart\n"
                           "  %2  usage error: an unknown option, a bad value, a file or link that cannot\n"
                           "     be made\n")
                    .arg(CannotRun)
                    .arg(UsageError);
    return text;
}

// The command line without the options that the GUI application object
// takes out of it for itself (-platform, -qwindowgeometry, -style, ...).
QStringList withoutToolkitOptions(int argc, char *argv[])
{
    static const QStringList withValue{
        QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"), QStringLiteral("qwindowgeometry"), QStringLiteral("geometry"),
        QStringLiteral("qwindowtitle"), QStringLiteral("title"), QStringLiteral("qwindowicon"),
        QStringLiteral("icon"), QStringLiteral("display"), QStringLiteral("name"), QStringLiteral("session"),
        QStringLiteral("style"), QStringLiteral("stylesheet")};
    static const QStringList flags{QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                   QStringLiteral("testability"), QStringLiteral("nograb"),
                                   QStringLiteral("dograb")};
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        QString name = argument;
        if (i > 0 && name.startsWith(QLatin1Char('-'))) {
            name.remove(0, name.startsWith(QLatin1String("--")) ? 2 : 1);
            const QString bare = name.section(QLatin1Char('='), 0, 0);
            if (flags.contains(name) || (withValue.contains(bare) && bare != name))
                continue;
            if (withValue.contains(name) && i + 1 < argc) {
                ++i;
                continue;
            }
        }
        arguments << argument;
    }
    return arguments;
}

// Whether the command line asks for the window, read the way the parser reads
// it, before any application object exists. Help, the version and a command
// line that cannot be read make no window, and need no display.
bool wantsWindow(int argc, char *argv[])
{
    const QStringList arguments = withoutToolkitOptions(argc, argv);
    const Options options;
    QCommandLineParser parser;
    options.addTo(parser);
    if (!parser.parse(arguments))
        return false;
    // By their short names, which stand for the long ones too.
    for (const QString &name : {QStringLiteral("h"), QStringLiteral("help-all"), QStringLiteral("v")}) {
        if (parser.isSet(name))
            return false;
    }
    return parser.isSet(options.window);
}

// --zoom, checked: true with *zoom set, or false once the problem is told.
bool readZoom(const QString &value, bool windowMode, int *zoom)
{
    if (!windowMode) {
        printLine(stderr, QStringLiteral("--zoom needs --window"));
        return false;
    }
    bool ok = false;
    *zoom = value.toInt(&ok);
    if (!ok || *zoom < SimWindow::MinZoom || *zoom > SimWindow::MaxZoom) {
        printLine(stderr, QStringLiteral("Invalid zoom \"%1\": give a whole number from %2 to %3")
                                  .arg(value)
                                  .arg(SimWindow::MinZoom)
                                  .arg(SimWindow::MaxZoom));
        return false;
    }
    return true;
}

// --view, checked: true with *view set, or false once the problem is told.
bool readView(const QString &value, PanelStream::View *view)
{
    if (value == QLatin1String("portrait"))
        *view = PanelStream::View::Portrait;
    else if (value == QLatin1String("landscape"))
        *view = PanelStream::View::Landscape;
    else {
        printLine(stderr, QStringLiteral("Invalid view \"%1\": give portrait or landscape").arg(value));
        return false;
    }
    return true;
}

// The panel, the firmware text, the view, the slots, the link and the record
// from the command line; false once a problem is told.
bool setUp(SimKit *kit, const QCommandLineParser &parser, const Options &options)
{
    SimBoard *board = kit->board();
    if (parser.isSet(options.model)) {
        const QString model = parser.value(options.model);
        if (!board->setModelName(model)) {
            const QString suggestion = suggestedModelName(model);
            if (!suggestion.isEmpty())
                printLine(stderr, QStringLiteral("Unknown panel model \"%1\" (did you mean %2?)").arg(model, suggestion));
            else
                printLine(stderr, QStringLiteral("Unknown panel model \"%1\". Known models: %2")
                                          .arg(model, QStringList(modelCatalog.keys()).join(QStringLiteral(", "))));
            return false;
        }
    }
    if (parser.isSet(options.firmware))
        board->setFirmwareVersion(parser.value(options.firmware));
    if (parser.isSet(options.view)) {
        PanelStream::View view;
        if (!readView(parser.value(options.view), &view))
            return false;
        kit->setView(view);
    }
    kit->setFactoryFresh(!parser.isSet(options.blank));

    if (!kit->setLink(parser.value(options.link))) {
        printLine(stderr, kit->errorString());
        return false;
    }
    if (!kit->setRecordFile(parser.value(options.record))) {
        printLine(stderr, kit->errorString());
        return false;
    }
    return true;
}

// What the kit tells goes to the terminal: its port on standard output as a
// line (anew after each restart), the rest on standard error.
void reportOnTerminal(SimKit *kit)
{
    QObject::connect(kit, &SimKit::warning, [](const QString &message) { printLine(stderr, message); });
    QObject::connect(kit, &SimKit::serving, [](const QString &port) { printLine(stdout, port); });
    QObject::connect(kit, &SimKit::restarting, [](const QString &reason) { printLine(stderr, reason); });
    QObject::connect(kit, &SimKit::plugChanged, [](bool plugged) {
        if (!plugged)
            printLine(stderr, QStringLiteral("Unplugged: no port"));
    });
    QObject::connect(kit, &SimKit::failed, [](const QString &message) {
        printLine(stderr, message);
        QCoreApplication::exit(CannotRun);
    });
}

} // namespace

int main(int argc, char *argv[])
{
    const bool windowMode = wantsWindow(argc, argv);
    std::unique_ptr<QCoreApplication> app;
    if (windowMode) {
        ScreenScaling::keepQt5Scaling();
        app.reset(new QApplication(argc, argv));
        ScreenScaling::restoreEnvironment();
    } else {
        app.reset(new QCoreApplication(argc, argv));
    }
    QCoreApplication::setApplicationName(QStringLiteral("pelta-devkit-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PELTA_VERSION));

    const Options options;
    QCommandLineParser parser;
    options.addTo(parser);
    // Parsed here rather than by process(), which ends a mistake with status 1.
    // The toolkit's options mean nothing without the window; with it, the
    // application object has taken them out already.
    const QStringList arguments = windowMode ? QCoreApplication::arguments() : withoutToolkitOptions(argc, argv);
    if (!parser.parse(arguments)) {
        printLine(stderr, QStringLiteral("%1 See --help.").arg(parser.errorText()));
        return UsageError;
    }
    if (parser.isSet(QStringLiteral("h"))) {
        std::fputs(qPrintable(parser.helpText() + helpEnd()), stdout);
        return 0;
    }
    // The version, and the help with Qt's own options.
    parser.process(arguments);

    if (!parser.positionalArguments().isEmpty()) {
        printLine(stderr, QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().first()));
        return UsageError;
    }

    int zoom = 0;
    if (parser.isSet(options.zoom) && !readZoom(parser.value(options.zoom), windowMode, &zoom))
        return UsageError;

    SimKit kit;
    if (!setUp(&kit, parser, options))
        return UsageError;

    reportOnTerminal(&kit);
    kit.setScreenshotFile(parser.value(options.screenshot));

    // Ctrl+C, SIGTERM and a hang-up end the kit cleanly: the link is removed.
    // Every one is caught, as a run command's Ctrl+C reaches the kit and its
    // SIGTERM follows at once; the kit ends at the first.
    StopSignals stopSignals(StopSignals::Caught::Every);
    stopSignals.catchHangUp();
    QObject::connect(&stopSignals, &StopSignals::stopRequested, app.get(), &QCoreApplication::quit);
    QObject::connect(&stopSignals, &StopSignals::stopRequestedAgain, app.get(), &QCoreApplication::quit);

    if (!kit.start()) {
        printLine(stderr, kit.errorString());
        return CannotRun;
    }

    std::unique_ptr<SimWindow> window;
    if (windowMode) {
        window.reset(new SimWindow(&kit));
        // Without a zoom given, the window picks the one that fits.
        if (zoom > 0)
            window->setZoom(zoom);
        window->show();
    }
    const int status = app->exec();
    // Ending: a signal that follows the first one must not cut short the
    // removal of the link, which comes with the kit's end below.
    stopSignals.ignoreFromNowOn();
    return status;
}
