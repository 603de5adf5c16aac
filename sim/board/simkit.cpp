#include "simkit.h"

#include "panelstream.h"
#include "portwatcher.h"
#include "ptyserver.h"
#include "simboard.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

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
}

SimKit::~SimKit()
{
    m_watcher->stop();
    m_server->hangUp();
    if (!m_link.isEmpty())
        removeLink(m_link);
}

void SimKit::setScreenshotFile(const QString &path)
{
    m_screenshotFile = path;
    writeScreenshot();
}

bool SimKit::start()
{
    if (isServing() || m_restarting)
        return true;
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
    if (!m_link.isEmpty() && !updateLink(m_link, m_server->portName()))
        emit warning(QStringLiteral("Cannot create the link %1: %2")
                             .arg(m_link, QString::fromLocal8Bit(std::strerror(errno))));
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

// The board's USB port goes away while it restarts, which drops the
// connection at once; the board comes back on a new port a little later.
void SimKit::restart(const QString &reason, const QString &model)
{
    if (!model.isEmpty())
        m_pendingModel = model;
    if (m_restarting)
        return;
    m_restarting = true;
    emit restarting(reason);
    // Not from inside the server's read: "\eb" arrives there.
    QTimer::singleShot(0, this, [this] {
        m_watcher->stop();
        m_server->hangUp();
        takePendingModel();
        QTimer::singleShot(m_restartDelayMs, this, [this] {
            // A panel may have been put on while the board was away.
            takePendingModel();
            m_restarting = false;
            m_board->powerUp();
            if (!serve())
                emit failed(m_errorString);
        });
    });
}

void SimKit::takePendingModel()
{
    if (m_pendingModel.isEmpty())
        return;
    m_board->setModelName(m_pendingModel);
    m_pendingModel.clear();
}

QImage SimKit::screenAsSeen() const
{
    return PanelStream::asSeen(m_board->screen(), m_board->model());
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
