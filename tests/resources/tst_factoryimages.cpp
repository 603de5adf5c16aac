/*
 * Checks the pictures built into the program's resources against fixed tables: which folders and
 * files exist, in what order, how large they are, which colours they hold and how their PNG data
 * is stored. One table lists the files with their storage kind, the other gives the folder sizes
 * and kinds, and the folder name joins the two. Colours are judged on images decoded by Qt,
 * storage on header bytes read directly, since decoding may hide the stored format. Further tests
 * check the icon and the lookup from panel geometry to folder.
 */
#include "modelinfo.h"
#include "tavikprotocol.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QtEndian>
#include <QtTest>

namespace {

// How a file is stored: PNG bit depth and colour type, and for palette files
// the number of palette entries.
struct Storage
{
    // Bits per sample, or bits per palette index in a palette file.
    int bitDepth;
    int colourType;
    // Zero for kinds without a palette, where the count is not compared.
    int paletteEntries;
};

const Storage Rgb{8, 2, 0};
const Storage Rgba{8, 6, 0};
const Storage Grey8{8, 0, 0};
const Storage Grey1{1, 0, 0};
const Storage TwoColours{1, 3, 2};
// Eight colours would fit in three bits, but PNG has no such depth, so the indices take four.
const Storage EightColours{4, 3, 8};

struct LibraryFile
{
    const char *folder;
    const char *name;
    Storage storage;
};

// The library as it must be: folders in name order, files in restore order.
const LibraryFile Library[] = {
    {"bw_144x168", "0_zezarize.png", Rgb},
    {"bw_144x168", "1_zezarize-inv.png", Rgb},
    {"bw_144x168", "2_testcard.png", Rgb},
    {"bw_144x168", "3_smartwatch.png", Rgba},
    {"bw_144x168", "4_pdu.png", Rgba},
    {"bw_144x168", "5_radiation.png", Rgba},
    {"bw_240x303", "0_zezarize-inv.png", Rgb},
    {"bw_240x303", "1_test_card.png", Rgb},
    {"bw_240x303", "2_monalisa.png", Grey8},
    {"bw_240x320", "0_zezarize-inv.png", Rgb},
    {"bw_240x320", "1_test_card.png", Rgb},
    {"bw_240x320", "2_monalisa.png", Grey8},
    {"bw_240x320", "3_graph.png", Rgb},
    {"bw_240x320", "4_industrial.png", Rgb},
    {"bw_240x320", "5_map.png", Rgb},
    {"bw_240x400", "0_zezarize-inv.png", Rgb},
    {"bw_240x400", "1_test_card.png", Rgb},
    {"bw_240x400", "2_monalisa.png", Grey8},
    {"bw_240x400", "3_gps.png", TwoColours},
    {"bw_240x400", "4_medical01.png", TwoColours},
    {"bw_240x400", "5_remote.png", TwoColours},
    {"bw_240x400", "6_chart.png", Rgb},
    {"bw_240x400", "7_industrial.png", Rgb},
    {"bw_240x400", "8_map.png", Rgb},
    {"bw_336x536", "0_zezarize.png", Rgb},
    {"bw_336x536", "1_testcard.png", Rgb},
    {"bw_336x536", "2_monalisa.png", Grey1},
    {"bw_336x536", "3_graph.png", Rgb},
    {"bw_336x536", "4_industrial.png", Rgb},
    {"bw_336x536", "5_map.png", Rgb},
    {"rgb_176x176", "0_logo.png", Rgb},
    {"rgb_176x176", "1_logo-inv.png", Rgb},
    {"rgb_176x176", "2_logo_color.png", Rgb},
    {"rgb_176x176", "3_testcard.png", Rgb},
    {"rgb_176x176", "4_testcard_color.png", Rgb},
    {"rgb_176x176", "5_smartwatch.png", Rgba},
    {"rgb_176x176", "6_pdu.png", Rgba},
    {"rgb_176x176", "7_radiation.png", Rgba},
    {"rgb_240x400", "0_logo.png", Rgb},
    {"rgb_240x400", "1_logo-color.png", Rgb},
    {"rgb_240x400", "2_test_card.png", Rgb},
    {"rgb_240x400", "3_test-card-color.png", Rgb},
    {"rgb_240x400", "4_gps.png", EightColours},
    {"rgb_240x400", "5_medical01.png", EightColours},
    {"rgb_240x400", "6_remote.png", EightColours},
    {"rgb_240x400", "7_chart.png", Rgba},
    {"rgb_240x400", "8_industrial.png", Rgba},
    {"rgb_240x400", "9_map.png", Rgba},
};

// What the pictures of a folder must look like. The numbers are written out here rather than
// parsed from the folder name, so name and size are stated separately.
struct FolderGeometry
{
    const char *folder;
    int width;
    int height;
    // False also demands grey pixels; true lets the three channels differ from one another.
    bool isRGB;
};

// Keep this in name order: the root listing is compared with it entry by entry, so a folder added
// in the wrong place fails the test even if it exists.
const FolderGeometry Folders[] = {
    {"bw_144x168", 144, 168, false},  {"bw_240x303", 240, 303, false}, {"bw_240x320", 240, 320, false},
    {"bw_240x400", 240, 400, false},  {"bw_336x536", 336, 536, false}, {"rgb_176x176", 176, 176, true},
    {"rgb_240x400", 240, 400, true},
};

// Searches the table linearly and returns a reference into it, so the result stays valid for the
// whole run. An unknown folder ends the program through qFatal, which does not return; there is no
// value to hand back for it.
const FolderGeometry &geometryOf(const QString &folder)
{
    for (const FolderGeometry &geometry : Folders)
        if (folder == QLatin1String(geometry.folder))
            return geometry;
    qFatal("unknown folder");
}

QString filePath(const QString &folder, const QString &name)
{
    return QStringLiteral(":/lcd_images/") + folder + QLatin1Char('/') + name;
}

// The tolerance is inclusive: 253 counts as 255, 252 does not.
bool near(int sample, int target)
{
    return qAbs(sample - target) <= 2;
}

// A panel channel is either off or on, so a sample has to lie close to one of the two ends; 128,
// for example, fails both comparisons.
bool isFull(int sample)
{
    return near(sample, 0) || near(sample, 255);
}

// The PNG header fields of a file, and the length of its PLTE chunk (-1 without one).
struct PngHeader
{
    // Stays false when the file can't be opened or does not begin like a PNG; the other fields
    // then keep their defaults.
    bool valid = false;
    quint32 width = 0;
    quint32 height = 0;
    int bitDepth = -1;
    int colourType = -1;
    int paletteBytes = -1;
};

// Reads the stored bytes instead of asking QImage, whose format after loading need not match the
// depth and colour type in the file.
PngHeader readHeader(const QString &path)
{
    PngHeader header;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return header;
    const QByteArray data = file.readAll();
    // The 33 bytes are the signature (8) and a complete IHDR chunk: length 4, type 4, data 13,
    // checksum 4. This check must come before the fixed offsets below are read.
    if (!data.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)) || data.size() < 33 || data.mid(12, 4) != "IHDR")
        return header;
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
    header.valid = true;
    // The IHDR data begins at 8 + 4 + 4 = 16 with two big-endian 32-bit numbers, followed by one
    // byte each for depth and colour type.
    header.width = qFromBigEndian<quint32>(bytes + 16);
    header.height = qFromBigEndian<quint32>(bytes + 20);
    header.bitDepth = bytes[24];
    header.colourType = bytes[25];
    // Walk the chunks for the palette.
    int offset = 8;
    // A chunk begins with eight bytes of length and type, so both must lie inside the data before
    // they are read.
    while (offset + 8 <= data.size()) {
        const quint32 length = qFromBigEndian<quint32>(bytes + offset);
        const QByteArray type = data.mid(offset + 4, 4);
        if (type == "PLTE")
            header.paletteBytes = int(length);
        if (type == "IEND")
            break;
        // The length field counts the data alone; length, type and checksum add 12. From offset 8,
        // an IHDR of 13 bytes leads to 8 + 12 + 13 = 33.
        offset += 12 + int(length);
    }
    return header;
}

