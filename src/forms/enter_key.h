#pragma once

#include <QKeyEvent>

namespace forms {

// Enter, on the main keyboard or the keypad, with no other modifier: the key that presses the
// button that has the focus. No button of the suite is a default button, so Qt's own handling
// of Enter (which presses only those) never does.
inline bool isEnterKey(const QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    return enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace forms
