#include "tavikprotocol.h"

#include "boardanswers.h"
#include "devkitdiscovery.h"
#include "factoryimages.h"
#include "imageencoder.h"
#include "portaccess.h"
#include "restoresequence.h"
#include "tavikcommands.h"

#include <QDebug>
#include <QImage>

TavikProtocol::TavikProtocol(QObject *parent)
    : QObject(parent)
    , m_port(new QSerialPort(this))
{
    m_panel = modelCatalog.value(QLatin1String(DefaultModelName));
    connect(m_port, &QSerialPort::readyRead, this, &TavikProtocol::onDataReady);
    connect(m_port, &QSerialPort::errorOccurred, m_port,
            [this](QSerialPort::SerialPortError error) { handleError(error); },
            Qt::DirectConnection);
}

TavikProtocol::~TavikProtocol()
{
    // Whatever arrives while the output drains is no longer anybody's business.
    blockSignals(true);
    PortAccess::drain(m_port);
    delete m_port;
}

bool TavikProtocol::openPort(const QString &port)
{
    if (m_port->isOpen())
        return true;

    m_port->setPortName(port);

    m_panel = modelCatalog.value(QLatin1String(DefaultModelName));
    m_maxSlots = 24;
    m_modelName = QLatin1String(DefaultModelName);

    m_reader.clear();
    m_openError = QSerialPort::NoError;
    m_openErrorString.clear();
    if (!PortAccess::open(m_port, QIODevice::ReadWrite)) {
        m_openError = m_port->error();
        m_openErrorString = PortAccess::openFailureReason(port, m_openError, m_port->errorString());
        return false;
    }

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
    PortAccess::drain(m_port);
    m_closing = false;
    m_port->close();
    m_reader.clear();
    emit disconnected();
}

void TavikProtocol::send(const QByteArray &command)
{
    if (command.isEmpty() || !m_port->isOpen())
        return;
    m_port->write(command);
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
    if (!m_port->isOpen())
        return;
    for (const QByteArray &bytes : TavikCommands::pictureUpload(encodeImage(image ? *image : QImage())))
        send(bytes);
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

void TavikProtocol::factoryReset()
{
    // Nothing would reach the board: spare the encoding.
    if (m_imageFolder.isEmpty() || !m_port->isOpen())
        return;
    for (const QByteArray &bytes : RestoreSequence::writes(m_imageFolder, m_panel, m_maxSlots))
        send(bytes);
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
    if (command.isEmpty())
        return;
    send(command);
    getModel();
}

void TavikProtocol::onDataReady()
{
    readAnswers(m_port->readAll());
}

void TavikProtocol::readAnswers(const QByteArray &bytes)
{
    m_reader.append(bytes);
    // A listener may close the port while the lines are handed on, which
    // empties the reader.
    QByteArray key;
    QByteArray value;
    while (m_reader.takeAnswer(&key, &value)) {
        qDebug() << "Received" << key << "=" << value;

        // The key's bytes as a whole: a key with more after a zero byte is
        // another key to the session.
        if (key == BoardAnswers::Keys::Version)
            m_version = BoardAnswers::text(value);
        else if (key == BoardAnswers::Keys::Model)
            applyModel(BoardAnswers::text(value));

        emit valueReceived(key, value);
    }
}

void TavikProtocol::applyModel(const QString &name)
{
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

void TavikProtocol::handleError(QSerialPort::SerialPortError error)
{
    // A hung-up tty (a kit pulled out) shows up as a read error that repeats
    // for as long as the port stays open: the device is gone all the same.
    if (!PortAccess::isDeviceLost(error) || !m_port->isOpen())
        return;
    m_port->close();
    m_reader.clear();
    if (!m_closing)
        emit disconnected();
}
