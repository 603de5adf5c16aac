// pelta-devkit-sim: a simulated dev kit on a pseudo-terminal.
//
// The first line on standard output is the path of the port to open; after
// the board was reset ("\eb") it comes back on a new port, whose path follows
// as a new line. Diagnostics go to standard error.

#include "panelstream.h"
#include "ptyserver.h"
#include "simboard.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// How long a reset board stays away before it shows up again.
constexpr int RestartDelayMs = 1000;

int signalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

bool installSignalHandlers()
{
    if (::pipe(signalPipe) != 0)
        return false;
    for (int fd : signalPipe) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGTERM, &action, nullptr) == 0;
}

void printLine(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

// Points the link at the port, replacing an older link in one step.
bool updateLink(const QString &link, const QString &port)
{
    const QByteArray linkPath = QFile::encodeName(link);
    const QByteArray temporary = linkPath + ".new" + QByteArray::number(::getpid());
    ::unlink(temporary.constData());
    if (::symlink(QFile::encodeName(port).constData(), temporary.constData()) != 0)
        return false;
    if (::rename(temporary.constData(), linkPath.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

// Removes the link, unless something else has taken its place meanwhile.
void removeLink(const QString &link)
{
    if (QFileInfo(link).isSymLink())
        QFile::remove(link);
}

bool saveScreen(const QImage &screen, const QString &fileName)
{
    QSaveFile file(fileName);
    return file.open(QIODevice::WriteOnly) && screen.save(&file, "PNG") && file.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pelta-devkit-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulated Orva Pelta dev kit. Serves a board on a pseudo-terminal and prints\n"
        "the port's path as the first line of standard output; after a board reset it\n"
        "comes back on a new port and prints the new path as a new line."));
    parser.addHelpOption();
    const QCommandLineOption modelOption(QStringLiteral("model"),
        QStringLiteral("Start with the panel model <name> (default LS027B7DH01)."),
        QStringLiteral("name"));
    const QCommandLineOption versionOption(QStringLiteral("version"),
        QStringLiteral("Firmware version text the board reports."),
        QStringLiteral("text"));
    const QCommandLineOption linkOption(QStringLiteral("link"),
        QStringLiteral("Keep a symbolic link at <path> to the current port."),
        QStringLiteral("path"));
    const QCommandLineOption screenshotOption(QStringLiteral("screenshot"),
        QStringLiteral("Write the panel's screen, as seen on the kit, as PNG to <file> after every change."),
        QStringLiteral("file"));
    parser.addOptions({modelOption, versionOption, linkOption, screenshotOption});
    parser.process(app);

    if (!parser.positionalArguments().isEmpty()) {
        printLine(stderr, QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().first()));
        return 2;
    }

    PtyServer server;
    SimBoard *board = server.board();

    if (parser.isSet(modelOption)) {
        const QString model = parser.value(modelOption);
        if (!board->setModelName(model)) {
            printLine(stderr, QStringLiteral("Unknown panel model \"%1\". Known models: %2")
                                  .arg(model, QStringList(modelCatalog.keys()).join(QStringLiteral(", "))));
            return 2;
        }
    }
    if (parser.isSet(versionOption))
        board->setFirmwareVersion(parser.value(versionOption));

    const QString link = parser.value(linkOption);
    if (!link.isEmpty()) {
        const QFileInfo info(link);
        if (info.exists() && !info.isSymLink()) {
            printLine(stderr, QStringLiteral("Not replacing %1: it is not a symbolic link").arg(link));
            return 2;
        }
    }

    const QString screenshot = parser.value(screenshotOption);
    if (!screenshot.isEmpty()) {
        auto save = [board, screenshot] {
            // A turned panel is mounted turned: the picture shows as a person sees it.
            if (!saveScreen(PanelStream::asSeen(board->screen(), board->model()), screenshot))
                printLine(stderr, QStringLiteral("Cannot write the screenshot %1").arg(screenshot));
        };
        QObject::connect(board, &SimBoard::screenChanged, &app, save);
        save();
    }

    if (!installSignalHandlers()) {
        printLine(stderr, QStringLiteral("Cannot install the signal handlers"));
        return 1;
    }
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [] {
        char bytes[16];
        while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        QCoreApplication::quit();
    });

    // Serves on a new terminal and tells the world where it is.
    auto serve = [&server, &link]() -> bool {
        if (!server.start()) {
            printLine(stderr, QStringLiteral("Cannot open a pseudo-terminal: %1").arg(server.errorString()));
            return false;
        }
        printLine(stdout, server.portName());
        if (!link.isEmpty() && !updateLink(link, server.portName()))
            printLine(stderr, QStringLiteral("Cannot create the link %1: %2")
                                  .arg(link, QString::fromLocal8Bit(std::strerror(errno))));
        return true;
    };

    // A reset drops the connection at once, as the board's USB port goes away
    // while it restarts, and the board comes back on a new port a little later.
    bool restarting = false;
    QObject::connect(&server, &PtyServer::resetRequested, &app, [&] {
        if (restarting)
            return;
        restarting = true;
        printLine(stderr, QStringLiteral("Board reset: reconnecting"));
        QTimer::singleShot(0, &app, [&] {
            server.hangUp();
            QTimer::singleShot(RestartDelayMs, &app, [&] {
                restarting = false;
                if (!serve())
                    QCoreApplication::exit(1);
            });
        });
    });

    if (!serve())
        return 1;
    const int result = app.exec();
    server.hangUp();
    if (!link.isEmpty())
        removeLink(link);
    return result;
}
