#pragma once

#include <QPixmap>
#include <QWidget>

namespace forms {

// The client area of a Form: its background colour and stored picture sit beneath every child.
class ClientArea : public QWidget {
    Q_OBJECT
public:
    explicit ClientArea(QWidget* parent = nullptr);

    void setPicture(const QPixmap& picture);
    const QPixmap& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
};

} // namespace forms
