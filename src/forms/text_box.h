#pragma once

#include <QLineEdit>

namespace forms {

// A plain editable single-line text box with its stored text. Tabbing into it selects nothing
// and leaves the caret where it was (at first the start), so a line wider than its box shows
// its beginning. GUI thread only.
class TextBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TextBox(const QString& text, QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
};

} // namespace forms
