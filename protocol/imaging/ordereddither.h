#ifndef ORDEREDDITHER_H
#define ORDEREDDITHER_H

class Canvas;

// The methods that look at each sample alone. Afterwards every sample is 255
// (lit) or 0.
namespace OrderedDither {

// Lights a sample v at (x, y) when v >= 4 x M + 2, M being the entry (0 to
// 63) of the 8 x 8 Bayer matrix at (x mod 8, y mod 8).
void ordered(Canvas &canvas);
// Lights a sample when it is 128 or more.
void threshold(Canvas &canvas);

} // namespace OrderedDither

#endif // ORDEREDDITHER_H
