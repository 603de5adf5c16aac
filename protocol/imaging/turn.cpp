#include "turn.h"

namespace Turns {

Turn windowTurn(QSize upright, const ModelInfo &panel)
{
    const bool panelLandscape = panel.width > panel.height;
    const bool imageLandscape = upright.width() > upright.height();
    int quarters = panelLandscape != imageLandscape ? 1 : 0;
    if (panel.isRotated180)
        quarters += 2;
    return static_cast<Turn>(quarters % 4);
}

Turn forRotation(QSize upright, const ModelInfo &panel, EncodeOptions::Rotation rotation)
{
    if (rotation == EncodeOptions::Rotation::Auto)
        return windowTurn(upright, panel);
    // As seen on the kit: a panel mounted upside down takes a half turn more.
    const int seen = int(rotation) - int(EncodeOptions::Rotation::None);
    return fromQuarters(seen + (panel.isRotated180 ? 2 : 0));
}

Turn fromQuarters(int quarterTurns)
{
    return static_cast<Turn>(((quarterTurns % 4) + 4) % 4);
}

} // namespace Turns