// The first pixel that breaks the content rule, described, or empty.
QString firstStrayPixel(const QImage &loaded, bool isRGB)
{
    // With 32 bits a pixel and alpha not multiplied in, a scan line can be read as an array of
    // QRgb whatever format the file was loaded in.
    const QImage image = loaded.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            const bool opaque = qAlpha(p) == 255;
            const bool channelsFull = isFull(qRed(p)) && isFull(qGreen(p)) && isFull(qBlue(p));
            // Comparing green with both neighbours is enough, since full channels are either near
            // 0 or near 255. Pure red (255, 0, 0) fails here but is fine in a colour folder.
            const bool grey = near(qRed(p), qGreen(p)) && near(qGreen(p), qBlue(p));
            // Transparency is refused even in files stored with an alpha channel: those must be
            // opaque throughout.
            if (!opaque || !channelsFull || (!isRGB && !grey))
                return QStringLiteral("pixel (%1, %2) is #%3").arg(x).arg(y).arg(p, 8, 16, QLatin1Char('0'));
        }
    }
    return QString();
}

} // namespace

class FactoryImagesTest : public QObject
{
    Q_OBJECT

private slots:
    void libraryRootHoldsExactlyTheFolders();
    void folderListsItsFilesInRestoreOrder_data();
    void folderListsItsFilesInRestoreOrder();
    void imageHasFolderSizeAndPanelColours_data();
    void imageHasFolderSizeAndPanelColours();
    void imageIsStoredInItsKind_data();
    void imageIsStoredInItsKind();
    void iconIsBlackAndWhiteOnTransparent();
    void folderForPanelGeometry_data();
    void folderForPanelGeometry();
    void catalogueModelFindsItsFolder_data();
    void catalogueModelFindsItsFolder();
};

