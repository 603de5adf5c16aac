// pelta-genicons: draws the controller's icon for the desktop's icon theme, a
// PNG for each size given and a scalable SVG, in the hicolor theme's folders:
//
//   pelta-genicons <folder> <icon name> <size>...
//
//   <folder>/hicolor/<size>x<size>/apps/<icon name>.png
//   <folder>/hicolor/scalable/apps/<icon name>.svg
//
// The package's build runs it. Each size is drawn at its own pixels from the
// same shapes as the window's icon, so the 256 pixel one is that icon.

#include "icon.h"
#include "pngwriter.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <QTextStream>

namespace {

// The largest size drawn, and the SVG's view box (in the window icon's pixels).
constexpr int MaxSize = 1024;
constexpr int SvgSize = 256;

bool writeFile(const QDir &root, const QString &folder, const QString &name,
               const QByteArray &content, QTextStream &err)
{
    if (!root.mkpath(folder)) {
        err << "cannot create " << root.filePath(folder) << '\n';
        return false;
    }
    const QString path = root.filePath(folder + QLatin1Char('/') + name);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        err << "cannot write " << path << ": " << file.errorString() << '\n';
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pelta-genicons"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Draws the controller's icon into the hicolor theme's folders: a PNG of each size and an SVG."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("The folder to write into."));
    parser.addPositionalArgument(QStringLiteral("name"), QStringLiteral("The icon's name."));
    parser.addPositionalArgument(QStringLiteral("sizes"), QStringLiteral("The sizes in pixels."),
                                 QStringLiteral("<size>..."));
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList arguments = parser.positionalArguments();
    if (arguments.size() < 3) {
        err << "usage: pelta-genicons <folder> <icon name> <size>...\n";
        return 2;
    }
    const QDir root(arguments.at(0));
    const QString fileName = arguments.at(1);

    for (const QString &argument : arguments.mid(2)) {
        bool ok = false;
        const int size = argument.toInt(&ok);
        if (!ok || size < 1 || size > MaxSize) {
            err << "not a size from 1 to " << MaxSize << ": " << argument << '\n';
            return 2;
        }
        const QString folder = QStringLiteral("hicolor/%1x%1/apps").arg(size);
        if (!writeFile(root, folder, fileName + QStringLiteral(".png"),
                       encodePng(renderIcon(size), PngKind::Rgba8), err))
            return 1;
    }
    if (!writeFile(root, QStringLiteral("hicolor/scalable/apps"), fileName + QStringLiteral(".svg"),
                   iconSvg(SvgSize), err))
        return 1;

    out << "drew " << arguments.size() - 2 << " sizes and the SVG of " << fileName << " into "
        << root.path() << '\n';
    return 0;
}
