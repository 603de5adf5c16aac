/*
 * Turns calls into command bytes for the link, and the board's answers into panel state and
 * signals. Commands return no result: answers come back through onDataReady() and handleAnswers(),
 * which records a version or model and then emits valueReceived(). A model found in the catalog
 * sets m_panel, m_maxSlots and m_imageFolder together, and later encodings, slot commands and the
 * factory restore depend on them. openPort() starts from a default panel and then queries the
 * board.
 */
#include "tavikprotocol.h"

#include "boardanswers.h"
#include "devkitdiscovery.h"
#include "factoryimages.h"
#include "imageencoder.h"
#include "kitlink.h"
#include "restoresequence.h"
#include "tavikcommands.h"
#include "uploadstep.h"

#include <QDebug>
#include <QImage>

TavikProtocol::TavikProtocol(QObject *parent)
    : QObject(parent)
    , m_link(new KitLink(this))
{
    m_panel = modelCatalog.value(QLatin1String(DefaultModelName));
    connect(m_link, &KitLink::readyRead, this, &TavikProtocol::onDataReady);
    // The link has closed the port; a loss while closePort() drains is
    // reported by closePort's own signal.
    connect(m_link, &KitLink::lost, this, [this] {
        if (!m_closing)
            emit disconnected();
    });
}

TavikProtocol::~TavikProtocol()
{
    // Whatever arrives while the output drains is no longer anybody's business.
    blockSignals(true);
    // Deleted here and not left to QObject, which deletes its children only after this class's
    // members are gone, while the handlers of the link's signals still use those members.
    delete m_link;
}

bool TavikProtocol::openPort(const QString &port)
{
    // An open port wins over the argument: asking for another port name returns true without
    // switching, so closePort() has to come first.
    if (m_link->isOpen())
        return true;

    // Set before the open, so these defaults also stand after an open that fails.
    m_panel = modelCatalog.value(QLatin1String(DefaultModelName));
    m_maxSlots = 24;
    m_modelName = QLatin1String(DefaultModelName);

    if (!m_link->open(port))
        return false;

    // The get calls only ask. Until handleAnswers() sees the model answer, the default panel and
    // the limit of 24 slots apply, also to the recall of slot 0 below.
    clearScreen();
    getVersion();
    getModel();
    getDefaultCurrent();
    getDefaultDelay();
    getSlideCount();
    recallScreen(0);
    return true;
}

void TavikProtocol::closePort()
{
    // A device lost while draining is reported by this one signal.
    m_closing = true;
    m_link->close();
    m_closing = false;
    emit disconnected();
}

bool TavikProtocol::isOpen() const
{
    return m_link->isOpen();
}

QString TavikProtocol::errorString() const
{
    return m_link->errorString();
}

QSerialPort::SerialPortError TavikProtocol::openError() const
{
    return m_link->openError();
}

void TavikProtocol::send(const QByteArray &command)
{
    // Nothing reaches a closed port; the link is not even asked.
    if (m_link->isOpen())
        m_link->send(command);
}

QList<QSerialPortInfo> TavikProtocol::availableDevkits()
{
    return DevkitDiscovery::attachedKits();
}

QString TavikProtocol::imageFolderFor(int width, int height, bool isRGB)
{
    return FactoryImages::folderFor(width, height, isRGB);
}

QByteArray TavikProtocol::encodeImage(const QImage &image) const
{
    return ImageEncoder::encode(image, m_panel);
}

void TavikProtocol::turnLEDOn()
{
    send(TavikCommands::turnLEDOn());
}

void TavikProtocol::turnLEDOff()
{
    send(TavikCommands::turnLEDOff());
}

void TavikProtocol::setLEDCurrent(double current)
{
    send(TavikCommands::setLEDCurrent(current));
}

void TavikProtocol::getVersion()
{
    send(TavikCommands::getVersion());
}

void TavikProtocol::clearScreen()
{
    send(TavikCommands::clearScreen());
}