// Builds the expected names from the geometry table and compares complete lists, so a missing,
// extra or misplaced entry fails.
void FactoryImagesTest::libraryRootHoldsExactlyTheFolders()
{
    QStringList expected;
    for (const FolderGeometry &geometry : Folders)
        expected << QLatin1String(geometry.folder);
    const QDir root(QStringLiteral(":/lcd_images"));
    QVERIFY(root.exists());
    // The first listing would reveal a stray file beside the folders; the second shows that the
    // entries found are really directories.
    QCOMPARE(root.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), expected);
    QCOMPARE(root.entryList(QDir::Dirs | QDir::NoDotAndDotDot), expected);
    // The icon lies at the resource root, outside the library.
    QVERIFY(QFile::exists(QStringLiteral(":/pelta-devkit-control.png")));
    QVERIFY(!root.exists(QStringLiteral("pelta-devkit-control.png")));
}

// Makes one row per folder by filtering the library table. The filter keeps the table's order,
// which is therefore the order the listing must have.
void FactoryImagesTest::folderListsItsFilesInRestoreOrder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("names");
    for (const FolderGeometry &geometry : Folders) {
        QStringList names;
        for (const LibraryFile &file : Library)
            if (qstrcmp(file.folder, geometry.folder) == 0)
                names << QLatin1String(file.name);
        QTest::newRow(geometry.folder) << QString::fromLatin1(geometry.folder) << names;
    }
}

// Relies on QDir's default sorting by name. That gives numeric order while the numbers have one
// digit; a file "10_x.png" would sort before "1_x.png" and break the numbering check at the end.
void FactoryImagesTest::folderListsItsFilesInRestoreOrder()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, names);
    const QDir dir(QStringLiteral(":/lcd_images/") + folder);
    QVERIFY(dir.exists());
    // A plain listing, as the restore does it: no "." or "..", no subfolders.
    QCOMPARE(dir.entryList(), names);
    // Equal results with and without the filter show that the folder holds plain files and nothing
    // else.
    QCOMPARE(dir.entryList(QDir::Files), names);
    // The leading numbers run from 0 without gaps.
    for (int n = 0; n < names.size(); ++n)
        QVERIFY2(names.at(n).startsWith(QString::number(n) + QLatin1Char('_')), qPrintable(names.at(n)));
}

