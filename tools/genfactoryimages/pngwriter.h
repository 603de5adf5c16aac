#ifndef PNGWRITER_H
#define PNGWRITER_H

#include <QByteArray>
#include <QImage>

// How a picture is stored in its PNG file. Qt's own writer picks the kind from
// the image format and cannot make some of these (4-bit palettes, for one), so
// the generator writes every file itself.
enum class PngKind {
    Rgb8,      // colour type 2, 8 bits per sample
    Rgba8,     // colour type 6, 8 bits per sample
    Grey8,     // colour type 0, 8 bits
    Grey1,     // colour type 0, 1 bit
    Palette1,  // colour type 3, 1 bit, black and white
    Palette4,  // colour type 3, 4 bits, the eight panel colours
};

// The complete PNG file for an image whose pixels already are panel colours
// (every channel 0 or 255). The grey and two-colour kinds read the green
// channel; the eight-colour palette is indexed by the colour code (red bit 0,
// green bit 1, blue bit 2). Rgba8 keeps the image's alpha. The output depends
// on the pixels only, so the same picture always gives the same bytes.
QByteArray encodePng(const QImage &image, PngKind kind);

#endif // PNGWRITER_H
