/*
 * Asks the kit for five values in one go and prints them with what the model catalogue holds for
 * the reported model. The connection is opened, asked and finished in that order, and a failure at
 * any step returns its exit code before a result is printed. The answers are read from the
 * connection afterwards, and both output forms are built from the same rounded numbers.
 */
#include "infocommand.h"

#include "commandline.h"
#include "exitcode.h"
#include "kitaccess.h"
#include "panelfields.h"

#include <QJsonObject>

int InfoCommand::run()
{
    using Kind = BoardAnswers::Answer::Kind;
    KitAccess kit(m_commandLine, m_stopSignals);
    int result = kit.open();
    if (result != ExitCode::Done)
        return result;
    result = kit.ask({Kind::Version, Kind::Model, Kind::Current, Kind::Delay, Kind::SlideCount});
    if (result != ExitCode::Done)
        return result;
    result = kit.finish();
    if (result != ExitCode::Done)
        return result;

    const KitConnection &connection = kit.connection();
    const QString version = connection.answer(Kind::Version).text;
    const QString model = connection.answer(Kind::Model).text;
    // The answer counts tenths of a milliampere: 185 becomes 18.5 mA.
    const double current = Output::roundTo(connection.answer(Kind::Current).currentTenths / 10.0, 1);
    const double delay = Output::roundTo(connection.answer(Kind::Delay).delaySeconds, 2);
    const int slides = connection.answer(Kind::SlideCount).slides;
    // A model that the catalogue lacks leaves the pointer null, which PanelFields accepts, so the
    // kit's own answers are still printed.
    const auto it = modelCatalog.constFind(model);
    const ModelInfo *panel = it != modelCatalog.constEnd() ? &*it : nullptr;

    if (m_output.isJson()) {
        QJsonObject object {{QStringLiteral("port"), kit.portShown()}, {QStringLiteral("version"), version},
                            {QStringLiteral("model"), model},          {QStringLiteral("current_ma"), current},
                            {QStringLiteral("delay_s"), delay},        {QStringLiteral("slides"), slides}};
        PanelFields::addTo(&object, panel);
        m_output.json(QJsonDocument(object));
        return ExitCode::Done;
    }
    m_output.fields(Output::Fields {{QStringLiteral("Port"), kit.portShown()},
                                    {QStringLiteral("Firmware version"), version},
                                    {QStringLiteral("Panel model"), model}}
                    + PanelFields::fields(panel)
                    + Output::Fields {{QStringLiteral("Default LED current"),
                                       QStringLiteral("%1 mA").arg(current, 0, 'f', 1)},
                                      {QStringLiteral("Default slide delay"),
                                       QStringLiteral("%1 s").arg(delay, 0, 'f', 2)},
                                      {QStringLiteral("Slide count"), QString::number(slides)}});
    return ExitCode::Done;
}
