#include "text_box.h"

#include <QFocusEvent>

namespace forms {

TextBox::TextBox(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
    setCursorPosition(0);
}

void TextBox::focusInEvent(QFocusEvent* event) {
    // Qt selects the whole line on Tab focus, which scrolls a long line to its end.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
        QFocusEvent plain(event->type(), Qt::OtherFocusReason);
        QLineEdit::focusInEvent(&plain);
        return;
    }
    QLineEdit::focusInEvent(event);
}

} // namespace forms
