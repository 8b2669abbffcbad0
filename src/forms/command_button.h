#pragma once

#include <QPushButton>

namespace forms {

// A command button as the suite's windows have them: never the window's default or cancel
// button, pressed by a click, its access key, or Space or Enter while it has the focus.
// GUI thread only.
class CommandButton : public QPushButton {
    Q_OBJECT
public:
    explicit CommandButton(const QString& caption, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace forms
