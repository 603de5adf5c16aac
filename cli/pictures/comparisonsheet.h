#ifndef COMPARISONSHEET_H
#define COMPARISONSHEET_H

#include <QImage>
#include <QList>
#include <QPair>
#include <QString>

// One picture with several tiles side by side in rows, each labelled above,
// and a title: the panel's pixels, at twice their size with every pixel a
// crisp square, as the same picture comes out with each dithering method.
// The rows hold as many tiles as make the sheet closest to 4:3. Drawn pixel
// by pixel, so that no window system or font is needed.
namespace ComparisonSheet {

constexpr int Zoom = 2;
// The sheet's own colours; no panel shows them.
constexpr QRgb Background = 0xff303030;
constexpr QRgb Ink = 0xffececec;

// Tiles as (label, panel pixels), all of one size.
QImage compose(const QString &title, const QList<QPair<QString, QImage>> &tiles);

} // namespace ComparisonSheet

#endif // COMPARISONSHEET_H
