#ifndef DEVKITDISCOVERY_H
#define DEVKITDISCOVERY_H

#include "devkitidentity.h"

#include <QList>
#include <QSerialPortInfo>
#include <QString>

// Decides which of the system's serial ports are Orva Pelta dev kits. Works on
// plain records so that it can be fed made-up ports.
namespace DevkitDiscovery {

constexpr quint16 VendorId = PELTA_USB_VENDOR_ID; // STMicroelectronics
constexpr quint16 ProductId = PELTA_USB_PRODUCT_ID; // its USB virtual COM port
// A kit's serial number begins with this, in any letter case.
constexpr char SerialPrefix[] = PELTA_USB_SERIAL_PREFIX;

struct PortRecord
{
    QString portName;
    quint16 vendorIdentifier = 0;
    quint16 productIdentifier = 0;
    QString serialNumber;
};

// Indices of the ports that are dev kits, in the order given; one per serial
// number. Writes one "Devkit Found:" debug line for each.
QList<int> filterDevkits(const QList<PortRecord> &ports);

// The kits attached to this machine, in the system's order.
QList<QSerialPortInfo> attachedKits();

} // namespace DevkitDiscovery

#endif // DEVKITDISCOVERY_H
