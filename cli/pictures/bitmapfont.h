#ifndef BITMAPFONT_H
#define BITMAPFONT_H

#include <QImage>
#include <QString>

// A small font built into the program, drawn pixel by pixel: text on pictures
// without a window system or font files. Cells of 5 x 9 pixels (the last two
// rows for descenders) with a pixel of space between; letters, digits and a
// few signs, and a question mark for anything else. Scaled by whole pixels,
// so it stays crisp.
namespace BitmapFont {

constexpr int CellWidth = 5;
constexpr int CellHeight = 9;

inline int textHeight(int scale)
{
    return CellHeight * scale;
}

// Draws the text with its top left at (x, y); what falls outside is left out.
void draw(QImage *image, int x, int y, const QString &text, QRgb color, int scale);

} // namespace BitmapFont

#endif // BITMAPFONT_H
