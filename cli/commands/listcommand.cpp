/*
 * Looks up the attached kits once and prints each with its port, location, serial number and
 * description, as a JSON array or as text records. The exit code is Done even when there is no
 * kit, so a script has to look at the output to tell.
 */
#include "listcommand.h"

#include "devkitdiscovery.h"
#include "exitcode.h"
#include "terminal.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSerialPortInfo>

int ListCommand::run()
{
    const QList<QSerialPortInfo> kits = DevkitDiscovery::attachedKits();
    if (m_output.isJson()) {
        // With no kits this stays empty and is printed as [], without the message that the text
        // form may give.
        QJsonArray array;
        for (const QSerialPortInfo &kit : kits) {
            array.append(QJsonObject {{QStringLiteral("port"), kit.portName()},
                                      {QStringLiteral("location"), kit.systemLocation()},
                                      {QStringLiteral("serial"), kit.serialNumber()},
                                      {QStringLiteral("description"), kit.description()}});
        }
        m_output.json(QJsonDocument(array));
        return ExitCode::Done;
    }
    // Nothing on standard output, so that a script sees no kit as no lines;
    // a person is told.
    if (kits.isEmpty() && Terminal::isStderrTerminal())
        Output::errorLine(QStringLiteral("No kits found"));
    QList<Output::Fields> records;
    for (const QSerialPortInfo &kit : kits) {
        records.append({{QStringLiteral("Port"), kit.portName()},
                        {QStringLiteral("Location"), kit.systemLocation()},
                        {QStringLiteral("Serial number"), kit.serialNumber()},
                        {QStringLiteral("Description"), kit.description()}});
    }
    m_output.records(records);
    return ExitCode::Done;
}
