#include "push3d.h"

#include "bevel.h"
#include "forms/enter_key.h"

#include <QKeySequence>
#include <QPainter>

#include <algorithm>

namespace controls {

Push3D::Push3D(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void Push3D::setCaption(const QString& caption) {
    setText(caption);
    // QAbstractButton makes a mnemonic of "&"; this button has none.
    setShortcut(QKeySequence());
    update();
}

void Push3D::setBevelWidth(int pixels) {
    m_bevelWidth = std::max(0, pixels);
    update();
}

QSize Push3D::sizeHint() const {
    const QSize text = fontMetrics().size(Qt::TextSingleLine, caption());
    const int margin = 2 * (m_bevelWidth + 4);
    return {text.width() + margin, text.height() + margin};
}

void Push3D::keyPressEvent(QKeyEvent* event) {
    if (forms::isEnterKey(event)) {
        click(); // QAbstractButton takes only Space
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void Push3D::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect face = drawBevel(painter, rect(), m_bevelWidth, isDown(), palette());
    // Held down, the caption moves with the face, as on the classic button.
    const QRect textRect = isDown() ? face.translated(1, 1) : face;
    const auto group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    painter.setPen(palette().color(group, QPalette::ButtonText));
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, caption());
    if (hasFocus())
        drawFocusMark(painter, face, palette());
}

} // namespace controls
