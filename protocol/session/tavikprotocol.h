#ifndef TAVIKPROTOCOL_H
#define TAVIKPROTOCOL_H

#include "modelinfo.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QString>

class KitLink;
class QImage;

// The controller's connection to one dev kit board: owns the serial port,
// sends the board's commands, reads its "key=value" answers and keeps the
// panel description up to date from the panel model the board reports.
class TavikProtocol : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int max_slots READ maxSlots)
    Q_PROPERTY(int width READ width)
    Q_PROPERTY(int height READ height)
    Q_PROPERTY(bool isResetable READ isResetable)
    Q_PROPERTY(bool isRGB READ isRGB)

public:
    explicit TavikProtocol(QObject *parent = nullptr);
    ~TavikProtocol() override;

    bool openPort(const QString &port);
    void closePort();

    int maxSlots() const { return m_maxSlots; }
    int width() const { return m_panel.width; }
    int height() const { return m_panel.height; }
    bool isResetable() const { return !m_imageFolder.isEmpty(); }
    bool isRGB() const { return m_panel.isRGB; }
    bool isRotated180() const { return m_panel.isRotated180; }
    QString version() const { return m_version; }
    QString modelName() const { return m_modelName; }
    QString imageFolder() const { return m_imageFolder; }
    bool isOpen() const;
    // Why the last openPort() failed (PortAccess::openFailureReason); and its kind.
    QString errorString() const;
    QSerialPort::SerialPortError openError() const;

    // Hands bytes to the answer reader as if the board had sent them; the
    // port's own bytes take the same way.
    void readAnswers(const QByteArray &bytes);

    // The kits attached to this machine, in the system's order.
    static QList<QSerialPortInfo> availableDevkits();

    // The built-in factory image folder for a panel geometry, or empty.
    static QString imageFolderFor(int width, int height, bool isRGB);
    // The panel description that encodeImage() works for.
    ModelInfo panel() const { return m_panel; }

    // The upload stream of an image for the current panel.
    QByteArray encodeImage(const QImage &image) const;

signals:
    void valueReceived(QByteArray var, QByteArray val);
    void connected();
    void disconnected();

public slots:
    void turnLEDOn();
    void turnLEDOff();
    void setLEDCurrent(double current);
    void getVersion();
    void clearScreen();
    void sendImage(const QImage *image);
    void getModel();
    void recallScreen(int slot);
    void storeScreen(int slot);
    void setSlideCount(int count);
    void factoryReset();
    void getDefaultCurrent();
    void getDefaultDelay();
    void getSlideCount();
    void setDefaultCurrent(double current);
    void setDefaultDelay(int delay);
    void fillScreen(QString color);
    void setModel(QString model);

private slots:
    void onDataReady();

private:
    void handleAnswers();
    void applyModel(const QString &name);
    void send(const QByteArray &command);

    ModelInfo m_panel;
    int m_maxSlots = 24;
    QString m_version;
    QString m_modelName;
    QString m_imageFolder;
    // Owns the serial port.
    KitLink *m_link = nullptr;
    bool m_closing = false;
};

#endif // TAVIKPROTOCOL_H
