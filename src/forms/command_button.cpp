/*
 * Clears auto-default and default so the window never routes Enter to this button. Instead
 * keyPressEvent clicks it on Enter, and every other key goes to QPushButton.
 */
#include "command_button.h"

#include "enter_key.h"

namespace forms {

CommandButton::CommandButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent) {
    setAutoDefault(false);
    setDefault(false);
}

void CommandButton::keyPressEvent(QKeyEvent* event) {
    if (isEnterKey(event)) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

} // namespace forms
