#ifndef DEVKITDISCOVERY_H
#define DEVKITDISCOVERY_H

#include <QList>
#include <QString>

// Decides which of the system's serial ports are Orva Pelta dev kits. Works on
// plain records so that it can be fed made-up ports.
namespace DevkitDiscovery {

constexpr quint16 VendorId = 1155; // STMicroelectronics
constexpr quint16 ProductId = 22336; // its USB virtual COM port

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

} // namespace DevkitDiscovery

#endif // DEVKITDISCOVERY_H
