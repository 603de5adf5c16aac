#ifndef TURN_H
#define TURN_H

#include "encodeoptions.h"
#include "modelinfo.h"

#include <QSize>

// Quarter turns clockwise that a picture gets on its way to the panel.
enum class Turn { None, Quarter, Half, ThreeQuarters };

namespace Turns {

// The window's turn: a quarter when the picture and the panel differ in
// orientation, and half a turn more for a panel mounted upside down.
// `upright` is the picture's size as it is seen (a photo's orientation tag
// applied).
Turn windowTurn(QSize upright, const ModelInfo &panel);
// The turn for a choice of rotation; Auto is the window's.
Turn forRotation(QSize upright, const ModelInfo &panel, EncodeOptions::Rotation rotation);
// Any number of quarter turns, negative ones included.
Turn fromQuarters(int quarterTurns);

inline bool isQuarter(Turn turn) { return turn == Turn::Quarter || turn == Turn::ThreeQuarters; }

} // namespace Turns

#endif // TURN_H
