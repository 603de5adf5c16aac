#include "modelinfo.h"

// Both tables are filled before main() runs, the model catalogue first.
const QMap<QString, ModelInfo> modelCatalog = {
    // name: width, height, isRGB, isRotated180, modelCode
    {QStringLiteral("LS012B7DH02"), {240, 240, false, false, 0}},
    {QStringLiteral("LS010B7DH04"), {128, 128, false, false, 1}},
    {QStringLiteral("LS013B7DH03"), {128, 128, false, false, 2}},
    {QStringLiteral("LS013B7DH05"), {144, 168, false, true, 3}},
    {QStringLiteral("LS013B7DH06"), {128, 128, true, false, 4}},
    {QStringLiteral("LS027B7DH01"), {400, 240, false, false, 5}},
    {QStringLiteral("LS032B7DD02"), {336, 536, false, false, 6}},
    {QStringLiteral("LS044Q7DH01"), {320, 240, false, false, 7}},
    {QStringLiteral("LPM013M126A"), {176, 176, true, false, 8}},
    {QStringLiteral("LPM027M128B"), {400, 240, true, false, 9}},
    {QStringLiteral("LS011B7DH03"), {160, 68, false, false, 10}},
    {QStringLiteral("LS018B7DH02"), {240, 303, false, false, 12}},
};

const QMap<QString, int> colorCodes = {
    {QStringLiteral("Black"), 0},
    {QStringLiteral("Red"), 1},
    {QStringLiteral("Green"), 2},
    {QStringLiteral("Yellow"), 3},
    {QStringLiteral("Blue"), 4},
    {QStringLiteral("Magenta"), 5},
    {QStringLiteral("Cyan"), 6},
    {QStringLiteral("White"), 7},
};
