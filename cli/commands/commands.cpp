#include "commands.h"

#include "argumentcheck.h"
#include "boardanswers.h"
#include "commandline.h"
#include "comparisonsheet.h"
#include "factoryimages.h"
#include "framereader.h"
#include "frameuploader.h"
#include "imageencoder.h"
#include "panelstream.h"
#include "portaccess.h"
#include "pictureloader.h"
#include "picturewatcher.h"
#include "restoresequence.h"
#include "stopsignals.h"
#include "tavikcommands.h"
#include "tavikprotocol.h"
#include "terminal.h"
#include "transfer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonObject>
#include <QSerialPortInfo>
#include <QTimer>
#include <QtGlobal>

#include <functional>

namespace {

const char DefaultModel[] = "LS027B7DH01";

// How often the same problem with the frames of a stream is told at most.
constexpr qint64 RepeatedProblemMs = 1000;

const char RestoreQuestion[] = "Restore the factory images? This erases the pictures and settings "
                               "on the board, and the board restarts. [y/N] ";

QString sizeText(int width, int height)
{
    return QStringLiteral("%1 x %2").arg(width).arg(height);
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

// What the catalogue tells of a panel; null, or "unknown", for a model not in it.
void addCatalogue(QJsonObject *object, const ModelInfo *panel)
{
    object->insert(QStringLiteral("width"), panel ? QJsonValue(panel->width) : QJsonValue());
    object->insert(QStringLiteral("height"), panel ? QJsonValue(panel->height) : QJsonValue());
    object->insert(QStringLiteral("color"), panel ? QJsonValue(panel->isRGB) : QJsonValue());
    object->insert(QStringLiteral("slots"),
                   panel ? QJsonValue(panel->memorySlots()) : QJsonValue());
}

Output::Fields catalogueFields(const ModelInfo *panel)
{
    const QString unknown = QStringLiteral("unknown");
    return {{QStringLiteral("Size"), panel ? sizeText(panel->width, panel->height) : unknown},
            {QStringLiteral("Colour"), panel ? yesNo(panel->isRGB) : unknown},
            {QStringLiteral("Memory slots"),
             panel ? QString::number(panel->memorySlots()) : unknown}};
}

// Tenths of a milliampere and ticks of 20 ms are what the board can hold:
// shown with just those digits.
double roundTo(double value, int decimals)
{
    double scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    return qRound64(value * scale) / scale;
}

} // namespace

Commands::Commands(const CommandLine &commandLine)
    : m_commandLine(commandLine)
    , m_output(commandLine.json())
{
}

Commands::~Commands() = default;

int Commands::run()
{
    static const QList<QPair<QString, std::function<int(Commands *)>>> table = {
        {QStringLiteral("list"), &Commands::list},
        {QStringLiteral("models"), &Commands::models},
        {QStringLiteral("info"), &Commands::info},
        {QStringLiteral("model"), &Commands::model},
        {QStringLiteral("show"), &Commands::show},
        {QStringLiteral("fill"), &Commands::fill},
        {QStringLiteral("clear"), &Commands::clear},
        {QStringLiteral("store"), &Commands::storeOrRecall},
        {QStringLiteral("recall"), &Commands::storeOrRecall},
        {QStringLiteral("slides"), &Commands::slides},
        {QStringLiteral("slideshow"), &Commands::slideshow},
        {QStringLiteral("led"), &Commands::led},
        {QStringLiteral("restore"), &Commands::restore},
        {QStringLiteral("preview"), &Commands::preview},
        {QStringLiteral("compare"), &Commands::compare},
        {QStringLiteral("stream"), &Commands::stream},
    };
    for (const auto &entry : table) {
        if (entry.first == m_commandLine.command())
            return entry.second(this);
    }
    return fail(BadInput, QStringLiteral("unknown command \"%1\"").arg(m_commandLine.command()));
}

int Commands::fail(int code, const QString &message)
{
    Output::error(message);
    return code;
}

int Commands::refuse(const QString &message)
{
    m_kit.close();
    return fail(BadInput, message);
}

// --- Talking to the kit --------------------------------------------------

QString Commands::givenPort() const
{
    const QString port = m_commandLine.value(QStringLiteral("port"));
    if (!port.isEmpty())
        return port;
    return qEnvironmentVariable("PELTA_PORT");
}

int Commands::openKit()
{
    QString portName = givenPort();
    if (!portName.isEmpty()) {
        m_portShown = portName;
        portName = PortAccess::resolvePortName(portName);
    } else {
        const QList<QSerialPortInfo> kits = TavikProtocol::availableDevkits();
        if (kits.isEmpty()) {
            Output::errorLine(QStringLiteral("No kit found: plug one in or name its port with --port"));
            return NoKit;
        }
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
    if (!m_kit.ask({TavikCommands::getModel()}, {"display_model"}, m_commandLine.timeoutMs()))
        return isInterrupted() ? int(Interrupted) : noAnswer();
    m_modelName = BoardAnswers::text(m_kit.answer("display_model"));
    const auto it = modelCatalog.constFind(m_modelName);
    if (it == modelCatalog.constEnd())
        return refuse(QStringLiteral("the kit reports the panel model \"%1\", which is not "
                                     "in the catalogue (see peltactl models)")
                              .arg(m_modelName));
    m_panel = *it;
    return Done;
}

int Commands::openUploadKit(const DoneText &done)
{
    m_done = done;
    m_stopSignals = std::make_unique<StopSignals>(StopSignals::Caught::Every);
    // Nothing that an interruption would have to wait for is on its way yet.
    const QMetaObject::Connection asking = QObject::connect(
            m_stopSignals.get(), &StopSignals::stopRequested, &m_kit, &KitConnection::closeAtOnce);
    const int result = openPanelKit();
    QObject::disconnect(asking);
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
    qint64 total = 0;
    for (const QByteArrayList &step : steps)
        total += RestoreSequence::totalBytes(step);
    Transfer transfer(&m_kit, m_stopSignals.get(), label, total, showProgress());
    for (const QByteArrayList &step : steps) {
        if (!transfer.send(step))
            break;
    }
    return endUpload(&transfer);
}

int Commands::endUpload(Transfer *transfer)
{
    const bool sent = transfer->waitUntilSent();
    if (transfer->isStoppedAtOnce())
        return stoppedAtOnce(*transfer);
    if (!sent)
        return lostKit();
    const int result = finish();
    if (result != Done)
        return result;
    if (transfer->isInterrupted())
        return interrupted(transfer->stepsSent());
    return Done;
}

int Commands::interrupted(int steps)
{
    return fail(Interrupted, QStringLiteral("interrupted: ") + m_done(steps, false));
}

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
    for (const QByteArray &bytes : writes)
        m_kit.send(bytes);
    return finish();
}

bool Commands::showProgress() const
{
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
    if (m_kit.isLost())
        return lostKit();
    m_kit.close();
    return fail(NoAnswer, QStringLiteral("no answer from the kit on %1 within %2 s")
                                  .arg(m_portShown)
                                  .arg(m_commandLine.timeoutMs() / 1000.0));
}

int Commands::lostKit()
{
    if (m_kit.isLost())
        return fail(NoAnswer, QStringLiteral("the kit on %1 was lost before every byte was sent").arg(m_portShown));
    return fail(NoAnswer, QStringLiteral("the kit on %1 stopped taking bytes before every byte was sent")
                                  .arg(m_portShown));
}

// --- Commands without a kit ----------------------------------------------

int Commands::list()
{
    const QList<QSerialPortInfo> kits = TavikProtocol::availableDevkits();
    if (m_output.isJson()) {
        QJsonArray array;
        for (const QSerialPortInfo &kit : kits) {
            array.append(QJsonObject{{QStringLiteral("port"), kit.portName()},
                                     {QStringLiteral("location"), kit.systemLocation()},
                                     {QStringLiteral("serial"), kit.serialNumber()},
                                     {QStringLiteral("description"), kit.description()}});
        }
        m_output.json(QJsonDocument(array));
        return Done;
    }
    QList<Output::Fields> records;
    for (const QSerialPortInfo &kit : kits) {
        records.append({{QStringLiteral("Port"), kit.portName()},
                        {QStringLiteral("Location"), kit.systemLocation()},
                        {QStringLiteral("Serial number"), kit.serialNumber()},
                        {QStringLiteral("Description"), kit.description()}});
    }
    m_output.records(records);
    return Done;
}

int Commands::models()
{
    QJsonArray array;
    QList<Output::Fields> records;
    for (auto it = modelCatalog.cbegin(); it != modelCatalog.cend(); ++it) {
        const ModelInfo &panel = it.value();
        const int pictures = FactoryImages::pictureNames(
                                     FactoryImages::folderFor(panel.width, panel.height, panel.isRGB))
                                     .size();
        QJsonObject object {{QStringLiteral("name"), it.key()},
                            {QStringLiteral("factory_pictures"), pictures}};
        addCatalogue(&object, &panel);
        array.append(object);
        records.append(
                Output::Fields {{QStringLiteral("Name"), it.key()}} + catalogueFields(&panel)
                + Output::Fields {{QStringLiteral("Factory pictures"), QString::number(pictures)}});
    }
    if (m_output.isJson())
        m_output.json(QJsonDocument(array));
    else
        m_output.records(records);
    return Done;
}

bool Commands::readEncoding()
{
    EncodeOptions options;
    QString error;
    auto given = [this](const char *name) { return m_commandLine.isSet(QLatin1String(name)); };
    auto text = [this](const char *name) { return m_commandLine.value(QLatin1String(name)); };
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
    return true;
}

int Commands::previewModel(QString *modelName)
{
    if (modelName->isEmpty() && !givenPort().isEmpty()) {
        int result = openPanelKit();
        if (result == Done)
            result = finish();
        if (result != Done)
            return result;
        *modelName = m_modelName;
    }
    if (modelName->isEmpty())
        *modelName = QLatin1String(DefaultModel);
    return Done;
}

QImage Commands::asSeen(const QImage &image, const ModelInfo &panel, const EncodeOptions &options)
{
    return PanelStream::asSeen(PanelStream::decode(ImageEncoder::encode(image, panel, options), panel), panel);
}

int Commands::writePng(const QImage &image)
{
    const QString target = m_commandLine.value(QStringLiteral("output"));
    QImageWriter writer;
    writer.setFormat("png");
    QFile standardOutput;
    if (target == QLatin1String("-")) {
        standardOutput.open(stdout, QIODevice::WriteOnly);
        writer.setDevice(&standardOutput);
    } else {
        writer.setFileName(target);
    }
    if (!writer.write(image))
        return fail(BadInput, QStringLiteral("cannot write %1: %2").arg(target, writer.errorString()));
    return Done;
}

int Commands::readPreview(QImage *image, QString *modelName)
{
    QString error;
    const QString modelText = m_commandLine.value(QStringLiteral("model"));
    if (m_commandLine.isSet(QStringLiteral("model")) && !ArgumentCheck::model(modelText, modelName, &error))
        return fail(BadInput, error);
    if (!readEncoding())
        return BadInput;
    *image = m_pictures.read(m_commandLine.arguments().first());
    if (image->isNull())
        return fail(BadInput, m_pictures.errorString());
    return previewModel(modelName);
}

int Commands::preview()
{
    QImage image;
    QString modelName;
    const int result = readPreview(&image, &modelName);
    if (result != Done)
        return result;
    return writePng(asSeen(image, modelCatalog.value(modelName), m_encoding));
}

int Commands::compare()
{
    QImage image;
    QString modelName;
    const int result = readPreview(&image, &modelName);
    if (result != Done)
        return result;

    const ModelInfo panel = modelCatalog.value(modelName);
    QList<QPair<QString, QImage>> tiles;
    for (EncodeOptions::Dither dither : EncodeOptions::allDithers()) {
        EncodeOptions options = m_encoding;
        options.dither = dither;
        tiles.append({EncodeOptions::ditherName(dither), asSeen(image, panel, options)});
    }
    const QString title = QStringLiteral("%1, %2 x %3, %4")
                                  .arg(modelName)
                                  .arg(panel.width)
                                  .arg(panel.height)
                                  .arg(panel.isRGB ? QStringLiteral("colour") : QStringLiteral("monochrome"));
    return writePng(ComparisonSheet::compose(title, tiles));
}

int Commands::stream()
{
    if (!readEncoding())
        return BadInput;
    double framesPerSecond = 0;
    QString error;
    if (m_commandLine.isSet(QStringLiteral("fps"))
        && !ArgumentCheck::framesPerSecond(m_commandLine.value(QStringLiteral("fps")), &framesPerSecond, &error))
        return fail(BadInput, error);
    const QString source = m_commandLine.arguments().value(0, QStringLiteral("-"));
    const QString sourceShown = source == QLatin1String("-") ? QStringLiteral("standard input") : source;
    FrameReader reader;
    if (!reader.open(source))
        return fail(BadInput, reader.errorString());

    int result = openPanelKit();
    if (result != Done)
        return result;

    FrameUploader uploader(&m_kit, m_panel, m_encoding);
    StopSignals stopSignals;
    QEventLoop loop;
    int read = 0;
    int broken = 0;
    bool ended = false;
    bool stopped = false;
    bool failed = false;
    QString readError;
    auto endWhenDone = [&] {
        if ((ended || stopped) && uploader.isIdle())
            loop.quit();
    };
    QObject::connect(&reader, &FrameReader::frameRead, &loop, [&](int, const QImage &image) {
        ++read;
        uploader.offer(image);
    });
    // The same problem again and again (a flood of broken pieces) is told at
    // most once a second, with the number of frames it stands for.
    QString lastProblem;
    int untold = 0;       // frames skipped for lastProblem since it was last told
    int lastUntold = 0;   // the last of them
    QElapsedTimer sinceTold;
    QTimer tellLater;
    tellLater.setSingleShot(true);
    auto tellUntold = [&] {
        if (untold == 1)
            Output::error(QStringLiteral("frame %1 skipped: %2").arg(lastUntold).arg(lastProblem));
        else if (untold > 1)
            Output::error(QStringLiteral("%1 more frames skipped up to frame %2: %3").arg(untold).arg(lastUntold).arg(lastProblem));
        if (untold > 0)
            sinceTold.start();
        untold = 0;
    };
    QObject::connect(&tellLater, &QTimer::timeout, &loop, tellUntold);
    QObject::connect(&reader, &FrameReader::framesBroken, &loop, [&](int first, int count, const QString &problem) {
        read += count;
        broken += count;
        if (problem != lastProblem || (untold == 0 && sinceTold.elapsed() >= RepeatedProblemMs)) {
            tellUntold();
            Output::error(QStringLiteral("frame %1 skipped: %2").arg(first).arg(problem));
            lastProblem = problem;
            sinceTold.start();
            ++first;
            --count;
        }
        if (count == 0)
            return;
        untold += count;
        lastUntold = first + count - 1;
        if (sinceTold.elapsed() >= RepeatedProblemMs)
            tellUntold();
        else if (!tellLater.isActive())
            tellLater.start(int(RepeatedProblemMs - sinceTold.elapsed()));
    });
    QObject::connect(&reader, &FrameReader::finished, &loop, [&](const QString &problem) {
        ended = true;
        readError = problem;
        endWhenDone();
    });
    QObject::connect(&uploader, &FrameUploader::idle, &loop, endWhenDone);
    QObject::connect(&uploader, &FrameUploader::failed, &loop, [&] {
        failed = true;
        loop.quit();
    });
    QObject::connect(&stopSignals, &StopSignals::stopRequested, &loop, [&] {
        stopped = true;
        reader.stop();
        uploader.dropWaiting();
        endWhenDone();
    });
    QTimer::singleShot(0, &loop, [&] { reader.start(framesPerSecond); });
    loop.exec();
    reader.stop();
    tellUntold();
    if (failed)
        return lostKit();
    result = finish();
    if (result != Done)
        return result;

    const double seconds = uploader.seconds();
    const double rate = uploader.rate();
    if (m_output.isJson()) {
        m_output.json(QJsonDocument(QJsonObject{{QStringLiteral("frames_read"), read},
                                                {QStringLiteral("frames_shown"), uploader.shown()},
                                                {QStringLiteral("frames_dropped"), uploader.dropped()},
                                                {QStringLiteral("frames_broken"), broken},
                                                {QStringLiteral("seconds"), roundTo(seconds, 3)},
                                                {QStringLiteral("fps"), roundTo(rate, 2)}}));
    } else {
        m_output.fields({{QStringLiteral("Frames read"), QString::number(read)},
                         {QStringLiteral("Frames shown"), QString::number(uploader.shown())},
                         {QStringLiteral("Frames dropped"), QString::number(uploader.dropped())},
                         {QStringLiteral("Frames broken"), QString::number(broken)},
                         {QStringLiteral("Time"), QStringLiteral("%1 s").arg(seconds, 0, 'f', 2)},
                         {QStringLiteral("Rate"), QStringLiteral("%1 frames/s").arg(rate, 0, 'f', 1)}});
    }
    if (!readError.isEmpty())
        return fail(BadInput, QStringLiteral("cannot read %1 to its end: %2").arg(sourceShown, readError));
    if (!stopped && uploader.shown() == 0)
        return fail(BadInput, read == 0 ? QStringLiteral("no pictures in %1").arg(sourceShown)
                                        : QStringLiteral("no picture of %1 could be read").arg(sourceShown));
    return Done;
}

// --- Commands for the kit ------------------------------------------------

int Commands::info()
{
    int result = openKit();
    if (result != Done)
        return result;
    const QByteArrayList keys = {"version", "display_model", "current", "delay", "slides"};
    if (!m_kit.ask({TavikCommands::getVersion(), TavikCommands::getModel(), TavikCommands::getDefaultCurrent(),
                    TavikCommands::getDefaultDelay(), TavikCommands::getSlideCount()},
                   keys, m_commandLine.timeoutMs()))
        return noAnswer();
    result = finish();
    if (result != Done)
        return result;

    const QString version = BoardAnswers::text(m_kit.answer("version"));
    const QString model = BoardAnswers::text(m_kit.answer("display_model"));
    const double current = roundTo(BoardAnswers::currentTenths(BoardAnswers::text(m_kit.answer("current"))) / 10.0, 1);
    const double delay = roundTo(BoardAnswers::delaySeconds(BoardAnswers::text(m_kit.answer("delay"))), 2);
    const int slides = BoardAnswers::integer(BoardAnswers::text(m_kit.answer("slides")));
    const auto it = modelCatalog.constFind(model);
    const ModelInfo *panel = it != modelCatalog.constEnd() ? &*it : nullptr;

    if (m_output.isJson()) {
        QJsonObject object {
                {QStringLiteral("port"), m_portShown}, {QStringLiteral("version"), version},
                {QStringLiteral("model"), model},      {QStringLiteral("current_ma"), current},
                {QStringLiteral("delay_s"), delay},    {QStringLiteral("slides"), slides}};
        addCatalogue(&object, panel);
        m_output.json(QJsonDocument(object));
        return Done;
    }
    m_output.fields(Output::Fields {{QStringLiteral("Port"), m_portShown},
                                    {QStringLiteral("Firmware version"), version},
                                    {QStringLiteral("Panel model"), model}}
                    + catalogueFields(panel)
                    + Output::Fields {{QStringLiteral("Default LED current"),
                                       QStringLiteral("%1 mA").arg(current, 0, 'f', 1)},
                                      {QStringLiteral("Default slide delay"),
                                       QStringLiteral("%1 s").arg(delay, 0, 'f', 2)},
                                      {QStringLiteral("Slide count"), QString::number(slides)}});
    return Done;
}

int Commands::model()
{
    QString wanted;
    QString error;
    const bool setting = !m_commandLine.arguments().isEmpty();
    if (setting && !ArgumentCheck::model(m_commandLine.arguments().first(), &wanted, &error))
        return fail(BadInput, error);

    int result = openKit();
    if (result != Done)
        return result;
    QByteArrayList commands;
    if (setting)
        commands << TavikCommands::setModel(wanted);
    commands << TavikCommands::getModel();
    if (!m_kit.ask(commands, {"display_model"}, m_commandLine.timeoutMs()))
        return noAnswer();
    result = finish();
    if (result != Done)
        return result;

    const QString reported = BoardAnswers::text(m_kit.answer("display_model"));
    if (m_output.isJson()) {
        m_output.json(QJsonDocument(QJsonObject{{QStringLiteral("port"), m_portShown},
                                                {QStringLiteral("model"), reported}}));
    } else {
        m_output.fields({{QStringLiteral("Panel model"), reported}});
    }
    if (setting && reported != wanted)
        return fail(BadInput, QStringLiteral("the board kept the panel model %1 instead of %2").arg(reported, wanted));
    return Done;
}

int Commands::show()
{
    int slot = 0;
    QString error;
    const bool storing = m_commandLine.isSet(QStringLiteral("slot"));
    const QString slotText = m_commandLine.value(QStringLiteral("slot"));
    if (storing && !ArgumentCheck::wholeNumber(QStringLiteral("slot"), slotText, &slot, &error))
        return fail(BadInput, error);
    if (!readEncoding())
        return BadInput;
    const QString file = m_commandLine.arguments().first();
    const bool watching = m_commandLine.isSet(QStringLiteral("watch"));
    if (watching && file == QLatin1String("-"))
        return fail(BadInput, QStringLiteral("--watch needs a picture file, not standard input"));
    const QImage image = watching ? m_pictures.readRegularFile(file) : m_pictures.read(file);
    if (image.isNull())
        return fail(BadInput, m_pictures.errorString());

    // show --watch catches interruptions itself.
    const DoneText done = [storing, slot](int steps, bool pictureSent) {
        if (steps > 0)
            return storing ? QStringLiteral("the picture was shown and stored in slot %1").arg(slot)
                           : QStringLiteral("the picture was shown");
        if (pictureSent)
            return QStringLiteral("the picture was shown but not stored in slot %1").arg(slot);
        return storing
                ? QStringLiteral("the picture was neither shown nor stored in slot %1").arg(slot)
                : QStringLiteral("the picture was not shown");
    };
    const int result = watching ? openPanelKit() : openUploadKit(done);
    if (result != Done)
        return result;
    const int slotCount = m_panel.memorySlots();
    if (storing && !ArgumentCheck::slotInRange(slotText, slot, slotCount, m_modelName, &error))
        return refuse(error);

    const QByteArray store
            = storing ? TavikCommands::storeScreen(slot - 1, slotCount) : QByteArray();
    if (watching)
        return watch(file, image, store);
    QByteArrayList step
            = {TavikCommands::imageUpload(), ImageEncoder::encode(image, m_panel, m_encoding)};
    if (storing)
        step << store;
    return upload(QStringLiteral("Uploading"), {step});
}

int Commands::fill()
{
    QString color;
    QString error;
    if (!ArgumentCheck::color(m_commandLine.arguments().first(), &color, &error))
        return fail(BadInput, error);
    const int result = openKit();
    if (result != Done)
        return result;
    return sendAndFinish({TavikCommands::fillScreen(color)});
}

int Commands::clear()
{
    const int result = openKit();
    if (result != Done)
        return result;
    return sendAndFinish({TavikCommands::clearScreen()});
}

int Commands::storeOrRecall()
{
    int slot = 0;
    QString error;
    const QString slotText = m_commandLine.arguments().first();
    if (!ArgumentCheck::wholeNumber(QStringLiteral("slot"), slotText, &slot, &error))
        return fail(BadInput, error);

    const int result = openPanelKit();
    if (result != Done)
        return result;
    const int slotCount = m_panel.memorySlots();
    if (!ArgumentCheck::slotInRange(slotText, slot, slotCount, m_modelName, &error))
        return refuse(error);
    // Slots count from 1 here as in the window, from 0 on the wire.
    if (m_commandLine.command() == QLatin1String("store"))
        return sendAndFinish({TavikCommands::storeScreen(slot - 1, slotCount)});
    return sendAndFinish({TavikCommands::recallScreen(slot - 1, slotCount)});
}

int Commands::slides()
{
    int count = 0;
    QString error;
    const QString countText = m_commandLine.arguments().first();
    if (!ArgumentCheck::wholeNumber(QStringLiteral("slide count"), countText, &count, &error))
        return fail(BadInput, error);
    QByteArrayList delay;
    if (!readDelay(&delay))
        return BadInput;

    const int result = openPanelKit();
    if (result != Done)
        return result;
    const int slotCount = m_panel.memorySlots();
    if (!ArgumentCheck::slideCountInRange(countText, count, slotCount, m_modelName, &error))
        return refuse(error);
    return sendAndFinish(QByteArrayList {TavikCommands::setSlideCount(count, slotCount)} + delay);
}

int Commands::slideshow()
{
    QByteArrayList delay;
    if (!readDelay(&delay) || !readEncoding())
        return BadInput;
    // Every picture is read once before the kit is touched; they are read
    // again one by one while sending, so that only one is held at a time.
    const QStringList pictures = m_commandLine.arguments();
    for (const QString &name : pictures) {
        if (m_pictures.read(name).isNull())
            return fail(BadInput, m_pictures.errorString());
    }

    const int count = pictures.size();
    const QString settings = delay.isEmpty()
            ? QStringLiteral("the slide count")
            : QStringLiteral("the slide count and the default slide delay");
    const QString unchanged = settings
            + (delay.isEmpty() ? QStringLiteral(" is") : QStringLiteral(" are"))
            + QStringLiteral(" unchanged");
    // A step for each picture and its slot, then one for the settings.
    const DoneText done = [count, settings, unchanged](int steps, bool) {
        if (steps == 0)
            return QStringLiteral("no slot was stored; ") + unchanged;
        const int stored = qMin(steps, count);
        const QString storedSlots
                = stored == 1 ? QStringLiteral("slot 1") : QStringLiteral("slots 1-%1").arg(stored);
        if (steps > count)
            return QStringLiteral("stored %1 of %2 and set %3")
                    .arg(storedSlots)
                    .arg(count)
                    .arg(settings);
        return QStringLiteral("stored %1 of %2; %3").arg(storedSlots).arg(count).arg(unchanged);
    };
    const int result = openUploadKit(done);
    if (result != Done)
        return result;
    const int slotCount = m_panel.memorySlots();
    QString error;
    if (!ArgumentCheck::slideCountInRange(QString::number(count), count, slotCount, m_modelName,
                                          &error))
        return refuse(QStringLiteral("too many pictures: ") + error);

    const QByteArray upload = TavikCommands::imageUpload();
    const QByteArrayList closing
            = QByteArrayList {TavikCommands::setSlideCount(count, slotCount)} + delay;
    qint64 total = RestoreSequence::totalBytes(closing);
    for (int slot = 0; slot < count; ++slot)
        total += upload.size() + m_panel.bytesPerImage()
                + TavikCommands::storeScreen(slot, slotCount).size();

    Transfer transfer(&m_kit, m_stopSignals.get(), QStringLiteral("Uploading"), total,
                      showProgress());
    for (int slot = 0; slot < count && !transfer.isInterrupted(); ++slot) {
        const QImage image = m_pictures.read(pictures.at(slot));
        if (image.isNull()) {
            // Changed since it was first read: what is queued still goes.
            transfer.waitUntilSent();
            if (transfer.isStoppedAtOnce())
                return stoppedAtOnce(transfer);
            return refuse(m_pictures.errorString());
        }
        if (!transfer.send({upload, ImageEncoder::encode(image, m_panel, m_encoding),
                            TavikCommands::storeScreen(slot, slotCount)}))
            break;
    }
    // After a loss or an interruption nothing more is sent.
    transfer.send(closing);
    return endUpload(&transfer);
}

int Commands::led()
{
    const QString argument = m_commandLine.arguments().first();
    const QString state = argument.trimmed().toLower();
    QByteArrayList commands;
    if (state == QLatin1String("on")) {
        commands << TavikCommands::turnLEDOn();
    } else if (state == QLatin1String("off")) {
        commands << TavikCommands::turnLEDOff();
    } else {
        double milliamps = 0;
        QString error;
        if (!ArgumentCheck::current(argument, &milliamps, &error))
            return fail(BadInput, error);
        commands << TavikCommands::setLEDCurrent(milliamps);
        if (m_commandLine.isSet(QStringLiteral("default")))
            commands << TavikCommands::setDefaultCurrent(milliamps);
    }
    const int result = openKit();
    if (result != Done)
        return result;
    return sendAndFinish(commands);
}

int Commands::restore()
{
    if (!m_commandLine.isSet(QStringLiteral("yes"))) {
        if (!Terminal::isStdinTerminal())
            return fail(BadInput, QStringLiteral("restore erases the board and asks first: run it on a "
                                                 "terminal, or confirm with --yes"));
        const QString answer = Terminal::ask(QLatin1String(RestoreQuestion)).trimmed().toLower();
        if (answer != QLatin1String("y") && answer != QLatin1String("yes"))
            return fail(BadInput, QStringLiteral("restore cancelled; nothing was sent"));
    }

    // A step for each factory picture and its slot, then one for the
    // settings and the restart; how many pictures there are is known once the
    // panel is.
    int pictures = 0;
    const DoneText done = [&pictures](int steps, bool) {
        if (steps == 0)
            return QStringLiteral("nothing was restored; the slots and settings are unchanged");
        if (steps > pictures)
            return QStringLiteral("the restore was complete; the board restarts");
        const QString storedSlots
                = steps == 1 ? QStringLiteral("slot 1") : QStringLiteral("slots 1-%1").arg(steps);
        return QStringLiteral("restored %1 of %2 with the factory pictures; the other slots, the "
                              "slide count, the default slide delay and the default LED current "
                              "are unchanged, and the board did not restart")
                .arg(storedSlots)
                .arg(pictures);
    };
    const int result = openUploadKit(done);
    if (result != Done)
        return result;
    const QString folder = FactoryImages::folderFor(m_panel.width, m_panel.height, m_panel.isRGB);
    if (folder.isEmpty())
        return refuse(QStringLiteral("%1 has no factory pictures to restore").arg(m_modelName));
    const QByteArrayList writes = RestoreSequence::writes(folder, m_panel, m_panel.memorySlots());
    pictures = FactoryImages::pictureNames(folder).size();
    QList<QByteArrayList> steps;
    for (int picture = 0; picture < pictures; ++picture)
        steps << writes.mid(picture * RestoreSequence::WritesPerPicture,
                            RestoreSequence::WritesPerPicture);
    steps << writes.mid(pictures * RestoreSequence::WritesPerPicture);
    // The board resets after the last byte and drops the connection: once
    // every byte has left, that is the restore done, not a lost kit.
    return upload(QStringLiteral("Restoring"), steps);
}

int Commands::watch(const QString &file, const QImage &first, const QByteArray &followUp)
{
    FrameUploader uploader(&m_kit, m_panel, m_encoding);
    uploader.setFollowUp(followUp);
    PictureWatcher watcher(file);
    // Read off the event loop: the file may turn into a named pipe, or hold
    // a picture that takes seconds to decode, and an interruption must still
    // be handled at once.
    PictureLoader loader;
    StopSignals stopSignals;
    QEventLoop loop;
    bool stopped = false;
    bool failed = false;
    QObject::connect(&watcher, &PictureWatcher::changed, &loop, [&] {
        if (!stopped)
            loader.load(file);
    });
    QObject::connect(&loader, &PictureLoader::loaded, &loop, [&](const QImage &image) {
        if (!stopped)
            uploader.offer(image);
    });
    QObject::connect(&loader, &PictureLoader::failed, &loop, [&](const QString &error) {
        if (!stopped)
            Output::error(error + QStringLiteral("; waiting for the next change"));
    });
    QObject::connect(&uploader, &FrameUploader::idle, &loop, [&] {
        if (stopped)
            loop.quit();
    });
    QObject::connect(&uploader, &FrameUploader::failed, &loop, [&] {
        failed = true;
        loop.quit();
    });
    QObject::connect(&stopSignals, &StopSignals::stopRequested, &loop, [&] {
        stopped = true;
        uploader.dropWaiting();
        if (uploader.isIdle())
            loop.quit();
    });
    QTimer::singleShot(0, &loop, [&] { uploader.offer(first); });
    loop.exec();
    if (failed)
        return lostKit();
    return finish();
}
