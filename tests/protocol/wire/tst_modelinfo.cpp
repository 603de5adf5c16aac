/*
 * Checks the constant tables of panels and colours, the sizes worked out from a panel's width,
 * height and colour, and the guess at a mistyped model name. The expected figures are written out
 * in full, so a changed entry in either table shows up as a failed row. Lookups take a name
 * exactly as it is spelled; only suggestedModelName is lenient about case, surrounding spaces and
 * small slips. The tests only read the tables, so they can run in any order.
 */
#include "modelinfo.h"

#include <QtTest>

class TestModelInfo : public QObject
{
    Q_OBJECT

private slots:
    void catalogue_data();
    void catalogue();
    void onlyTheListedModels();
    void colours_data();
    void colours();
    void lookupsAreExact_data();
    void lookupsAreExact();
    void streamSizeOfAnyWidth_data();
    void streamSizeOfAnyWidth();
    void suggestions_data();
    void suggestions();
};

void TestModelInfo::catalogue_data()
{
    // Bytes per line follow from the width: one bit a pixel in mono, three in colour. A width of
    // 400 gives 400 / 8 = 50 and 3 * 50 = 150.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("isRGB");
    QTest::addColumn<bool>("isRotated180");
    QTest::addColumn<int>("modelCode");
    QTest::addColumn<int>("bytesPerLine");
    QTest::addColumn<int>("memorySlots");

    QTest::newRow("LS012B7DH02") << "LS012B7DH02" << 240 << 240 << false << false << 0 << 30 << 256;
    QTest::newRow("LS010B7DH04") << "LS010B7DH04" << 128 << 128 << false << false << 1 << 16 << 512;
    QTest::newRow("LS013B7DH03") << "LS013B7DH03" << 128 << 128 << false << false << 2 << 16 << 512;
    QTest::newRow("LS013B7DH05") << "LS013B7DH05" << 144 << 168 << false << true << 3 << 18 << 512;
    QTest::newRow("LS013B7DH06") << "LS013B7DH06" << 128 << 128 << true << false << 4 << 48 << 256;
    QTest::newRow("LS027B7DH01") << "LS027B7DH01" << 400 << 240 << false << false << 5 << 50 << 170;
    QTest::newRow("LS032B7DD02") << "LS032B7DD02" << 336 << 536 << false << false << 6 << 42 << 85;
    QTest::newRow("LS044Q7DH01") << "LS044Q7DH01" << 320 << 240 << false << false << 7 << 40 << 170;
    QTest::newRow("LPM013M126A") << "LPM013M126A" << 176 << 176 << true << false << 8 << 66 << 170;
    // The slot counts in this table all fit 512 divided by the number of 4096-byte blocks an image
    // fills, rounded down. Here 150 * 240 = 36000 bytes fill 9 blocks, and 512 / 9 gives 56.
    QTest::newRow("LPM027M128B") << "LPM027M128B" << 400 << 240 << true << false << 9 << 150 << 56;
    QTest::newRow("LS011B7DH03") << "LS011B7DH03" << 160 << 68 << false << false << 10 << 20 << 512;
    QTest::newRow("LS018B7DH02") << "LS018B7DH02" << 240 << 303 << false << false << 12 << 30 << 170;
}

void TestModelInfo::catalogue()
{
    QFETCH(QString, name);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, isRGB);
    QFETCH(bool, isRotated180);
    QFETCH(int, modelCode);
    QFETCH(int, bytesPerLine);
    QFETCH(int, memorySlots);

    // Asked first because value answers a missing name with a default entry, whose zeros would
    // make the later failures hard to read.
    QVERIFY(modelCatalog.contains(name));
    const ModelInfo info = modelCatalog.value(name);
    QCOMPARE(info.width, width);
    QCOMPARE(info.height, height);
    QCOMPARE(info.isRGB, isRGB);
    QCOMPARE(info.isRotated180, isRotated180);
    QCOMPARE(info.modelCode, modelCode);
    // Panels in the catalogue have widths of whole bytes, so their lines need no padding; other
    // widths are tried in streamSizeOfAnyWidth.
    QCOMPARE(info.width % 8, 0);
    QCOMPARE(info.bytesPerLine(), bytesPerLine);
    QCOMPARE(info.bytesPerImage(), bytesPerLine * height);
    QCOMPARE(info.memorySlots(), memorySlots);
}

// The catalogue rows can't notice an extra entry, so the sizes are pinned here. A new model needs
// a row above and new counts both here and in lookupsAreExact.
void TestModelInfo::onlyTheListedModels()
{
    QCOMPARE(modelCatalog.size(), 12);
    QCOMPARE(colorCodes.size(), 8);
    QSet<int> codes;
    for (const ModelInfo &info : modelCatalog)
        codes.insert(info.modelCode);
    // As many different codes as models means that no two models share one. The codes run from 0
    // to 12 with 11 left out.
    QCOMPARE(codes.size(), 12);
    QVERIFY(!codes.contains(11));
}

