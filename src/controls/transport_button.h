#pragma once

#include <QAbstractButton>

namespace controls {

// One button of the multimedia control's strip: a grey 3D button with its glyph drawn (not a
// text character), so it reads the same at any size and in any font.
// GUI thread only.
class TransportButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Glyph { Previous, Play, Stop, Next };

    TransportButton(Glyph glyph, QWidget* parent = nullptr);

    Glyph glyph() const { return m_glyph; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Glyph m_glyph;
};

} // namespace controls
