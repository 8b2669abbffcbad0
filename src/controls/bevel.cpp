/*
 * Paints the classic grey 3D button used by the controls. drawBevel fills the face, frames it in
 * the shadow colour and layers the bevel rings, then returns the face left inside. A caller draws
 * its content on that face and, for a focused button, calls drawFocusMark on it.
 */
#include "bevel.h"

#include <QPainter>
#include <QPalette>

namespace controls {

QRect drawBevel(QPainter& painter, const QRect& rect, int width, bool sunken,
                const QPalette& palette) {
    painter.fillRect(rect, palette.color(QPalette::Button));
    // A black frame keeps the button's outline visible on any background.
    painter.setPen(palette.color(QPalette::Shadow));
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    const QColor light = palette.color(sunken ? QPalette::Dark : QPalette::Light);
    const QColor dark = palette.color(sunken ? QPalette::Light : QPalette::Dark);
    QRect ring = rect.adjusted(1, 1, -1, -1);
    // Each pass draws one ring and shrinks the rectangle by a pixel on every side, stopping early
    // once the ring is too thin. For example, a 10×10 rect with width 8 gets four rings and an
    // empty face.
    for (int i = 0; i < width && ring.width() > 1 && ring.height() > 1; ++i) {
        painter.setPen(light);
        painter.drawLine(ring.topLeft(), ring.topRight());
        painter.drawLine(ring.topLeft(), ring.bottomLeft());
        painter.setPen(dark);
        painter.drawLine(ring.bottomLeft(), ring.bottomRight());
        painter.drawLine(ring.topRight(), ring.bottomRight());
        ring.adjust(1, 1, -1, -1);
    }
    return ring;
}

void drawFocusMark(QPainter& painter, const QRect& face, const QPalette& palette) {
    painter.save();
    painter.setPen(QPen(palette.color(QPalette::ButtonText), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(face.adjusted(1, 1, -2, -2));
    painter.restore();
}

} // namespace controls
