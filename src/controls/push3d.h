#pragma once

#include <QAbstractButton>

namespace controls {

// The 3D push button: a grey face with a raised bevel of the stored width, its caption in the
// palette's button-text colour, sunken while held, a dotted focus mark. A click, or Space or
// Enter while it has the focus, presses it; Esc does not. Disabled through
// QWidget::setEnabled it draws its caption grey and raises no click (QAbstractButton's rule).
// The caption is drawn as written: "&" makes no access key.
// GUI thread only.
class Push3D : public QAbstractButton {
    Q_OBJECT
public:
    explicit Push3D(QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    QString caption() const { return text(); }

    void setBevelWidth(int pixels); // px; negative counts as 0
    int bevelWidth() const { return m_bevelWidth; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_bevelWidth = 2; // px
};

} // namespace controls
