/*
 * Turns a port name into an open link with a known panel, and each way that can fail into an exit
 * code with its message. open() chooses and opens the port, askPanel() goes through ask() to fill
 * in the panel, and finish() or refuse() closes the port. Interruptions are read from the shared
 * StopSignals count between steps, so a step that was cut short ends in interrupted().
 */
#include "kitaccess.h"

#include "commandline.h"
#include "devkitdiscovery.h"
#include "exitcode.h"
#include "output.h"
#include "portaccess.h"
#include "stopsignals.h"

#include <QSerialPortInfo>
#include <QtGlobal>

KitAccess::KitAccess(const CommandLine &commandLine, StopSignals &stopSignals)
    : m_commandLine(commandLine)
    , m_stopSignals(stopSignals)
{
}

QString KitAccess::givenPort(const CommandLine &commandLine)
{
    // An empty --port counts as not given, so the variable decides; with neither, the empty result
    // sends open() to look for attached kits.
    const QString port = commandLine.value(QStringLiteral("port"));
    if (!port.isEmpty())
        return port;
    return qEnvironmentVariable("PELTA_PORT");
}

int KitAccess::open()
{
    QString portName = givenPort(m_commandLine);
    // A port named is said as named, however early an interruption comes.
    m_portShown = portName;
    if (isInterrupted())
        return interrupted();
    if (!portName.isEmpty()) {
        // Only the local copy is resolved: m_portShown keeps the user's spelling for the messages.
        portName = PortAccess::resolvePortName(portName);
    } else {
        const QList<QSerialPortInfo> kits = DevkitDiscovery::attachedKits();
        if (kits.isEmpty())
            return Output::failLines(
                    ExitCode::NoKit,
                    {QStringLiteral("No kit found: plug one in or name its port with --port"),
                     QStringLiteral("(or the environment variable PELTA_PORT). A simulated kit, pelta-devkit-sim,"),
                     QStringLiteral("prints its port as it starts and keeps a link to it with --link PATH:"),
                     QStringLiteral("name either with --port.")});
        // With two or more kits none is picked: they are listed, and the command ends as if there
        // were none.
        if (kits.size() > 1) {
            Output::error(QStringLiteral("%1 kits found: name one with --port").arg(kits.size()));
            for (const QSerialPortInfo &kit : kits)
                Output::errorLine(QStringLiteral("  %1  (%2, serial number %3)")
                                          .arg(kit.portName(), kit.systemLocation(), kit.serialNumber()));
            return ExitCode::NoKit;
        }
        portName = kits.first().portName();
        m_portShown = portName;
    }

    if (!m_kit.open(portName)) {
        QString message = QStringLiteral("cannot open the port %1: %2").arg(m_portShown, m_kit.errorString());
        const QString hint = PortAccess::accessHint(m_kit.openError(), m_kit.errorString());
        if (!hint.isEmpty())
            message += QStringLiteral(". ") + hint;
        return Output::fail(ExitCode::NoKit, message);
    }
    // An interruption during the opening is noticed here; the port is open by now, and
    // interrupted() closes it.
    if (isInterrupted())
        return interrupted();
    return ExitCode::Done;
}

bool KitAccess::isInterrupted() const
{
    return m_stopSignals.count() > 0;
}

int KitAccess::ask(const QVector<KitConnection::Kind> &kinds, const QByteArrayList &commands)
{
    // The wait ends at once, with the port.
    const QMetaObject::Connection stopping
            = QObject::connect(&m_stopSignals, &StopSignals::stopRequested, &m_kit, &KitConnection::closeAtOnce);
    const bool answered = m_kit.ask(kinds, m_commandLine.timeoutMs(), commands);
    // From here on a stop request no longer closes the port through this connection. Transfer
    // depends on that to let the step on its way finish after a first interruption.
    QObject::disconnect(stopping);
    // Looked at before the answer, so an interruption wins even when every answer came.
    if (isInterrupted())
        return interrupted();
    return answered ? int(ExitCode::Done) : noAnswer();
}

int KitAccess::askPanel()
{
    using Kind = BoardAnswers::Answer::Kind;
    const int result = ask({Kind::Model});
    if (result != ExitCode::Done)
        return result;
    m_modelName = m_kit.answer(Kind::Model).text;
    const auto it = modelCatalog.constFind(m_modelName);
    if (it == modelCatalog.constEnd())
        return refuse(QStringLiteral("the kit reports the panel model \"%1\", which is not "
                                     "in the catalogue (see peltactl models)")
                              .arg(m_modelName));
    // Set only for a model of the catalogue; until then panel() gives a default ModelInfo, while
    // modelName() already has what the board reported.
    m_panel = *it;
    return ExitCode::Done;
}

int KitAccess::openWithPanel()
{
    const int result = open();
    return result == ExitCode::Done ? askPanel() : result;
}

int KitAccess::sendAndFinish(const QByteArrayList &writes)
{
    for (const QByteArray &bytes : writes)
        m_kit.send(bytes);
    return finish();
}

int KitAccess::finish()
{
    if (!m_kit.close())
        return lostKit();
    return ExitCode::Done;
}

int KitAccess::refuse(const QString &message)
{
    m_kit.close();
    return Output::fail(ExitCode::BadInput, message);
}

int KitAccess::noAnswer()
{
    // Told apart first, or a kit that went away would be reported as one too slow to answer.
    if (m_kit.isLost())
        return lostKit();
    m_kit.close();
    // Divided by 1000.0 and not 1000, so that 1500 ms reads as 1.5 s and not as 1 s.
    return Output::fail(ExitCode::NoAnswer, QStringLiteral("no answer from the kit on %1 within %2 s")
                                                    .arg(m_portShown)
                                                    .arg(m_commandLine.timeoutMs() / 1000.0));
}

int KitAccess::interrupted()
{
    m_kit.closeAtOnce();
    // The port is closed either way; only the message is left out, as UploadRun gives its own and
    // the user would otherwise read two.
    if (!m_tellInterruptions)
        return ExitCode::Interrupted;
    return Output::fail(ExitCode::Interrupted, QStringLiteral("interrupted"));
}

int KitAccess::lostKit()
{
    if (m_kit.isLost())
        return Output::fail(ExitCode::NoAnswer,
                            QStringLiteral("the kit on %1 was lost before every byte was sent").arg(m_portShown));
    return Output::fail(ExitCode::NoAnswer,
                        QStringLiteral("the kit on %1 stopped taking bytes before every byte was sent")
                                .arg(m_portShown));
}
