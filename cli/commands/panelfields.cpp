/*
 * Turns a catalogue entry into JSON members or text fields. Both functions accept a null panel and
 * still give each key or label, so the output has the same shape for known and unknown models.
 */
#include "panelfields.h"

#include "modelinfo.h"

#include <QJsonObject>
#include <QJsonValue>

namespace PanelFields {

void addTo(QJsonObject *object, const ModelInfo *panel)
{
    // A default QJsonValue is JSON null, so the key stays in the object with no value known.
    object->insert(QStringLiteral("width"), panel ? QJsonValue(panel->width) : QJsonValue());
    object->insert(QStringLiteral("height"), panel ? QJsonValue(panel->height) : QJsonValue());
    object->insert(QStringLiteral("color"), panel ? QJsonValue(panel->isRGB) : QJsonValue());
    object->insert(QStringLiteral("slots"), panel ? QJsonValue(panel->memorySlots()) : QJsonValue());
}

Output::Fields fields(const ModelInfo *panel)
{
    const QString unknown = QStringLiteral("unknown");
    const QString yes = QStringLiteral("yes");
    const QString no = QStringLiteral("no");
    return {{QStringLiteral("Size"),
             panel ? QStringLiteral("%1 x %2").arg(panel->width).arg(panel->height) : unknown},
            {QStringLiteral("Colour"), panel ? (panel->isRGB ? yes : no) : unknown},
            {QStringLiteral("Memory slots"), panel ? QString::number(panel->memorySlots()) : unknown}};
}

} // namespace PanelFields
