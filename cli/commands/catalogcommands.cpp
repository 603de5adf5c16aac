// The commands that report: attached kits, the panel catalogue, the kit's own answers and its panel model.

#include "commands.h"

#include "argumentcheck.h"
#include "boardanswers.h"
#include "commandline.h"
#include "factoryimages.h"
#include "tavikcommands.h"
#include "tavikprotocol.h"
#include "terminal.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSerialPortInfo>
#include <QtGlobal>

namespace {

// Width comes first: a panel 400 wide and 240 high gives "400 x 240".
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
    // A default QJsonValue is JSON null, so all four keys are present even without a panel, and a
    // script can tell an unknown model by the null instead of by a missing key.
    object->insert(QStringLiteral("width"), panel ? QJsonValue(panel->width) : QJsonValue());
    object->insert(QStringLiteral("height"), panel ? QJsonValue(panel->height) : QJsonValue());
    object->insert(QStringLiteral("color"), panel ? QJsonValue(panel->isRGB) : QJsonValue());
    object->insert(QStringLiteral("slots"),
                   panel ? QJsonValue(panel->memorySlots()) : QJsonValue());
}

// The text counterpart of addCatalogue(). Width and height share one field here, and a null panel
// still gives all three fields, so the output keeps its shape for a model the catalogue lacks.
Output::Fields catalogueFields(const ModelInfo *panel)
{
    const QString unknown = QStringLiteral("unknown");
    return {{QStringLiteral("Size"), panel ? sizeText(panel->width, panel->height) : unknown},
            {QStringLiteral("Colour"), panel ? yesNo(panel->isRGB) : unknown},
            {QStringLiteral("Memory slots"),
             panel ? QString::number(panel->memorySlots()) : unknown}};
}

} // namespace

// Opens no port: everything shown comes from the system's list of serial ports. Finding no kit is
// not a failure either, so the exit code is Done in every case.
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
        // Handed on even when the array is empty, so that a reader of JSON gets a valid document
        // with no kit attached. The text form below prints no record then.
        m_output.json(QJsonDocument(array));
        return Done;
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
    return Done;
}

// Needs no kit. One pass over the catalogue builds the JSON array and the text records side by
// side, and only the form asked for is printed at the end.
int Commands::models()
{
    QJsonArray array;
    QList<Output::Fields> records;
    for (auto it = modelCatalog.cbegin(); it != modelCatalog.cend(); ++it) {
        const ModelInfo &panel = it.value();
        // The folder is chosen by size and colour, not by model name, so two models that agree in
        // width, height and colour show the same number of factory pictures.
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

// Puts all its questions in one go, closes the port and only then prints, so a kit that fails on
// the way leaves no half-filled report on standard output.
int Commands::info()
{
    int result = openKit();
    if (result != Done)
        return result;
    // The answers to wait for. The same strings fetch them from m_kit further down, so a key
    // renamed here has to be renamed there too.
    const QByteArrayList keys = {"version", "display_model", "current", "delay", "slides"};
    if (!m_kit.ask({TavikCommands::getVersion(), TavikCommands::getModel(), TavikCommands::getDefaultCurrent(),
                    TavikCommands::getDefaultDelay(), TavikCommands::getSlideCount()},
                   keys, m_commandLine.timeoutMs()))
        return noAnswer();
    // Closes the port before the answers are used; they are still read from m_kit afterwards.
    result = finish();
    if (result != Done)
        return result;

    const QString version = BoardAnswers::text(m_kit.answer("version"));
    const QString model = BoardAnswers::text(m_kit.answer("display_model"));
    // The current arrives as tenths of a milliampere: 125 tenths become 12.5 mA.
    const double current = Output::roundTo(BoardAnswers::currentTenths(BoardAnswers::text(m_kit.answer("current"))) / 10.0, 1);
    const double delay = Output::roundTo(BoardAnswers::delaySeconds(BoardAnswers::text(m_kit.answer("delay"))), 2);
    const int slides = BoardAnswers::integer(BoardAnswers::text(m_kit.answer("slides")));
    // Unlike askPanel(), an unknown model is no error here: the report is still useful without the
    // catalogue's facts, and the null pointer makes the two catalogue helpers fill the gaps.
    // Otherwise the pointer refers to the entry inside modelCatalog itself.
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
    // Fixed decimals keep trailing zeros, so a current of 20 reads "20.0 mA" and a delay of 0.5
    // reads "0.50 s". The JSON object above carries plain numbers without a unit.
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

// Without an argument this only asks for the model; with one it sets the model first and then
// asks, so both uses report what the board says and not what was requested.
int Commands::model()
{
    QString wanted;
    QString error;
    const bool setting = !m_commandLine.arguments().isEmpty();
    // A bad name ends the command before any port is opened. On success wanted holds the
    // catalogue's spelling, which the exact comparison at the end depends on.
    if (setting && !ArgumentCheck::model(m_commandLine.arguments().first(), &wanted, &error))
        return fail(BadInput, error);

    int result = openKit();
    if (result != Done)
        return result;
    QByteArrayList commands;
    if (setting)
        commands << TavikCommands::setModel(wanted);
    // Has to follow the setting command: asked first, the board would name the model it had
    // before.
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
    // The reported model has been printed by now, so a refused setting still shows what the board
    // holds while the exit code tells a script that it failed.
    if (setting && reported != wanted)
        return fail(BadInput, QStringLiteral("the board kept the panel model %1 instead of %2").arg(reported, wanted));
    return Done;
}
