#pragma once

#include <QAbstractButton>
#include <QTest>

// The two ways a user works a button-like control: a mouse click, or Space while it has the
// focus. Shared by the tests of the controls that take both.
enum class Input { Mouse, Space };

inline void operate(QAbstractButton* button, Input input) {
    if (input == Input::Mouse) {
        QTest::mouseClick(button, Qt::LeftButton);
    } else {
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
    }
}
