#pragma once

#include <QAbstractButton>

namespace controls {

// The two-position switch: a lever in a slot, drawn at any size. A click, or Space while it has
// the focus, flips the lever and emits clicked(). Property 1, `value`: true is the lever up;
// it starts false, as stored, with the lever down. Writing it moves the lever and emits no
// click.
// GUI thread only.
class SwitchControl : public QAbstractButton {
    Q_OBJECT
public:
    enum class Member : int { Value = 1 };

    explicit SwitchControl(QWidget* parent = nullptr);

    void setValue(bool up) { setChecked(up); }
    bool value() const { return isChecked(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace controls
