#ifndef PANELSTREAM_H
#define PANELSTREAM_H

#include "modelinfo.h"

#include <QByteArray>
#include <QImage>

// Reads an upload stream back into pixels: what the panel shows after it.
namespace PanelStream {

// The panel's pixels in the order of the stream (line 0 first), as a
// width x height Format_RGB888 picture whose channels are all 0 or 255.
// Missing bytes count as dark pixels.
QImage decode(const QByteArray &stream, const ModelInfo &panel);

// What a person looking at the kit sees of the panel's pixels: a panel that
// takes its images turned by 180 degrees is mounted that way, so its pixels
// are turned back; every other panel shows them as they stand.
QImage asSeen(const QImage &pixels, const ModelInfo &panel);

} // namespace PanelStream

#endif // PANELSTREAM_H
