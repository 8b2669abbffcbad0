#pragma once

#include <QLineEdit>

namespace help {

// A plain editable single-line text box showing a stored line. Tabbing into it selects nothing
// and leaves the caret where it was (at first the start), so a line wider than its box shows
// its beginning. GUI thread only.
class InstructionBox : public QLineEdit {
    Q_OBJECT
public:
    explicit InstructionBox(const QString& text, QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
};

} // namespace help