// Rows are named folder/file because a file name alone is not unique: "2_monalisa.png" occurs in
// several folders.
void FactoryImagesTest::imageHasFolderSizeAndPanelColours_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    for (const LibraryFile &file : Library)
        QTest::addRow("%s/%s", file.folder, file.name)
            << QString::fromLatin1(file.folder) << QString::fromLatin1(file.name);
}

void FactoryImagesTest::imageHasFolderSizeAndPanelColours()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    const FolderGeometry &geometry = geometryOf(folder);

    // Loaded by content, the way the restore loads it.
    const QImage image(filePath(folder, name));
    // A missing or undecodable file gives a null image. It has no pixels, so firstStrayPixel()
    // would find nothing wrong with it.
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize(geometry.width, geometry.height));
    const QString stray = firstStrayPixel(image, geometry.isRGB);
    QVERIFY2(stray.isEmpty(), qPrintable(stray));
}

// Spreads the storage kind over plain int columns, so that a failure names the field that differs.
void FactoryImagesTest::imageIsStoredInItsKind_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("bitDepth");
    QTest::addColumn<int>("colourType");
    QTest::addColumn<int>("paletteEntries");
    for (const LibraryFile &file : Library)
        QTest::addRow("%s/%s", file.folder, file.name)
            << QString::fromLatin1(file.folder) << QString::fromLatin1(file.name) << file.storage.bitDepth
            << file.storage.colourType << file.storage.paletteEntries;
}

void FactoryImagesTest::imageIsStoredInItsKind()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(int, bitDepth);
    QFETCH(int, colourType);
    QFETCH(int, paletteEntries);
    const FolderGeometry &geometry = geometryOf(folder);

    const PngHeader header = readHeader(filePath(folder, name));
    // Comes first because an invalid header has size 0 x 0, which would otherwise be reported as a
    // wrong width.
    QVERIFY2(header.valid, "not a PNG file");
    QCOMPARE(header.width, quint32(geometry.width));
    QCOMPARE(header.height, quint32(geometry.height));
    QCOMPARE(header.bitDepth, bitDepth);
    QCOMPARE(header.colourType, colourType);
    // A palette entry is three bytes, so TwoColours needs 6 and EightColours 24. The other colour
    // types need no palette, and theirs is not looked at.
    if (colourType == 3)
        QCOMPARE(header.paletteBytes, 3 * paletteEntries);
}

// Checks the stored header first, then the decoded pixels, where black, white and full
// transparency are the permitted values.
void FactoryImagesTest::iconIsBlackAndWhiteOnTransparent()
{
    const QString path = QStringLiteral(":/pelta-devkit-control.png");
    const PngHeader header = readHeader(path);
    QVERIFY(header.valid);
    QCOMPARE(header.width, 256u);
    QCOMPARE(header.height, 256u);
    QCOMPARE(header.bitDepth, 8);
    QCOMPARE(header.colourType, 6);

    const QImage loaded(path);
    QVERIFY(!loaded.isNull());
    QVERIFY(loaded.hasAlphaChannel());
    const QImage icon = loaded.convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(icon.size(), QSize(256, 256));
    // Transparent corners show that the drawing does not sit on a filled square.
    for (const QPoint &corner : {QPoint(0, 0), QPoint(255, 0), QPoint(0, 255), QPoint(255, 255)})
        QCOMPARE(qAlpha(icon.pixel(corner)), 0);

    int black = 0;
    int white = 0;
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            const QRgb p = icon.pixel(x, y);
            const QString where = QStringLiteral("pixel (%1, %2) is #%3").arg(x).arg(y).arg(p, 8, 16, QLatin1Char('0'));
            // Half-transparent pixels, such as those of a smoothed edge, are refused.
            QVERIFY2(qAlpha(p) == 0 || qAlpha(p) == 255, qPrintable(where));
            // The colour under a fully transparent pixel can't be seen, so it is neither judged
            // nor counted.
            if (qAlpha(p) == 0)
                continue;
            const bool isBlack = near(qRed(p), 0) && near(qGreen(p), 0) && near(qBlue(p), 0);
            const bool isWhite = near(qRed(p), 255) && near(qGreen(p), 255) && near(qBlue(p), 255);
            QVERIFY2(isBlack || isWhite, qPrintable(where));
            // The conditional yields one of the two counters itself, not a copy, so the increment
            // reaches it.
            ++(isBlack ? black : white);
        }
    }
    // A drawing, not an empty or one-colour square.
    QVERIFY(black > 0);
    QVERIFY(white > 0);
}

