/*
 * Drives a QSerialPort directly: the command slots build bytes and send() queues them, while
 * readyRead leads to onDataReady(), which splits answer lines, updates the version or panel state
 * and emits valueReceived(). A model found in the catalog changes the panel, slot limit and
 * picture folder that encodeImage(), the slot commands and factoryReset() use. Because writes only
 * queue, closePort() and the destructor run drainOutput() before the port goes. handleError()
 * closes the port when the device is lost and checks m_closing, so that closePort() alone reports
 * a loss during its drain.
 */
#include "tavikprotocol.h"

#include "devkitdiscovery.h"
#include "imageencoder.h"
#include "tavikcommands.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>

namespace {

// Closing a serial port throws away whatever is still queued, so a close waits
// for the queue to drain first: until nothing has moved for StallTimeoutMs, and
// never longer than DrainTimeoutMs in all.
constexpr int StallTimeoutMs = 2000;
constexpr int DrainTimeoutMs = 5000;

const char DefaultModel[] = "LS027B7DH01";

} // namespace

TavikProtocol::TavikProtocol(QObject *parent)
    : QObject(parent)
    , m_port(new QSerialPort(this))
{
    m_panel = modelCatalog.value(QLatin1String(DefaultModel));
    connect(m_port, &QSerialPort::readyRead, this, &TavikProtocol::onDataReady);
    // The direct connection runs handleError() inside the failing port call, so a loss during
    // waitForBytesWritten() has closed the port by the time drainOutput() tests it again.
    connect(m_port, &QSerialPort::errorOccurred, m_port,
            [this](QSerialPort::SerialPortError error) { handleError(error); },
            Qt::DirectConnection);
}

TavikProtocol::~TavikProtocol()
{
    // Whatever arrives while the output drains is no longer anybody's business.
    blockSignals(true);
    // Must precede the delete, which would discard the bytes still queued.
    drainOutput();
    delete m_port;
}

bool TavikProtocol::openPort(const QString &port)
{
    // Returns true whatever port is named: an open connection is kept, not moved to the new name.
    if (m_port->isOpen())
        return true;

    m_port->setPortName(port);

    m_panel = modelCatalog.value(QLatin1String(DefaultModel));
    m_maxSlots = 24;
    m_modelName = QLatin1String(DefaultModel);

    if (!m_port->open(QIODevice::ReadWrite))
        return false;

    // These calls queue their bytes and return. The answers are read later in onDataReady(), so
    // the default panel and 24 slots still apply when openPort() returns.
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
    drainOutput();
    m_closing = false;
    m_port->close();
    emit disconnected();
}

void TavikProtocol::drainOutput()
{
    if (!m_port->isOpen())
        return;
    QElapsedTimer total;
    total.start();
    while (m_port->isOpen() && m_port->bytesToWrite() > 0) {
        // Each wait gets the shorter of the stall limit and the time left. After 4200 ms, 800 ms
        // remain, so the wait is 800 ms and not 2000. A wait that succeeds has moved some bytes
        // and starts a new stall period, but the total keeps running.
        const int left = DrainTimeoutMs - int(total.elapsed());
        if (left <= 0 || !m_port->waitForBytesWritten(qMin(left, StallTimeoutMs)))
            break;
    }
}

// Drops empty commands and anything meant for a closed port. The write itself only fills the
// port's buffer, and the bytes leave later.
void TavikProtocol::send(const QByteArray &command)
{
    if (command.isEmpty() || !m_port->isOpen())
        return;
    m_port->write(command);
}

QList<QSerialPortInfo> TavikProtocol::availableDevkits()
{
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    // The records keep the order of ports, because the filter answers with indexes that are looked
    // up in ports below.
    QList<DevkitDiscovery::PortRecord> records;
    records.reserve(ports.size());
    for (const QSerialPortInfo &info : ports) {
        DevkitDiscovery::PortRecord record;
        record.portName = info.portName();
        record.vendorIdentifier = info.vendorIdentifier();
        record.productIdentifier = info.productIdentifier();
        record.serialNumber = info.serialNumber();
        records.append(record);
    }
    QList<QSerialPortInfo> kits;
    for (int index : DevkitDiscovery::filterDevkits(records))
        kits.append(ports.at(index));
    return kits;
}

