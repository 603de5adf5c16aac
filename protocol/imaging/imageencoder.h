#ifndef IMAGEENCODER_H
#define IMAGEENCODER_H

#include "encodeoptions.h"
#include "modelinfo.h"
#include "storedpicture.h"

#include <QByteArray>

// Turns any picture into a panel's native pixel stream: turned to the panel's
// orientation, fitted with its aspect ratio kept, placed top left on black,
// reduced to 1 or 3 bits per pixel by Atkinson error diffusion and packed line
// by line. Only width, height, isRGB and isRotated180 of the panel are read.
class ImageEncoder
{
public:
    static QByteArray encode(const QImage &image, const ModelInfo &panel);

    // Most pictures are sampled by the encoder itself, the way Qt 5.15 and 6 scale
    // and turn them. Before its first picture of a pixel format the encoder
    // checks that on small probe pictures of the format against Qt's own
    // calls; if this Qt samples differently, it writes one warning and takes
    // Qt's calls from then on. True while the encoder samples itself (runs
    // the checks of every format not done yet).
    static bool samplesDirectly();

    // For tests: forgets the check, so that the next picture runs it again;
    // with forceMismatch the check finds a difference.
    static void resetSamplingCheck(bool forceMismatch = false);

    // With other choices of dithering, tone, turn and fit; the default
    // options give the stream above.
    static QByteArray encode(const QImage &image, const ModelInfo &panel, const EncodeOptions &options);
    // A picture as stored, with its orientation tag: the same stream as for
    // picture.upright(), with the tag's turn or mirror done in the encoder's
    // own turn, so that a tagged photo's pixels are not moved twice.
    static QByteArray encode(const StoredPicture &picture, const ModelInfo &panel,
                             const EncodeOptions &options = EncodeOptions());

    // The quarter turns clockwise that the window gives the picture on the
    // panel (0 to 3), its own mounting included.
    static int windowTurn(const QImage &image, const ModelInfo &panel);
    // The canvas before dithering, into the caller's planes: the picture
    // turned by the quarter turns and fitted; for Contain, placed at the top
    // left on black exactly as the window computes it. Then as grey levels in
    // one plane for a monochrome panel, or as red, green and blue in three
    // planes for a colour panel. Each plane has the panel's height in lines
    // of its width in samples, `stride` apart.
    static void placeOnCanvas(const QImage &image, const ModelInfo &panel, int quarterTurns,
                              EncodeOptions::Fit fit, uchar *const *planes, qsizetype stride);
};

#endif // IMAGEENCODER_H
