/*
 * Lays labelled tiles out in a grid and paints them into one RGB32 image. compose() takes the cell
 * size from the first tile, tries each column count for the best sheet shape, then draws the
 * title, the labels and the enlarged tiles. drawZoomed() writes straight into the sheet's scan
 * lines without clipping, so the cell arithmetic in compose() is what keeps those writes inside
 * the image.
 */
#include "comparisonsheet.h"

#include "bitmapfont.h"

#include <cmath>

namespace ComparisonSheet {

namespace {

constexpr int Margin = 16;     // around everything, and between tiles
constexpr int TextScale = 2;   // pixels of the font's pixels
constexpr int TextGap = 6;     // between a label and its tile
constexpr double Aspect = 4.0 / 3.0;

// Each pixel as a Zoom x Zoom square.
void drawZoomed(QImage *sheet, const QImage &tile, int left, int top)
{
    // Gives one QRgb per pixel whatever the tile's own format, as the row pointers below require.
    const QImage pixels = tile.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int dy = 0; dy < Zoom; ++dy) {
            auto *out = reinterpret_cast<QRgb *>(sheet->scanLine(top + y * Zoom + dy)) + left;
            for (int x = 0; x < pixels.width(); ++x) {
                for (int dx = 0; dx < Zoom; ++dx)
                    out[x * Zoom + dx] = in[x];
            }
        }
    }
}

} // namespace

QImage compose(const QString &title, const QList<QPair<QString, QImage>> &tiles)
{
    if (tiles.isEmpty())
        return QImage();
    const int tileWidth = tiles.first().second.width() * Zoom;
    const int tileHeight = tiles.first().second.height() * Zoom;
    const int labelHeight = BitmapFont::textHeight(TextScale) + TextGap;
    const int cellWidth = tileWidth + Margin;
    const int cellHeight = labelHeight + tileHeight + Margin;
    const int titleHeight = title.isEmpty() ? 0 : BitmapFont::textHeight(TextScale) + Margin;

    // As many columns as bring the sheet closest to 4:3.
    const int count = tiles.size();
    int columns = 1;
    double best = -1;
    for (int c = 1; c <= count; ++c) {
        // Rounded up: 5 tiles in 2 columns take (5 + 1) / 2 = 3 rows.
        const int rows = (count + c - 1) / c;
        const double width = Margin + c * cellWidth;
        const double height = Margin + titleHeight + rows * cellHeight;
        // The logarithm makes too wide and too tall count alike: twice the aspect and half of it
        // are both about 0.69 away.
        const double distance = std::abs(std::log(width / height / Aspect));
        // A negative best means nothing tried yet; on a tie the smaller column count stays.
        if (best < 0 || distance < best) {
            best = distance;
            columns = c;
        }
    }
    const int rows = (count + columns - 1) / columns;

    QImage sheet(Margin + columns * cellWidth, Margin + titleHeight + rows * cellHeight, QImage::Format_RGB32);
    sheet.fill(Background);
    if (!title.isEmpty())
        BitmapFont::draw(&sheet, Margin, Margin, title, Ink, TextScale);
    for (int i = 0; i < count; ++i) {
        const int left = Margin + (i % columns) * cellWidth;
        const int top = Margin + titleHeight + (i / columns) * cellHeight;
        BitmapFont::draw(&sheet, left, top, tiles.at(i).first, Ink, TextScale);
        drawZoomed(&sheet, tiles.at(i).second, left, top + labelHeight);
    }
    return sheet;
}

} // namespace ComparisonSheet
