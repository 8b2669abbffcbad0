/*
 * Paints the two-position switch: a plate with a one-pixel bevel, a dark slot down its middle and
 * a bevelled knob whose place follows value(), sunk while pressed. The flip on a click or Space
 * comes from QAbstractButton's checkable handling, set up in the constructor.
 */
#include "switch_control.h"

#include "bevel.h"

#include <QPainter>

#include <algorithm>

namespace controls {

SwitchControl::SwitchControl(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true); // unchecked: property 1 starts false
    setFocusPolicy(Qt::StrongFocus);
}

QSize SwitchControl::sizeHint() const {
    return {35, 42};
}

void SwitchControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect plate = drawBevel(painter, rect(), 1, false, palette());
    // The slot runs down the middle; the lever's knob sits at its top or bottom end.
    const int slotWidth = std::max(3, plate.width() / 5);
    const QRect slot(plate.center().x() - slotWidth / 2, plate.top() + plate.height() / 6,
                     slotWidth, plate.height() * 2 / 3);
    painter.fillRect(slot, palette().color(QPalette::Shadow));

    // The minimums keep the knob at least 6 by 4 pixels however small the switch is drawn.
    const int knobHeight = std::max(4, plate.height() / 3);
    const int knobWidth = std::max(6, plate.width() * 3 / 5);
    // Up puts the knob two pixels below the plate's top. Down puts it one pixel above the plate's
    // bottom; QRect::bottom() is the last pixel row, so the knob's last row ends two rows inside
    // the plate.
    const int knobTop = value() ? plate.top() + 2 : plate.bottom() - knobHeight - 1;
    const QRect knob(plate.center().x() - knobWidth / 2, knobTop, knobWidth, knobHeight);
    const int bevel = knobHeight >= 8 ? 2 : 1;
    drawBevel(painter, knob, bevel, isDown(), palette());

    if (hasFocus())
        drawFocusMark(painter, plate, palette());
}

} // namespace controls