QString TavikProtocol::imageFolderFor(int width, int height, bool isRGB)
{
    // A black-and-white panel of 400 by 240 tries bw_400x240 first and then bw_240x400. If neither
    // exists the result is empty, which disables factoryReset().
    const QString pattern = QStringLiteral(":/lcd_images/%1_%2x%3");
    const QString kind = isRGB ? QStringLiteral("rgb") : QStringLiteral("bw");
    QString folder = pattern.arg(kind).arg(width).arg(height);
    if (QDir(folder).exists())
        return folder;
    // The library names every folder in portrait; landscape panels find theirs turned.
    folder = pattern.arg(kind).arg(height).arg(width);
    if (QDir(folder).exists())
        return folder;
    return QString();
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
    // The upload command and the picture stream form a pair and are queued back to back, with no
    // other command between them.
    send(TavikCommands::imageUpload());
    send(encodeImage(image ? *image : QImage()));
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
    if (m_imageFolder.isEmpty())
        return;

    const QDir folder(m_imageFolder);
    int slot = 0;
    for (const QString &name : folder.entryList()) {
        // A file that does not load gives a null image, yet it is still sent and stored, so it
        // takes a slot and counts as a slide.
        const QImage image(folder.absoluteFilePath(name));
        send(TavikCommands::clearScreen());
        sendImage(&image);
        storeScreen(slot);
        ++slot;
    }
    // After the loop slot is the number of pictures sent, one more than the last slot used.
    setSlideCount(slot);
    setDefaultDelay(150);
    setDefaultCurrent(20.0);
    send(TavikCommands::resetBoard());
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
    // Without a command for this name nothing is sent, and the model is not asked for.
    if (command.isEmpty())
        return;
    send(command);
    // The panel changes only when the board's answer reaches applyModel(), not on the request.
    getModel();
}

// Takes complete lines only. A line without its end stays in the port's buffer until a later
// readyRead brings the rest.
void TavikProtocol::onDataReady()
{
    // The port may be closed by a listener while the lines are handed on.
    while (m_port->isOpen() && m_port->canReadLine()) {
        const QByteArray line = m_port->readLine();
        QByteArray key;
        QByteArray value;
        // A malformed line is dropped without a signal, and reading goes on with the next one.
        if (!TavikCommands::splitAnswerLine(line, &key, &value))
            continue;
        qDebug() << "Received" << key << "=" << value;

        if (key == "version")
            m_version = QString::fromUtf8(value);
        else if (key == "display_model")
            applyModel(QString::fromUtf8(value));

        // Emitted after the state is updated, so listeners already see the new panel. Unrecognised
        // keys are passed on as well.
        emit valueReceived(key, value);
    }
}

void TavikProtocol::applyModel(const QString &name)
{
    // An unknown model keeps the previous panel, slot limit and folder.
    const auto it = modelCatalog.constFind(name);
    if (it == modelCatalog.constEnd())
        return;

    m_modelName = name;
    m_panel = *it;
    m_maxSlots = m_panel.memorySlots();
    qDebug() << "Memory slots:" << m_maxSlots;

    m_imageFolder = imageFolderFor(m_panel.width, m_panel.height, m_panel.isRGB);
    qDebug() << "Factory image folder:" << m_imageFolder
             << (m_imageFolder.isEmpty() ? QStringList() : QDir(m_imageFolder).entryList());
}

void TavikProtocol::handleError(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
    case QSerialPort::ResourceError:
    // A hung-up tty (a kit pulled out) shows up as a read error that repeats
    // for as long as the port stays open: the device is gone all the same.
    case QSerialPort::ReadError:
        // Covers an open that failed, which is reported by the result of openPort(), and errors
        // that repeat after the port was closed here, so neither emits disconnected().
        if (!m_port->isOpen())
            return;
        // Closed before the signal, so a listener that calls openPort() in response is not stopped
        // by its check for an open port.
        m_port->close();
        if (!m_closing)
            emit disconnected();
        break;
    // Other errors leave the port open, such as the timeout when a drain wait runs out.
    default:
        break;
    }
}
