#include "modelinfo.h"

#include <QVector>

#include <algorithm>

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

namespace {

// Letters inserted, deleted or replaced to make one text of the other.
int editDistance(const QString &a, const QString &b)
{
    QVector<int> row(b.size() + 1);
    for (int j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (int i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= b.size(); ++j) {
            const int above = row[j];
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

} // namespace

QString suggestedModelName(const QString &given)
{
    // Several names differ in one letter only: a slip is suggested only when
    // one name alone is nearest.
    constexpr int MaxEdits = 2;
    const QString wanted = given.trimmed().toUpper();
    QString best;
    int bestDistance = MaxEdits + 1;
    bool tie = false;
    for (auto it = modelCatalog.cbegin(); it != modelCatalog.cend(); ++it) {
        const int distance = editDistance(wanted, it.key().toUpper());
        if (distance < bestDistance) {
            best = it.key();
            bestDistance = distance;
            tie = false;
        } else if (distance == bestDistance) {
            tie = true;
        }
    }
    return tie ? QString() : best;
}
