#ifndef SAMPLELEVEL_H
#define SAMPLELEVEL_H

// Sample values of 0 to 255, as the encoders hold them.
namespace SampleLevel {

constexpr int clamp255(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

} // namespace SampleLevel

#endif // SAMPLELEVEL_H
