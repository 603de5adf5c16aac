/*
 * Runs the command named on the command line and turns its outcome into an exit code, with the
 * messages that go with it. The handlers share one connection, m_kit: openKit() opens it and sets
 * m_portShown, which later messages name, and finish() closes it and reports bytes that did not
 * get out. An upload goes through openUploadKit(), which must come first because it sets the stop
 * signals, the text for interruptions and the panel; upload() then feeds the steps to a Transfer
 * and endUpload() settles how it ended.
 */
#include "commands.h"

#include "argumentcheck.h"
#include "boardanswers.h"
#include "commandline.h"
#include "commandtable.h"
#include "portaccess.h"
#include "restoresequence.h"
#include "stopsignals.h"
#include "tavikcommands.h"
#include "tavikprotocol.h"
#include "terminal.h"
#include "transfer.h"

#include <QSerialPortInfo>
#include <QtGlobal>

#include <cmath>

Commands::Commands(const CommandLine &commandLine)
    : m_commandLine(commandLine)
    , m_output(commandLine.json())
{
}

Commands::~Commands() = default;

int Commands::run()
{
    const CommandSpec *command = CommandTable::find(m_commandLine.command());
    if (!command)
        return fail(BadInput, QStringLiteral("unknown command \"%1\"").arg(m_commandLine.command()));
    // The table stores a pointer to a member function, so the handler runs on this object and its
    // result is the exit code.
    return (this->*command->handler)();
}

int Commands::help()
{
    // value(0) gives an empty string when there is no argument, which leads to the general help.
    const QString command = m_commandLine.arguments().value(0);
    if (command.isEmpty()) {
        m_output.text(CommandLine::helpText());
        return Done;
    }
    if (!CommandTable::find(command))
        return fail(BadInput, QStringLiteral("unknown command \"%1\"; see peltactl --help").arg(command));
    m_output.text(CommandLine::commandHelpText(command));
    return Done;
}

int Commands::fail(int code, const QString &message)
{
    Output::error(message);
    return code;
}

// For input that proves wrong only once the kit is open. The result of close() is ignored, since
// the refusal is what the user needs to hear.
int Commands::refuse(const QString &message)
{
    m_kit.close();
    return fail(BadInput, message);
}

// --- Talking to the kit --------------------------------------------------

QString Commands::givenPort() const
{
    // The option wins over the environment variable, and an empty option counts as not given. If
    // both are empty, openKit() looks for a kit itself.
    const QString port = m_commandLine.value(QStringLiteral("port"));
    if (!port.isEmpty())
        return port;
    return qEnvironmentVariable("PELTA_PORT");
}

int Commands::openKit()
{
    QString portName = givenPort();
    if (!portName.isEmpty()) {
        // Messages show the name as the user gave it, while the resolved name is the one opened.
        m_portShown = portName;
        portName = PortAccess::resolvePortName(portName);
    } else {
        const QList<QSerialPortInfo> kits = TavikProtocol::availableDevkits();
        if (kits.isEmpty()) {
            Output::errorLine(QStringLiteral("No kit found: plug one in or name its port with --port"));
            return NoKit;
        }
        // With several kits none is picked, as a guess could change the wrong one. The list gives
        // the names that --port needs.
        if (kits.size() > 1) {
            Output::error(QStringLiteral("%1 kits found: name one with --port").arg(kits.size()));
            for (const QSerialPortInfo &kit : kits)
                Output::errorLine(QStringLiteral("  %1  (%2, serial number %3)")
                                          .arg(kit.portName(), kit.systemLocation(), kit.serialNumber()));
            return NoKit;
        }
        portName = kits.first().portName();
        m_portShown = portName;
    }

    if (!m_kit.open(portName)) {
        QString message = QStringLiteral("cannot open the port %1: %2").arg(m_portShown, m_kit.errorString());
        const QString hint = PortAccess::accessHint(m_kit.openError(), m_kit.errorString());
        if (!hint.isEmpty())
            message += QStringLiteral(". ") + hint;
        return fail(NoKit, message);
    }
    return Done;
}

int Commands::openPanelKit()
{
    const int result = openKit();
    return result == Done ? askPanel() : result;
}

