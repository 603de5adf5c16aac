#include "simkit.h"

#include "panelstream.h"
#include "portwatcher.h"
#include "ptyserver.h"
#include "simboard.h"

#include "factoryimages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Where a new link is made before it takes the old one's place.
QByteArray temporaryLink(const QByteArray &linkPath)
{
    return linkPath + ".new" + QByteArray::number(::getpid());
}

// Whether a link can be made at the path: a link made beside it and removed
// at once. False with errno set when not.
bool canMakeLink(const QString &link)
{
    const QByteArray temporary = temporaryLink(QFile::encodeName(link));
    ::unlink(temporary.constData());
    if (::symlink(".", temporary.constData()) != 0)
        return false;
    ::unlink(temporary.constData());
    return true;
}

// Points the link at the port, replacing an older link in one step.
bool updateLink(const QString &link, const QString &port)
{
    const QByteArray linkPath = QFile::encodeName(link);
    const QByteArray temporary = temporaryLink(linkPath);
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
// Plain system calls: this also runs from exit(), late in the program's end.
void removeLink(const std::string &link)
{
    struct stat status;
    if (::lstat(link.c_str(), &status) == 0 && S_ISLNK(status.st_mode))
        ::unlink(link.c_str());
}

// The links of the kits alive, for a program that ends by exit() without
// destroying them, as Qt ends it when the display goes away. Never freed, so
// that it outlives every other object.
std::vector<std::string> &keptLinks()
{
    static auto *links = new std::vector<std::string>;
    return *links;
}

void removeKeptLinks()
{
    for (const std::string &link : keptLinks())
        removeLink(link);
}

// A crash (Qt's display connection can fault as the X server goes away) must
// not leave the links behind either. The handler uses only calls that are
// safe in a signal handler, then hands the signal to whoever handled it
// before (the default, or a sanitizer that reports the crash): a fault comes
// again as the instruction is retried, a signal sent from outside is sent
// once more.
constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
struct sigaction crashActionsBefore[std::size(CrashSignals)];

void removeLinksOnCrash(int signalNumber, siginfo_t *info, void *)
{
    const int savedErrno = errno;
    removeKeptLinks();
    for (std::size_t i = 0; i < std::size(CrashSignals); ++i) {
        if (CrashSignals[i] == signalNumber)
            ::sigaction(signalNumber, &crashActionsBefore[i], nullptr);
    }
    if (info->si_code <= 0)
        ::raise(signalNumber);
    errno = savedErrno;
}

bool removeLinksAtEnd()
{
    if (std::atexit(removeKeptLinks) != 0)
        return false;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = removeLinksOnCrash;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(CrashSignals); ++i)
        ::sigaction(CrashSignals[i], &action, &crashActionsBefore[i]);
    return true;
}

void forgetLink(const std::string &link)
{
    auto &links = keptLinks();
    const auto found = std::find(links.begin(), links.end(), link);
    if (found != links.end())
        links.erase(found);
}

void keepLink(const std::string &link)
{
    static const bool registered = removeLinksAtEnd();
    Q_UNUSED(registered);
    forgetLink(link);
    keptLinks().push_back(link);
}

} // namespace

SimKit::SimKit(QObject *parent)
    : QObject(parent)
    , m_server(new PtyServer(this))
    , m_board(m_server->board())
    , m_watcher(new PortWatcher(this))
{
    // The kit may run for hours; nobody reads the log of every byte.
    m_board->setRecording(false);
    connect(m_server, &PtyServer::resetRequested, this,
            [this] { restart(QStringLiteral("Board reset: reconnecting")); });
    connect(m_watcher, &PortWatcher::openChanged, this, &SimKit::controllerChanged);
    connect(m_board, &SimBoard::screenChanged, this, &SimKit::writeScreenshot);
    connect(m_server, &PtyServer::bytesArrived, this, &SimKit::record);
}

SimKit::~SimKit()
{
    m_watcher->stop();
    m_server->hangUp();
    setLinkKept(QString());
}