void TestModelInfo::colours_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");

    // The codes add up like bits, red 1, green 2 and blue 4: yellow is 1 + 2 = 3 and white 1 + 2 +
    // 4 = 7.
    QTest::newRow("Black") << "Black" << 0;
    QTest::newRow("Red") << "Red" << 1;
    QTest::newRow("Green") << "Green" << 2;
    QTest::newRow("Yellow") << "Yellow" << 3;
    QTest::newRow("Blue") << "Blue" << 4;
    QTest::newRow("Magenta") << "Magenta" << 5;
    QTest::newRow("Cyan") << "Cyan" << 6;
    QTest::newRow("White") << "White" << 7;
}

void TestModelInfo::colours()
{
    QFETCH(QString, name);
    QFETCH(int, code);
    QVERIFY(colorCodes.contains(name));
    QCOMPARE(colorCodes.value(name), code);
}

void TestModelInfo::lookupsAreExact_data()
{
    QTest::addColumn<QString>("name");

    // Each name is looked up in both tables, so it must be missing from the models and the colours
    // alike.
    QTest::newRow("model in lower case") << "ls027b7dh01";
    QTest::newRow("model with trailing space") << "LS027B7DH01 ";
    QTest::newRow("colour in lower case") << "yellow";
    QTest::newRow("colour with leading space") << " Cyan";
    QTest::newRow("empty") << "";
}

void TestModelInfo::lookupsAreExact()
{
    QFETCH(QString, name);
    QVERIFY(!modelCatalog.contains(name));
    QVERIFY(!colorCodes.contains(name));
    // A miss must not add anything to the constant tables.
    QCOMPARE(modelCatalog.value(name).modelCode, 0);
    // Black has code 0, so a miss needs a default outside the codes. The model code of 0 above is
    // no sign of a miss either, as LS012B7DH02 has it; only contains tells.
    QCOMPARE(colorCodes.value(name, -1), -1);
    QCOMPARE(modelCatalog.size(), 12);
    QCOMPARE(colorCodes.size(), 8);
}

// The stream holds whole groups of eight pixels per line, whatever the width.
void TestModelInfo::streamSizeOfAnyWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("isRGB");
    QTest::addColumn<int>("bytesPerLine");

    // The width is rounded up to groups of eight: 401 takes 51 groups. In colour 170 takes 22
    // groups of three bytes, 66 in all, the same as 176.
    QTest::newRow("mono 400") << 400 << false << 50;
    QTest::newRow("mono 401") << 401 << false << 51;
    QTest::newRow("mono 7") << 7 << false << 1;
    QTest::newRow("colour 176") << 176 << true << 66;
    QTest::newRow("colour 170") << 170 << true << 66;
}

void TestModelInfo::streamSizeOfAnyWidth()
{
    QFETCH(int, width);
    QFETCH(bool, isRGB);
    QFETCH(int, bytesPerLine);

    ModelInfo panel;
    panel.width = width;
    // A small height of no catalogued panel, enough to show that the image is height times line.
    panel.height = 3;
    panel.isRGB = isRGB;
    QCOMPARE(panel.bytesPerLine(), bytesPerLine);
    QCOMPARE(panel.bytesPerImage(), 3 * bytesPerLine);
}

void TestModelInfo::suggestions_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("suggestion");

    QTest::newRow("lower case") << "ls027b7dh01" << "LS027B7DH01";
    QTest::newRow("mixed case, spaces around") << " lpm027m128b " << "LPM027M128B";
    QTest::newRow("a letter left out") << "LS027B7D01" << "LS027B7DH01";
    QTest::newRow("a letter too many") << "LS0277B7DH01" << "LS027B7DH01";
    QTest::newRow("two letters swapped") << "LS207B7DH01" << "LS027B7DH01";
    // Putting in the 0 gives LS013B7DH05, one change away. LS013B7DH03 and LS013B7DH06 need two,
    // so the nearest one wins.
    QTest::newRow("nearest of several near ones") << "LS013B7DH5" << "LS013B7DH05";
    // LS013B7DH03, LS013B7DH05 and LS013B7DH06 are one letter away each.
    QTest::newRow("as near to several") << "LS013B7DH04" << "";
    // D, H and 0 are all wrong, and three changes are too many for a guess; the swapped pair above
    // still gets one.
    QTest::newRow("three letters off") << "LS027B7XXX1" << "";
    QTest::newRow("nothing like one") << "LS000" << "";
    QTest::newRow("empty") << "" << "";
}

void TestModelInfo::suggestions()
{
    QFETCH(QString, given);
    QFETCH(QString, suggestion);
    QCOMPARE(suggestedModelName(given), suggestion);
}

QTEST_APPLESS_MAIN(TestModelInfo)

#include "tst_modelinfo.moc"
