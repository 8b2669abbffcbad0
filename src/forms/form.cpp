#include "form.h"

#include "client_area.h"
#include "registry.h"
#include "stored_assets.h"
#include "twips.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QMenuBar>

namespace forms {

Form::Form(const QString& name, QWidget* parent) : QMainWindow(parent), client_(new ClientArea) {
    setObjectName(name);
    // The stored fonts are Windows ones; these stand in with the same widths where installed.
    static const bool substituted = [] {
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                                   {QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
        QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans")});
        return true;
    }();
    Q_UNUSED(substituted);
    // The facility's default font, which every control without a font of its own takes.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    client_->setFont(font);
    setCentralWidget(client_);
    registerForm(this);
}

Form::Form(const FormDefinition& definition, QWidget* parent)
    : Form(QString::fromLatin1(definition.name), parent) {
    setWindowTitle(definition.caption);
    if (definition.background.isValid())
        setBackgroundColor(definition.background);
    if (definition.icon)
        setWindowIcon(storedIcon(QString::fromLatin1(definition.icon)));
    if (definition.picture)
        setPicture(storedPicture(QString::fromLatin1(definition.picture)));
    const QRect& c = definition.client;
    setClientPlacement(c.x(), c.y(), c.width(), c.height());
}

Form::~Form() {
    unregisterForm(this);
}

QWidget* Form::client() const {
    return client_;
}

void Form::setClientPlacement(int left, int top, int width, int height) {
    clientRect_ = pixelRect(left, top, width, height);
    placed_ = true;
    applyPlacement();
}

void Form::applyPlacement() {
    if (!placed_)
        return;
    // The stored rectangle is the client area's: the menu bar lies above it, the frame
    // (which the window system adds) outside both.
    const int menuHeight =
        menuWidget() && !menuWidget()->isHidden() ? menuWidget()->sizeHint().height() : 0;
    setGeometry(clientRect_.x(), clientRect_.y() - menuHeight, clientRect_.width(),
                clientRect_.height() + menuHeight);
}

void Form::setBackgroundColor(const QColor& color) {
    QPalette palette = client_->palette();
    palette.setColor(QPalette::Window, color);
    client_->setPalette(palette);
}

void Form::setPicture(const QPixmap& picture) {
    client_->setPicture(picture);
}

void Form::placeWidget(QWidget* child, int left, int top, int width, int height) {
    child->setParent(client_);
    child->setGeometry(pixelRect(left, top, width, height));
    // Labels and images are drawn on the window's own surface, beneath every other control;
    // among themselves a later one lies over an earlier one.
    if (!qobject_cast<QLabel*>(child))
        return;
    for (QObject* sibling : client_->children()) {
        auto* control = qobject_cast<QWidget*>(sibling);
        if (control && control != child && !qobject_cast<QLabel*>(control)) {
            child->stackUnder(control); // children() runs from the bottom up
            return;
        }
    }
}

QMenu* Form::addMenu(const MenuEntry& menu, std::initializer_list<MenuEntry> entries) {
    QMenu* added = menuBar()->addMenu(QString::fromLatin1(menu.caption));
    added->setObjectName(QString::fromLatin1(menu.name));
    added->menuAction()->setObjectName(QString::fromLatin1(menu.name));
    // A stored separator is drawn wherever it stands, even first in its menu.
    added->setSeparatorsCollapsible(false);
    for (const MenuEntry& entry : entries) {
        const QString caption = QString::fromLatin1(entry.caption);
        QAction* action =
            caption == QLatin1String("-") ? added->addSeparator() : added->addAction(caption);
        action->setObjectName(QString::fromLatin1(entry.name));
    }
    return added;
}

QAction* Form::menuEntry(const char* name) const {
    return menuBar()->findChild<QAction*>(QString::fromLatin1(name));
}

void Form::focusFirst() {
    for (QWidget* widget : std::as_const(tabOrder_)) {
        if (widget->isVisibleTo(this) && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus)) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void Form::setTabOrder(const QList<QWidget*>& order) {
    tabOrder_ = order;
    QWidget* previous = nullptr;
    for (QWidget* widget : order) {
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

void Form::showEvent(QShowEvent* event) {
    // The menu bar's height is known only now. The stored place is where the window opens;
    // later showings (a restore from minimised) keep wherever the user has put it.
    if (!opened_) {
        opened_ = true;
        applyPlacement();
    }
    QMainWindow::showEvent(event);
}

void Form::showModeless() {
    show();
    focusFirst();
    raise();
    activateWindow();
}

void Form::showModal() {
    if (unloading_)
        return;
    QEventLoop loop;
    connect(this, &Form::unloaded, &loop, &QEventLoop::quit);
    setWindowModality(Qt::ApplicationModal);
    showModeless();
    loop.exec(QEventLoop::DialogExec);
}

void Form::unload() {
    if (unloading_)
        return;
    unloading_ = true;
    unregisterForm(this);
    hide();
    emit unloaded();
    deleteLater();
}

void Form::closeEvent(QCloseEvent* event) {
    // Closing through the frame unloads at once; no window asks anything first.
    event->accept();
    unload();
}

} // namespace forms
