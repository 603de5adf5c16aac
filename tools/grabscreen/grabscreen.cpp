// grabscreen: writes the X display's whole screen as a PNG, cut down to the
// part that windows cover (everything that differs from the bare background).
//   grabscreen OUTPUT.png

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

namespace {

// The smallest rectangle holding every pixel that differs from the colour of
// the bottom-right corner, which windows placed from the top left leave bare.
QRect coveredArea(const QImage &image)
{
    const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        int left = -1;
        int right = -1;
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & 0xffffff) != (background & 0xffffff)) {
                if (left < 0)
                    left = x;
                right = x;
            }
        }
        if (left >= 0)
            area |= QRect(left, y, right - left + 1, 1);
    }
    return area.isEmpty() ? image.rect() : area;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fputs("usage: grabscreen OUTPUT.png\n", stderr);
        return 2;
    }
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::fputs("grabscreen: no screen\n", stderr);
        return 1;
    }
    const QImage image = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    if (image.isNull() || !image.copy(coveredArea(image)).save(arguments.at(1), "PNG")) {
        std::fprintf(stderr, "grabscreen: cannot write %s\n", qPrintable(arguments.at(1)));
        return 1;
    }
    return 0;
}
