/*
 * Walks the model catalogue and prints each panel's data with the number of its factory pictures,
 * without a kit. Each pass builds both the JSON object and the text record, and the form asked for
 * is chosen once at the end.
 */
#include "modelscommand.h"

#include "exitcode.h"
#include "factoryimages.h"
#include "modelinfo.h"
#include "panelfields.h"

#include <QJsonArray>
#include <QJsonObject>

int ModelsCommand::run()
{
    QJsonArray array;
    QList<Output::Fields> records;
    for (auto it = modelCatalog.cbegin(); it != modelCatalog.cend(); ++it) {
        const ModelInfo &panel = it.value();
        // The folder follows from size and colour, so models alike in these get the same count.
        const int pictures = FactoryImages::pictureNames(
                                     FactoryImages::folderFor(panel.width, panel.height, panel.isRGB))
                                     .size();
        QJsonObject object {{QStringLiteral("name"), it.key()},
                            {QStringLiteral("factory_pictures"), pictures}};
        PanelFields::addTo(&object, &panel);
        array.append(object);
        records.append(Output::Fields {{QStringLiteral("Name"), it.key()}} + PanelFields::fields(&panel)
                       + Output::Fields {{QStringLiteral("Factory pictures"), QString::number(pictures)}});
    }
    if (m_output.isJson())
        m_output.json(QJsonDocument(array));
    else
        m_output.records(records);
    return ExitCode::Done;
}
