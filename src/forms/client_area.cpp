#include "client_area.h"

#include <QPainter>

namespace forms {

ClientArea::ClientArea(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("client"));
    setAutoFillBackground(true);
}

void ClientArea::setPicture(const QPixmap& picture) {
    picture_ = picture;
    update();
}

void ClientArea::paintEvent(QPaintEvent*) {
    if (picture_.isNull())
        return;
    // Natural size at the top-left; a smaller window clips it.
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
}

} // namespace forms
