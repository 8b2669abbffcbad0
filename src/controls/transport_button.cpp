/*
 * Draws each transport button: a face with a two-pixel bevel and a filled glyph in the button-text
 * colour, taken from the disabled group when the button is disabled. shapeOf gives the glyph in
 * unit coordinates, and the painter's transform scales it to three fifths of the face's shorter
 * side.
 */
#include "transport_button.h"

#include "bevel.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>

namespace controls {

namespace {

// Glyphs on a unit square centred on (0, 0): a bar and a triangle for previous and next, a
// triangle for play, a square for stop.
struct Shape {
    QRectF bar;
    QPolygonF polygon;
};

// Each glyph is a bar, empty for Play and Stop, plus a polygon. Previous puts its bar to the left
// of a left-pointing triangle, and Next mirrors it. The final return gives an empty shape for a
// value outside the enumeration.
Shape shapeOf(TransportButton::Glyph glyph) {
    using G = TransportButton::Glyph;
    switch (glyph) {
    case G::Previous:
        return {{-0.45, -0.4, 0.15, 0.8}, QPolygonF({{0.4, -0.4}, {0.4, 0.4}, {-0.3, 0.0}})};
    case G::Play:
        return {{}, QPolygonF({{-0.3, -0.45}, {-0.3, 0.45}, {0.4, 0.0}})};
    case G::Stop:
        return {{}, QPolygonF(QRectF(-0.35, -0.35, 0.7, 0.7))};
    case G::Next:
        return {{0.3, -0.4, 0.15, 0.8}, QPolygonF({{-0.4, -0.4}, {-0.4, 0.4}, {0.3, 0.0}})};
    }
    return {};
}

} // namespace

TransportButton::TransportButton(Glyph glyph, QWidget* parent)
    : QAbstractButton(parent), m_glyph(glyph) {
    setFocusPolicy(Qt::StrongFocus);
}

void TransportButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect face = drawBevel(painter, rect(), 2, isDown(), palette());
    const auto group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QColor ink = palette().color(group, QPalette::ButtonText);

    // Integer arithmetic, at least 4 pixels: a 30 by 20 face gives 20 * 3 / 5 = 12, so one unit of
    // the shape spans 12 pixels.
    const qreal side = std::max(4, std::min(face.width(), face.height()) * 3 / 5);
    // While held, the glyph shifts one pixel right and down, following the sunken face.
    const QPointF centre = QRectF(face).center() + (isDown() ? QPointF(1, 1) : QPointF());
    painter.translate(centre);
    painter.scale(side, side);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    const Shape shape = shapeOf(m_glyph);
    if (!shape.bar.isEmpty())
        painter.drawRect(shape.bar);
    painter.drawPolygon(shape.polygon);
    // The reset makes the focus mark draw in widget pixels, not in scaled glyph units.
    painter.resetTransform();

    if (hasFocus())
        drawFocusMark(painter, face, palette());
}

} // namespace controls
