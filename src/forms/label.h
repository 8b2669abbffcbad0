#pragma once

#include <QLabel>

namespace forms {

// A label (or an image box) with its stored name and caption, aligned to its top left as the
// forms facility draws labels.
inline QLabel* label(const char* name, const char* caption) {
    auto* made = new QLabel(QString::fromLatin1(caption));
    made->setObjectName(QString::fromLatin1(name));
    made->setTextFormat(Qt::PlainText);
    made->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return made;
}

} // namespace forms
