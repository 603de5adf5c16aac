#ifndef PANELFIELDS_H
#define PANELFIELDS_H

#include "output.h"

class QJsonObject;
struct ModelInfo;

// What the catalogue tells of a panel, as models and info print it; null in
// JSON, or "unknown", for a model not in it.
namespace PanelFields {

void addTo(QJsonObject *object, const ModelInfo *panel);
Output::Fields fields(const ModelInfo *panel);

} // namespace PanelFields

#endif // PANELFIELDS_H
