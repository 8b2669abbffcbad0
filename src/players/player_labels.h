#pragma once

#include <QLabel>

namespace players {

// The suite's copyright line, as the players show it.
inline constexpr const char* kCopyrightLine =
    "Copyright (C) OrvoMedia. All rights reserved.";

// A label (or an image box) with its stored name and caption.
inline QLabel* label(const char* name, const char* caption) {
    auto* made = new QLabel(QString::fromLatin1(caption));
    made->setObjectName(QString::fromLatin1(name));
    made->setTextFormat(Qt::PlainText);
    made->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return made;
}

} // namespace players