// An empty folder stands for a panel without pictures. Size and kind must both match: 144 x 168
// exists in monochrome, so asking for it in colour finds nothing. Width and height may be
// exchanged, so 400 x 240 and 240 x 400 lead to the same folder.
void FactoryImagesTest::folderForPanelGeometry_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("isRGB");
    QTest::addColumn<QString>("folder");
    QTest::newRow("400x240 mono, exchanged") << 400 << 240 << false << QStringLiteral(":/lcd_images/bw_240x400");
    QTest::newRow("400x240 colour, exchanged") << 400 << 240 << true << QStringLiteral(":/lcd_images/rgb_240x400");
    QTest::newRow("240x400 mono, as named") << 240 << 400 << false << QStringLiteral(":/lcd_images/bw_240x400");
    QTest::newRow("144x168 mono") << 144 << 168 << false << QStringLiteral(":/lcd_images/bw_144x168");
    QTest::newRow("144x168 colour: wrong kind") << 144 << 168 << true << QString();
    QTest::newRow("176x176 mono: wrong kind") << 176 << 176 << false << QString();
    QTest::newRow("128x128 mono") << 128 << 128 << false << QString();
    QTest::newRow("128x128 colour") << 128 << 128 << true << QString();
    QTest::newRow("240x240 mono") << 240 << 240 << false << QString();
    QTest::newRow("160x68 mono") << 160 << 68 << false << QString();
}

void FactoryImagesTest::folderForPanelGeometry()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, isRGB);
    QFETCH(QString, folder);
    QCOMPARE(TavikProtocol::imageFolderFor(width, height, isRGB), folder);
}

void FactoryImagesTest::catalogueModelFindsItsFolder_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("folder");
    const auto row = [](const char *model, const char *folder) {
        // Without a folder name the expected result is an empty string, not the bare library path.
        QTest::newRow(model) << QString::fromLatin1(model)
                             << (*folder ? QStringLiteral(":/lcd_images/") + QLatin1String(folder) : QString());
    };
    row("LS013B7DH05", "bw_144x168");
    row("LS018B7DH02", "bw_240x303");
    row("LS044Q7DH01", "bw_240x320");
    row("LS027B7DH01", "bw_240x400");
    row("LS032B7DD02", "bw_336x536");
    row("LPM013M126A", "rgb_176x176");
    row("LPM027M128B", "rgb_240x400");
    row("LS012B7DH02", "");
    row("LS010B7DH04", "");
    row("LS013B7DH03", "");
    row("LS013B7DH06", "");
    row("LS011B7DH03", "");
}

// Joins the model catalogue with the folder lookup, so a wrong size or colour flag in the
// catalogue shows here as a wrong folder.
void FactoryImagesTest::catalogueModelFindsItsFolder()
{
    QFETCH(QString, model);
    QFETCH(QString, folder);
    // For an unknown key value() returns a default ModelInfo, which could pass for a panel without
    // pictures; a mistyped model name must fail instead.
    QVERIFY(modelCatalog.contains(model));
    const ModelInfo info = modelCatalog.value(model);
    QCOMPARE(TavikProtocol::imageFolderFor(info.width, info.height, info.isRGB), folder);
}

QTEST_GUILESS_MAIN(FactoryImagesTest)

#include "tst_factoryimages.moc"
