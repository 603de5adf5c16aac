/*
 * Finds the attached kits among the system's serial ports. attachedKits() copies the port data
 * into plain records, filterDevkits() picks from those by identifiers and serial number, and the
 * chosen indexes lead back to the port objects. The filter itself touches no hardware, so it can
 * run on any list of records.
 */
#include "devkitdiscovery.h"

#include <QDebug>

namespace DevkitDiscovery {

// Returns indexes into `ports`, in ascending order. Where a serial number repeats, the first port
// listed wins.
QList<int> filterDevkits(const QList<PortRecord> &ports)
{
    QList<int> found;
    QStringList takenSerials;
    for (int i = 0; i < ports.size(); ++i) {
        const PortRecord &port = ports.at(i);
        if (port.vendorIdentifier != VendorId || port.productIdentifier != ProductId)
            continue;
        if (!port.serialNumber.startsWith(QLatin1String(SerialPrefix), Qt::CaseInsensitive))
            continue;
        // One kit can show up as several ports; its serial number is its identity.
        if (takenSerials.contains(port.serialNumber, Qt::CaseSensitive))
            continue;
        qDebug() << "Devkit Found:" << port.portName << port.serialNumber;
        found.append(i);
        takenSerials.append(port.serialNumber);
    }
    return found;
}

QList<QSerialPortInfo> attachedKits()
{
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    QList<PortRecord> records;
    records.reserve(ports.size());
    for (const QSerialPortInfo &info : ports) {
        PortRecord record;
        record.portName = info.portName();
        record.vendorIdentifier = info.vendorIdentifier();
        record.productIdentifier = info.productIdentifier();
        record.serialNumber = info.serialNumber();
        records.append(record);
    }
    QList<QSerialPortInfo> kits;
    // The indexes fit `ports` because the loop above adds exactly one record per port, in the same
    // order.
    for (int index : filterDevkits(records))
        kits.append(ports.at(index));
    return kits;
}

} // namespace DevkitDiscovery
