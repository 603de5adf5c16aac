#ifndef MODELINFO_H
#define MODELINFO_H

#include <QMap>
#include <QString>

// Geometry and wiring of one LCD panel model that the board can drive.
struct ModelInfo
{
    qint32 width = 0;
    qint32 height = 0;
    bool isRGB = false;
    bool isRotated180 = false;
    qint32 modelCode = 0;

    // Bytes of one panel line in the upload stream: 1 bit per pixel, or 3 for
    // colour panels, in groups of eight pixels (the last one padded).
    int bytesPerLine() const { return (isRGB ? 3 : 1) * ((width + 7) / 8); }
    // Bytes of one picture's stream, after the upload header.
    int bytesPerImage() const { return height * bytesPerLine(); }

    // How many images fit the board's 2048 blocks of 4 KiB, 4 blocks' worth of
    // bookkeeping per image block.
    int memorySlots() const
    {
        const int blocks = (bytesPerImage() + 4095) / 4096;
        return 2048 / (4 * blocks);
    }
};

// The panel model assumed until the board reports its own.
constexpr char DefaultModelName[] = "LS027B7DH01";

// Every panel model the board knows, by the name it reports.
extern const QMap<QString, ModelInfo> modelCatalog;
// The catalogue's name for a panel model name given with a slip: the same
// name in another letter case, else the one name a letter or two away
// (letter case aside). Empty when none or several are that close.
QString suggestedModelName(const QString &given);

// The eight fill colours: red in bit 0, green in bit 1, blue in bit 2.
extern const QMap<QString, int> colorCodes;

#endif // MODELINFO_H