int Commands::askPanel()
{
    // When an interruption has closed the port, the question fails too. Interrupted is then
    // returned without a message, because openUploadKit() prints it.
    if (!m_kit.ask({TavikCommands::getModel()}, {"display_model"}, m_commandLine.timeoutMs()))
        return isInterrupted() ? int(Interrupted) : noAnswer();
    m_modelName = BoardAnswers::text(m_kit.answer("display_model"));
    const auto it = modelCatalog.constFind(m_modelName);
    // Without a catalogue entry the panel's size and colours are unknown, so the command ends here
    // and m_panel stays unset.
    if (it == modelCatalog.constEnd())
        return refuse(QStringLiteral("the kit reports the panel model \"%1\", which is not "
                                     "in the catalogue (see peltactl models)")
                              .arg(m_modelName));
    m_panel = *it;
    return Done;
}

// Opens the kit for an upload and learns its panel. The function passed in is kept in m_done and
// later words what an interruption left done.
int Commands::openUploadKit(const DoneText &done)
{
    m_done = done;
    // Created before the port is opened, so that an interruption during the questions is counted.
    // Until this point isInterrupted() is false.
    m_stopSignals = std::make_unique<StopSignals>(StopSignals::Caught::Every);
    // Nothing that an interruption would have to wait for is on its way yet.
    const QMetaObject::Connection asking = QObject::connect(
            m_stopSignals.get(), &StopSignals::stopRequested, &m_kit, &KitConnection::closeAtOnce);
    const int result = openPanelKit();
    // The direct close is for the questions only. Left connected, it would cut off a picture at
    // the first interruption, where the Transfer should decide how to stop.
    QObject::disconnect(asking);
    // Covers an interruption that made the question fail and one that came just after the answer.
    // Any other failure keeps its own code and message. No step has been sent yet, hence the 0.
    if (result == Interrupted || (result == Done && isInterrupted())) {
        m_kit.closeAtOnce();
        return interrupted(0);
    }
    return result;
}

bool Commands::isInterrupted() const
{
    return m_stopSignals && m_stopSignals->count() > 0;
}

int Commands::upload(const QString &label, const QList<QByteArrayList> &steps)
{
    // The progress runs over all steps together: steps of 1000 and 500 bytes make a total of 1500.
    qint64 total = 0;
    for (const QByteArrayList &step : steps)
        total += RestoreSequence::totalBytes(step);
    Transfer transfer(&m_kit, m_stopSignals.get(), label, total, showProgress());
    for (const QByteArrayList &step : steps) {
        // Why sending stopped is not examined here; endUpload() asks the Transfer.
        if (!transfer.send(step))
            break;
    }
    return endUpload(&transfer);
}

int Commands::endUpload(Transfer *transfer)
{
    const bool sent = transfer->waitUntilSent();
    // Checked before sent, because a transfer stopped at once may not have sent everything either
    // and would otherwise be reported as a lost kit.
    if (transfer->isStoppedAtOnce())
        return stoppedAtOnce(*transfer);
    if (!sent)
        return lostKit();
    // The port is closed before an interruption is reported, so the message does not count steps
    // as done whose bytes failed to go out. A failure here outranks the interruption.
    const int result = finish();
    if (result != Done)
        return result;
    if (transfer->isInterrupted())
        return interrupted(transfer->stepsSent());
    return Done;
}

// Relies on m_done, so openUploadKit() must have run.
int Commands::interrupted(int steps)
{
    return fail(Interrupted, QStringLiteral("interrupted: ") + m_done(steps, false));
}

// Unlike interrupted(), this has to allow for a picture cut off in the middle, so m_done is also
// told whether the last picture went out whole.
int Commands::stoppedAtOnce(const Transfer &transfer)
{
    QString message
            = QStringLiteral("interrupted again: stopped at once; ")
            + m_done(transfer.stepsSent(), transfer.isLastPictureSent());
    const qint64 missing = transfer.pictureBytesMissing();
    if (missing > 0)
        message += QStringLiteral(
                           "; the board now waits for %1 more picture bytes and takes whatever it "
                           "gets next as part of the picture: unplug the kit and plug it in again")
                           .arg(missing);
    return fail(Interrupted, message);
}

