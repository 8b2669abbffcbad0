#pragma once

#include <QRect>

class QPainter;
class QPalette;

namespace controls {

// Drawing shared by the controls' classic grey 3D buttons. GUI thread; `painter` is active.

// Fills `rect` with the button face and draws a bevel `width` pixels deep around it: light on
// the top and left, dark on the bottom and right when raised, the other way round when sunken.
// Returns the face left inside the bevel.
QRect drawBevel(QPainter& painter, const QRect& rect, int width, bool sunken,
                const QPalette& palette);

// A dotted rectangle just inside `face`, the classic mark of the focused button.
void drawFocusMark(QPainter& painter, const QRect& face, const QPalette& palette);

} // namespace controls
