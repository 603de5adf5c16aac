// pelta-genimages: draws the factory image library and the window icon and
// writes them, with their resource collection files, into a resources folder.
//
//   pelta-genimages <resources folder>
//
// The output depends on nothing but this program and the fonts, so running it
// again gives the same bytes.

#include "drawing.h"
#include "icon.h"
#include "icowriter.h"
#include "pictures.h"
#include "pngwriter.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTextStream>

#include <vector>

namespace {

using DrawRoutine = void (*)(QPainter &, const Scene &);

// One row of the table. The encoding belongs to the row and not to the draw routine, so one
// drawing can be stored differently per folder: drawGps is Palette1 in bw_240x400 and Palette4 in
// rgb_240x400.
struct Picture
{
    // Used both for the file on disk and for its entry in the collection, so the two cannot drift
    // apart.
    const char *fileName;
    DrawRoutine draw;
    PngKind kind;
};

// The geometry and colour mode here apply to each picture in the folder; renderPicture copies them
// into the scene.
struct Folder
{
    const char *name;
    int width;
    int height;
    // Read twice per picture: through the scene by the draw routine, and by finishPanelImage
    // afterwards.
    bool colour;
    std::vector<Picture> pictures;
};

// The library: one folder per panel geometry, pictures in restore order.
const std::vector<Folder> &library()
{
    // Built on the first call and kept until the program ends, so references into it stay valid.
    // The writing loop and imageCollection both walk this table, so a row added here reaches the
    // disk and the collection alike.
    static const std::vector<Folder> folders = {
        {"bw_144x168", 144, 168, false, {
            {"0_zezarize.png", drawLogo, PngKind::Rgb8},
            {"1_zezarize-inv.png", drawLogoInverse, PngKind::Rgb8},
            {"2_testcard.png", drawTestCard, PngKind::Rgb8},
            {"3_smartwatch.png", drawSmartwatch, PngKind::Rgba8},
            {"4_pdu.png", drawPdu, PngKind::Rgba8},
            {"5_radiation.png", drawRadiation, PngKind::Rgba8},
        }},
        {"bw_240x303", 240, 303, false, {
            {"0_zezarize-inv.png", drawLogoInverse, PngKind::Rgb8},
            {"1_test_card.png", drawTestCard, PngKind::Rgb8},
            {"2_monalisa.png", drawPortrait, PngKind::Grey8},
        }},
        {"bw_240x320", 240, 320, false, {
            {"0_zezarize-inv.png", drawLogoInverse, PngKind::Rgb8},
            {"1_test_card.png", drawTestCard, PngKind::Rgb8},
            {"2_monalisa.png", drawPortrait, PngKind::Grey8},
            {"3_graph.png", drawGraph, PngKind::Rgb8},
            {"4_industrial.png", drawIndustrial, PngKind::Rgb8},
            {"5_map.png", drawMap, PngKind::Rgb8},
        }},
        {"bw_240x400", 240, 400, false, {
            {"0_zezarize-inv.png", drawLogoInverse, PngKind::Rgb8},
            {"1_test_card.png", drawTestCard, PngKind::Rgb8},
            {"2_monalisa.png", drawPortrait, PngKind::Grey8},
            {"3_gps.png", drawGps, PngKind::Palette1},
            {"4_medical01.png", drawMedical, PngKind::Palette1},
            {"5_remote.png", drawRemote, PngKind::Palette1},
            {"6_chart.png", drawChart, PngKind::Rgb8},
            {"7_industrial.png", drawIndustrial, PngKind::Rgb8},
            {"8_map.png", drawMap, PngKind::Rgb8},
        }},
        {"bw_336x536", 336, 536, false, {
            {"0_zezarize.png", drawLogo, PngKind::Rgb8},
            {"1_testcard.png", drawTestCard, PngKind::Rgb8},
            {"2_monalisa.png", drawPortrait, PngKind::Grey1},
            {"3_graph.png", drawGraph, PngKind::Rgb8},
            {"4_industrial.png", drawIndustrial, PngKind::Rgb8},
            {"5_map.png", drawMap, PngKind::Rgb8},
        }},
        {"rgb_176x176", 176, 176, true, {
            {"0_logo.png", drawLogo, PngKind::Rgb8},
            {"1_logo-inv.png", drawLogoInverse, PngKind::Rgb8},
            {"2_logo_color.png", drawLogoColour, PngKind::Rgb8},
            {"3_testcard.png", drawTestCard, PngKind::Rgb8},
            {"4_testcard_color.png", drawColourTestCard, PngKind::Rgb8},
            {"5_smartwatch.png", drawSmartwatch, PngKind::Rgba8},
            {"6_pdu.png", drawPdu, PngKind::Rgba8},
            {"7_radiation.png", drawRadiation, PngKind::Rgba8},
        }},
        {"rgb_240x400", 240, 400, true, {
            {"0_logo.png", drawLogo, PngKind::Rgb8},
            {"1_logo-color.png", drawLogoColour, PngKind::Rgb8},
            {"2_test_card.png", drawTestCard, PngKind::Rgb8},
            {"3_test-card-color.png", drawColourTestCard, PngKind::Rgb8},
            {"4_gps.png", drawGps, PngKind::Palette4},
            {"5_medical01.png", drawMedical, PngKind::Palette4},
            {"6_remote.png", drawRemote, PngKind::Palette4},
            {"7_chart.png", drawChart, PngKind::Rgba8},
            {"8_industrial.png", drawIndustrial, PngKind::Rgba8},
            {"9_map.png", drawMap, PngKind::Rgba8},
        }},
    };
    return folders;
}

const char *const IconFile = "pelta-devkit-control.png";
constexpr int IconSize = 256;
// The Windows icon, embedded in the controller's program for Explorer, the
// Start menu and the taskbar: the sizes Windows looks up, each drawn at its own
// pixels.
const char *const WindowsIconFile = "pelta-devkit-control.ico";
const int WindowsIconSizes[] = {16, 20, 24, 32, 40, 48, 64, 256};

// Collects one encoded PNG per entry of WindowsIconSizes, in that order. encodeIco receives just
// the PNG bytes and no separate list of sizes.
QByteArray windowsIcon()
{
    QVector<QByteArray> pngs;
    for (const int size : WindowsIconSizes)
        pngs.append(encodePng(renderIcon(size), PngKind::Rgba8));
    return encodeIco(pngs);
}

// Turns one table row into finished pixels: a canvas of the panel's size, the drawing, then the
// panel pass over the result. Encoding is left to the caller, which is why picture.kind is not
// used here.
QImage renderPicture(const Folder &folder, const Picture &picture)
{
    Scene scene;
    scene.w = folder.width;
    scene.h = folder.height;
    scene.colour = folder.colour;
    // A new QImage holds undefined pixels, so the fill has to come before the drawing; whatever a
    // routine leaves untouched then shows as white.
    QImage image(scene.w, scene.h, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before finishPanelImage changes the pixels, since an
        // image should not be altered while a painter is active on it.
        QPainter painter(&image);
        prepare(painter);
        picture.draw(painter, scene);
    }
    finishPanelImage(image, scene.colour);
    return image;
}

// Returns false after reporting the path and the reason; the caller just has to stop.
bool writeFile(const QString &path, const QByteArray &content, QTextStream &err)
{
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failure
    // leaves an existing file as it was. A short write counts as a failure too, and returning
    // without commit() discards the temporary file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        err << "cannot write " << path << ": " << file.errorString() << '\n';
        return false;
    }
    return true;
}