int Commands::sendAndFinish(const QByteArrayList &writes)
{
    // Results of the single sends are not looked at; bytes that did not get out show when finish()
    // closes the port.
    for (const QByteArray &bytes : writes)
        m_kit.send(bytes);
    return finish();
}

bool Commands::showProgress() const
{
    // Progress belongs to a person watching, so a redirected standard error gets none.
    return Terminal::isStderrTerminal() && !m_commandLine.quiet();
}

int Commands::finish()
{
    if (!m_kit.close())
        return lostKit();
    return Done;
}

int Commands::noAnswer()
{
    // A lost kit also gives no answer, so this is asked first to name the real cause. The timeout
    // is shown in seconds: 1500 ms reads "1.5 s".
    if (m_kit.isLost())
        return lostKit();
    m_kit.close();
    return fail(NoAnswer, QStringLiteral("no answer from the kit on %1 within %2 s")
                                  .arg(m_portShown)
                                  .arg(m_commandLine.timeoutMs() / 1000.0));
}

int Commands::lostKit()
{
    // Both cases share one exit code; the messages separate a connection that is gone from one
    // that is still there but accepts no more bytes.
    if (m_kit.isLost())
        return fail(NoAnswer, QStringLiteral("the kit on %1 was lost before every byte was sent").arg(m_portShown));
    return fail(NoAnswer, QStringLiteral("the kit on %1 stopped taking bytes before every byte was sent")
                                  .arg(m_portShown));
}

bool Commands::readEncoding()
{
    EncodeOptions options;
    QString error;
    auto given = [this](const char *name) { return m_commandLine.isSet(QLatin1String(name)); };
    auto text = [this](const char *name) { return m_commandLine.value(QLatin1String(name)); };
    // Options not given are skipped and keep the defaults of EncodeOptions. The chain ends at the
    // first bad value, so exactly one error is printed, and m_encoding is assigned only after all
    // of them have passed.
    if ((given("dither") && !ArgumentCheck::ditherMethod(text("dither"), &options.dither, &error))
        || (given("brightness")
            && !ArgumentCheck::level(QStringLiteral("brightness"), text("brightness"),
                                     &options.brightness, &error))
        || (given("contrast")
            && !ArgumentCheck::level(QStringLiteral("contrast"), text("contrast"),
                                     &options.contrast, &error))
        || (given("rotate") && !ArgumentCheck::rotation(text("rotate"), &options.rotation, &error))
        || (given("fit") && !ArgumentCheck::fit(text("fit"), &options.fit, &error))) {
        Output::error(error);
        return false;
    }
    options.serpentine = given("serpentine");
    options.linear = given("linear");
    options.invert = given("invert");
    m_encoding = options;
    return true;
}

// Adds the delay command to the writes. Without the option it adds nothing and still succeeds, so
// false means a bad value.
bool Commands::readDelay(QByteArrayList *writes)
{
    if (!m_commandLine.isSet(QStringLiteral("delay")))
        return true;
    int ticks = 0;
    QString error;
    if (!ArgumentCheck::delay(m_commandLine.value(QStringLiteral("delay")), &ticks, &error)) {
        Output::error(error);
        return false;
    }
    *writes << TavikCommands::setDefaultDelay(ticks);
    // The board counts in ticks: a delay between two is stored as the nearest.
    const QString text = m_commandLine.value(QStringLiteral("delay"));
    const double stored = ticks * TavikCommands::SecondsPerTick;
    // Compared with a tolerance because multiples of 0.02 are not exact in binary. If 0.245 s is
    // taken as 12 ticks, 0.24 s is stored and the gap of 0.005 brings the note; 0.24 s brings
    // none.
    if (std::fabs(stored - text.trimmed().toDouble()) > 1e-9)
        m_delayNote = QStringLiteral("delay %1 s is stored as %2 s: the board keeps it in steps of %3 s")
                              .arg(text)
                              .arg(stored, 0, 'f', 2)
                              .arg(TavikCommands::SecondsPerTick, 0, 'f', 2);
    return true;
}

// The note from readDelay() waits until here because it says what is stored, which holds only once
// the writes have succeeded. It leaves the exit code as it is.
int Commands::settingsStored(int result) const
{
    if (result == Done && !m_delayNote.isEmpty())
        Output::error(m_delayNote);
    return result;
}

