#include "qtsampling.h"

#include "canvas.h"

#include <QImage>
#include <QTransform>

namespace QtSampling {

void sample(const QImage &image, Turn turn, Canvas &canvas, EncodeOptions::Fit fit)
{
    const bool quarter = Turns::isQuarter(turn);
    QTransform transform;
    if (quarter)
        transform.rotate(90);
    if (turn == Turn::Half || turn == Turn::ThreeQuarters)
        transform.rotate(180);
    // Qt's quarter turn of 16-bit pixels steps from line to line by whole
    // pixels, so it misreads lines of an odd number of bytes (a picture over
    // an outside buffer): such a picture is turned from a copy on Qt's own
    // lines, which holds the same pixels.
    const QImage source = quarter && image.depth() == 16 && image.bytesPerLine() % 2 != 0 ? image.copy() : image;
    const int W = canvas.width(), H = canvas.height();
    const bool cover = fit == EncodeOptions::Fit::Cover;
    Qt::AspectRatioMode aspect = cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio;
    if (fit == EncodeOptions::Fit::Stretch)
        aspect = Qt::IgnoreAspectRatio;
    const QImage scaled = source.transformed(transform, Qt::FastTransformation)
                                  .scaled(W, H, aspect, Qt::FastTransformation);
    const QImage placed = scaled.copy(cover ? (scaled.width() - W) / 2 : 0,
                                      cover ? (scaled.height() - H) / 2 : 0, W, H)
                                  .convertToFormat(QImage::Format_RGB888);
    if (placed.isNull()) {
        canvas.fill(0, 0, canvas.width(), canvas.height(), 0);
        return;
    }
    const bool grey = canvas.planes() == 1;
    for (int y = 0; y < canvas.height(); ++y) {
        const uchar *in = placed.constScanLine(y);
        if (grey) {
            uchar *out = canvas.line(0, y);
            for (int x = 0; x < canvas.width(); ++x, in += 3)
                out[x] = uchar(Canvas::greyLevel(in[0], in[1], in[2]));
        } else {
            uchar *red = canvas.line(0, y), *green = canvas.line(1, y), *blue = canvas.line(2, y);
            for (int x = 0; x < canvas.width(); ++x, in += 3) {
                red[x] = in[0];
                green[x] = in[1];
                blue[x] = in[2];
            }
        }
    }
}

} // namespace QtSampling