bool SimKit::setLink(const QString &path)
{
    setLinkKept(QString());
    m_link.clear();
    if (path.isEmpty())
        return true;
    const QFileInfo info(path);
    if (info.exists() && !info.isSymLink()) {
        m_errorString = QStringLiteral("Not replacing %1: it is not a symbolic link").arg(path);
        return false;
    }
    if (!canMakeLink(path)) {
        m_errorString = QStringLiteral("Cannot create the link %1: %2")
                                .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    m_link = path;
    return true;
}

// Notes the link as one of this kit's from the moment it points at a port;
// with an empty path removes the kit's link.
void SimKit::setLinkKept(const QString &path)
{
    const std::string link = QFile::encodeName(path).toStdString();
    if (link == m_keptLink)
        return;
    if (!m_keptLink.empty()) {
        removeLink(m_keptLink);
        forgetLink(m_keptLink);
        m_keptLink.clear();
    }
    if (path.isEmpty())
        return;
    m_keptLink = link;
    keepLink(m_keptLink);
}

void SimKit::setScreenshotFile(const QString &path)
{
    m_screenshotFile = path;
    writeScreenshot();
}

bool SimKit::setRecordFile(const QString &path)
{
    delete m_record;
    m_record = nullptr;
    if (path.isEmpty())
        return true;
    m_record = new QFile(path, this);
    if (!m_record->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        m_errorString = QStringLiteral("Cannot write the record %1: %2").arg(path, m_record->errorString());
        delete m_record;
        m_record = nullptr;
        return false;
    }
    return true;
}

void SimKit::record(const QByteArray &bytes)
{
    // Unbuffered: a reader sees every byte as soon as the board has it.
    if (m_record && m_record->write(bytes) != bytes.size()) {
        emit warning(QStringLiteral("Cannot write the record %1: %2; recording stops")
                             .arg(m_record->fileName(), m_record->errorString()));
        delete m_record;
        m_record = nullptr;
    }
}

bool SimKit::start()
{
    if (isServing() || m_restarting)
        return true;
    m_unplugged = false;
    if (m_factoryFresh)
        m_board->loadFactoryPictures();
    m_board->powerUp();
    return serve();
}

bool SimKit::isServing() const
{
    return m_server->isServing();
}

QString SimKit::portName() const
{
    return m_server->portName();
}

bool SimKit::isControllerConnected() const
{
    return m_watcher->isOpen();
}

bool SimKit::isControllerKnown() const
{
    return m_watcher->isKnown();
}

bool SimKit::serve()
{
    if (!m_server->start()) {
        m_errorString = QStringLiteral("Cannot open a pseudo-terminal: %1").arg(m_server->errorString());
        return false;
    }
    m_errorString.clear();
    // Before anyone learns the port, so that every controller's open is seen.
    m_watcher->watch(m_server->portName());
    if (!m_link.isEmpty()) {
        if (updateLink(m_link, m_server->portName()))
            setLinkKept(m_link);
        else
            emit warning(QStringLiteral("Cannot create the link %1: %2")
                                 .arg(m_link, QString::fromLocal8Bit(std::strerror(errno))));
    }
    emit serving(m_server->portName());
    return true;
}

bool SimKit::swapPanel(const QString &model)
{
    if (!modelCatalog.contains(model))
        return false;
    restart(QStringLiteral("Panel %1 put on: reconnecting").arg(model), model);
    return true;
}

void SimKit::powerCycle()
{
    if (m_unplugged)
        return;
    restart(QStringLiteral("Power cycled: reconnecting"));
}

// The board's USB port goes away while it restarts, which drops the
// connection at once; the board comes back on a new port a little later.
void SimKit::restart(const QString &reason, const QString &model)
{
    if (!model.isEmpty())
        m_pendingModel = model;
    if (m_restarting || m_unplugged) {
        // Unplugged, the panel is swapped at once and comes with the plug.
        if (m_unplugged)
            takePendingModel();
        return;
    }
    m_restarting = true;
    emit restarting(reason);
    const int epoch = m_plugEpoch;
    // Not from inside the server's read: "\eb" arrives there.
    QTimer::singleShot(0, this, [this, epoch] {
        if (epoch != m_plugEpoch)
            return;
        m_watcher->stop();
        m_server->hangUp();
        takePendingModel();
        QTimer::singleShot(m_restartDelayMs, this, [this, epoch] {
            if (epoch != m_plugEpoch)
                return;
            // A panel may have been put on while the board was away.
            takePendingModel();
            m_restarting = false;
            m_board->powerUp();
            if (!serve())
                emit failed(m_errorString);
        });
    });
}

void SimKit::unplug()
{
    if (m_unplugged)
        return;
    ++m_plugEpoch;
    m_unplugged = true;
    m_restarting = false;
    m_watcher->stop();
    m_server->hangUp();
    // The port is gone, and another program may get its terminal next: the
    // link goes with it, and comes back with the plug.
    setLinkKept(QString());
    takePendingModel();
    emit plugChanged(false);
}

bool SimKit::plugIn()
{
    if (!m_unplugged)
        return true;
    ++m_plugEpoch;
    m_unplugged = false;
    m_board->powerUp();
    emit plugChanged(true);
    return serve();
}

void SimKit::takePendingModel()
{
    if (m_pendingModel.isEmpty())
        return;
    m_board->setModelName(m_pendingModel);
    m_pendingModel.clear();
    // The panel comes as it leaves the factory.
    if (m_factoryFresh)
        m_board->loadFactoryPictures();
}

PanelStream::View SimKit::view() const
{
    if (m_viewChosen)
        return m_view;
    // The panel may change by command as well.
    if (m_defaultViewModel != m_board->modelName()) {
        m_defaultViewModel = m_board->modelName();
        m_defaultView = defaultView(m_defaultViewModel);
    }
    return m_defaultView;
}

void SimKit::setView(PanelStream::View view)
{
    const PanelStream::View before = this->view();
    m_viewChosen = true;
    m_view = view;
    if (view == before)
        return;
    emit viewChanged(view);
    writeScreenshot();
}

PanelStream::View SimKit::defaultView(const QString &model)
{
    const ModelInfo panel = modelCatalog.value(model);
    const PanelStream::View own = PanelStream::ownView(panel);
    if (own != PanelStream::View::Landscape)
        return own;
    const QString folder = FactoryImages::folderFor(panel.width, panel.height, panel.isRGB);
    const QStringList names = FactoryImages::pictureNames(folder);
    if (names.isEmpty())
        return own;
    for (const QString &name : names) {
        const QSize size = QImageReader(QDir(folder).filePath(name)).size();
        if (size.width() >= size.height())
            return own;
    }
    return PanelStream::View::Portrait;
}

QImage SimKit::screenAsSeen() const
{
    const ModelInfo panel = m_board->model();
    return PanelStream::inView(PanelStream::asSeen(m_board->screen(), panel), panel, view());
}

bool SimKit::saveScreen(const QString &fileName) const
{
    QSaveFile file(fileName);
    return file.open(QIODevice::WriteOnly) && screenAsSeen().save(&file, "PNG") && file.commit();
}

void SimKit::writeScreenshot()
{
    if (m_screenshotFile.isEmpty())
        return;
    if (!saveScreen(m_screenshotFile))
        emit warning(QStringLiteral("Cannot write the screenshot %1").arg(m_screenshotFile));
}
