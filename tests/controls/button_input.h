#pragma once

#include <QAbstractButton>
#include <QTest>

// The ways a user works a button-like control: a mouse click, or a key while it has the focus
// (Space; Enter on the main keyboard or the keypad; Esc, which presses nothing). Shared by the
// tests of the controls that take them.
enum class Input { Mouse, Space, Enter, KeypadEnter, Escape };

inline void operate(QAbstractButton* button, Input input) {
    if (input == Input::Mouse) {
        QTest::mouseClick(button, Qt::LeftButton);
        return;
    }
    button->setFocus();
    switch (input) {
    case Input::Space:
        return QTest::keyClick(button, Qt::Key_Space);
    case Input::Enter:
        return QTest::keyClick(button, Qt::Key_Return);
    case Input::KeypadEnter:
        return QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
    case Input::Escape:
        return QTest::keyClick(button, Qt::Key_Escape);
    case Input::Mouse:
        return;
    }
}
