#ifndef PANELSTREAM_H
#define PANELSTREAM_H

#include "modelinfo.h"

#include <QByteArray>
#include <QImage>

class Canvas;

// The panel's upload stream: packed from settled samples, and read back into
// pixels (what the panel shows after it).
namespace PanelStream {

// Packs the canvas line by line, each sample lit when it is 128 or more: one
// bit per pixel (bit k of a byte is pixel 8j + k, 1 lit) for one plane; for
// three planes, every 8 pixels are a 24-bit value, least significant byte
// first, with red, green and blue of pixel 8j + k at bits 3k, 3k + 1 and
// 3k + 2. Writes the canvas's lines of (width + 7) / 8 bytes per plane.
void pack(const Canvas &canvas, char *out);

// The panel's pixels in the order of the stream (line 0 first), as a
// width x height Format_RGB888 picture whose channels are all 0 or 255.
// Missing bytes count as dark pixels.
QImage decode(const QByteArray &stream, const ModelInfo &panel);

// What a person looking at the kit sees of the panel's pixels: a panel that
// takes its images turned by 180 degrees is mounted that way, so its pixels
// are turned back; every other panel shows them as they stand.
QImage asSeen(const QImage &pixels, const ModelInfo &panel);

// How a person holds the kit: upright or on its side.
enum class View { Portrait, Landscape };

// The panel's own orientation: landscape when it is wider than high, as the
// encoder takes it when it decides to turn a picture.
View ownView(const ModelInfo &panel);

// A picture as seen on the kit (asSeen()) as a person holding the kit in the
// view sees it. In a view other than the panel's own the kit is held turned a
// quarter anticlockwise and the picture turns with it: a picture that the
// encoder turned onto the panel reads upright.
QImage inView(const QImage &seen, const ModelInfo &panel, View view);

} // namespace PanelStream

#endif // PANELSTREAM_H
