#include "devkitdiscovery.h"

#include <QDebug>

namespace DevkitDiscovery {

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

} // namespace DevkitDiscovery