// Lists the pictures in table order, with paths relative to the resources folder where the
// collection file itself is stored. They must match the paths main writes. Names go in without XML
// escaping, so the table must not use characters such as & or <.
QByteArray imageCollection()
{
    QByteArray qrc("<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n");
    for (const Folder &folder : library()) {
        for (const Picture &picture : folder.pictures) {
            qrc += "    <file>lcd_images/";
            qrc += folder.name;
            qrc += '/';
            qrc += picture.fileName;
            qrc += "</file>\n";
        }
    }
    qrc += "</qresource>\n</RCC>\n";
    return qrc;
}

// Lists the PNG icon alone; the .ico file is written beside it but is not part of this collection.
QByteArray iconCollection()
{
    QByteArray qrc("<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n");
    qrc += "    <file>";
    qrc += IconFile;
    qrc += "</file>\n</qresource>\n</RCC>\n";
    return qrc;
}

} // namespace

// Exit codes: 0 when everything was written, 1 when a folder or file could not be written, 2 for a
// wrong number of arguments. It stops at the first failure, and files finished before that stay in
// place.
int main(int argc, char *argv[])
{
    // Text needs a platform plugin; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must come after the environment is set, because the platform plugin is chosen while this
    // object is constructed, and before the drawing, because fonts need it.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pelta-genimages"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Draws the factory image library and the window icon into a resources folder."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("folder"),
                                 QStringLiteral("The resources folder to write into."));
    // Ends the program by itself for the help option or an unknown option, so the code below sees
    // just positional arguments.
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList arguments = parser.positionalArguments();
    if (arguments.size() != 1) {
        err << "usage: pelta-genimages <resources folder>\n";
        return 2;
    }
    const QDir root(arguments.first());

    int written = 0;
    for (const Folder &folder : library()) {
        const QString folderPath = QStringLiteral("lcd_images/") + QLatin1String(folder.name);
        // Creates missing parents as well, the root included, and succeeds if the folder already
        // exists. The icons and collections written later rely on the root existing by then.
        if (!root.mkpath(folderPath)) {
            err << "cannot create " << root.filePath(folderPath) << '\n';
            return 1;
        }
        for (const Picture &picture : folder.pictures) {
            const QString path = root.filePath(folderPath + QLatin1Char('/') + QLatin1String(picture.fileName));
            if (!writeFile(path, encodePng(renderPicture(folder, picture), picture.kind), err))
                return 1;
            ++written;
        }
    }
    // The || chain stops at the first failed write, so later files are not attempted. The
    // collection files come last, after the files they name have been written.
    if (!writeFile(root.filePath(QLatin1String(IconFile)), encodePng(renderIcon(IconSize), PngKind::Rgba8), err)
        || !writeFile(root.filePath(QLatin1String(WindowsIconFile)), windowsIcon(), err)
        || !writeFile(root.filePath(QStringLiteral("lcd_images.qrc")), imageCollection(), err)
        || !writeFile(root.filePath(QStringLiteral("icon.qrc")), iconCollection(), err))
        return 1;

    // The number covers library pictures alone; the icons and collections are not counted.
    out << "wrote " << written << " pictures, the icons and two resource collections to "
        << root.path() << '\n';
    return 0;
}