void TavikProtocol::sendImage(const QImage *image)
{
    // Nothing would reach the board: spare the encoding.
    if (!m_link->isOpen())
        return;
    // A null pointer is encoded as an empty QImage, so the call still uploads a picture.
    m_link->sendStep(UploadStep::picture(encodeImage(image ? *image : QImage())));
}

void TavikProtocol::getModel()
{
    send(TavikCommands::getModel());
}

void TavikProtocol::recallScreen(int slot)
{
    send(TavikCommands::recallScreen(slot, m_maxSlots));
}

void TavikProtocol::storeScreen(int slot)
{
    send(TavikCommands::storeScreen(slot, m_maxSlots));
}

void TavikProtocol::setSlideCount(int count)
{
    send(TavikCommands::setSlideCount(count, m_maxSlots));
}

// Does nothing until a model answer has led applyModel() to a folder of factory pictures, since
// m_imageFolder is empty before that.
void TavikProtocol::factoryReset()
{
    // Nothing would reach the board: spare the encoding.
    if (m_imageFolder.isEmpty() || !m_link->isOpen())
        return;
    // The list is complete before its first step is sent, so every picture is encoded for the same
    // panel and slot limit.
    for (const UploadStep &step : RestoreSequence::steps(m_imageFolder, m_panel, m_maxSlots))
        m_link->sendStep(step);
}

void TavikProtocol::getDefaultCurrent()
{
    send(TavikCommands::getDefaultCurrent());
}

void TavikProtocol::getDefaultDelay()
{
    send(TavikCommands::getDefaultDelay());
}

void TavikProtocol::getSlideCount()
{
    send(TavikCommands::getSlideCount());
}

void TavikProtocol::setDefaultCurrent(double current)
{
    send(TavikCommands::setDefaultCurrent(current));
}

void TavikProtocol::setDefaultDelay(int delay)
{
    send(TavikCommands::setDefaultDelay(delay));
}

void TavikProtocol::fillScreen(QString color)
{
    send(TavikCommands::fillScreen(color));
}

void TavikProtocol::setModel(QString model)
{
    const QByteArray command = TavikCommands::setModel(model);
    // An empty command means there is nothing to send for this name, so the model is not queried
    // either.
    if (command.isEmpty())
        return;
    send(command);
    // The panel is not switched to the requested name here; it follows the model that the board
    // reports in reply.
    getModel();
}

void TavikProtocol::onDataReady()
{
    handleAnswers();
}

void TavikProtocol::readAnswers(const QByteArray &bytes)
{
    m_link->feed(bytes);
    handleAnswers();
}

void TavikProtocol::handleAnswers()
{
    // A listener may close the port while the lines are handed on, which
    // ends them.
    QByteArray key;
    QByteArray value;
    while (m_link->takeAnswer(&key, &value)) {
        qDebug() << "Received" << key << "=" << value;

        switch (BoardAnswers::kindOfKeyBytes(key)) {
        case BoardAnswers::Answer::Kind::Version:
            m_version = BoardAnswers::text(value);
            break;
        case BoardAnswers::Answer::Kind::Model:
            applyModel(BoardAnswers::text(value));
            break;
        default:
            break;
        }

        // Comes after the state is updated, so a listener told of a new model already reads its
        // width, height and slot count. Keys of other kinds are passed on too.
        emit valueReceived(key, value);
    }
}

void TavikProtocol::applyModel(const QString &name)
{
    // A name missing from the catalog leaves the previous panel, slot limit and folder in force,
    // though listeners still receive the answer.
    const auto it = modelCatalog.constFind(name);
    if (it == modelCatalog.constEnd())
        return;

    m_modelName = name;
    m_panel = *it;
    m_maxSlots = m_panel.memorySlots();
    qDebug() << "Memory slots:" << m_maxSlots;

    m_imageFolder = imageFolderFor(m_panel.width, m_panel.height, m_panel.isRGB);
    qDebug() << "Factory image folder:" << m_imageFolder << FactoryImages::pictureNames(m_imageFolder);
}
