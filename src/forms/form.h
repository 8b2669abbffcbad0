#pragma once

#include <QColor>
#include <QMainWindow>
#include <QPixmap>

#include <initializer_list>

class QMenu;

namespace forms {

class ClientArea;

// One entry of a stored menu: "-" makes a separator line.
struct MenuEntry {
    const char* name;
    const char* caption;
};

// A window's stored definition at window level; places and sizes in twips.
struct FormDefinition {
    const char* name;
    QString caption;               // leading blanks included
    QRect client;                  // the client area on the screen, twips
    QColor background = {};        // invalid: the platform's default
    const char* icon = nullptr;    // stored icon's name, or none
    const char* picture = nullptr; // stored picture's name, or none
};

// A named top-level window as the suite stores it: caption, the client area's place and size
// on the screen in twips, background colour, picture and icon, an optional menu bar and
// absolutely placed children. Nothing reacts to resizing.
//
// Lifetime: a Form is single-instance by name; create it through forms::load<T>() (registry.h),
// which runs its load handler. unload() (or closing it through its frame) hides it, ends a
// modal showing and destroys it once control is back in the event loop.
// GUI thread only.
class Form : public QMainWindow {
    Q_OBJECT
public:
    explicit Form(const QString& name, QWidget* parent = nullptr);
    // Applies the definition; the menu bar, if any, is added by the subclass before showing.
    explicit Form(const FormDefinition& definition, QWidget* parent = nullptr);
    ~Form() override;

    // The client area: the part inside the frame and below the menu bar.
    QWidget* client() const;

    // The client area's top-left corner on the screen and its size, in twips.
    void setClientPlacement(int left, int top, int width, int height);
    void setBackgroundColor(const QColor& color);
    // Drawn at its natural size at the client area's top-left: neither stretched nor tiled.
    void setPicture(const QPixmap& picture);

    // Puts `child` on the client area at a stored place and size, in twips.
    template <class W> W* place(W* child, int left, int top, int width, int height) {
        placeWidget(child, left, top, width, height);
        return child;
    }

    // The stored tab order. The window opens with the focus on the first of them that can take
    // it; labels, images and hidden controls take none.
    void setTabOrder(const QList<QWidget*>& order);

    // Adds a menu to the menu bar with its stored entries; each action is named as stored.
    QMenu* addMenu(const MenuEntry& menu, std::initializer_list<MenuEntry> entries);
    // The stored menu entry of that name.
    QAction* menuEntry(const char* name) const;

    // Shows the window without blocking and activates it.
    void showModeless();
    // Shows the window application-modal and returns when it has been unloaded.
    void showModal();
    // Hides and destroys the window; a modal showing of it returns. Safe from its own handlers.
    void unload();
    bool isUnloading() const { return unloading_; }

    // Runs the window's load handling; forms::load<T>() calls it once after construction.
    void runLoad() { load(); }

signals:
    void unloaded();

protected:
    // The window's load handler: after its controls exist, before it is first shown.
    virtual void load() {}
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void placeWidget(QWidget* child, int left, int top, int width, int height);
    void applyPlacement();

    void focusFirst();

    ClientArea* client_;
    QList<QWidget*> tabOrder_;
    QRect clientRect_; // pixels, on the screen
    bool placed_ = false;
    bool opened_ = false; // shown once: the stored place is no longer applied
    bool unloading_ = false;
};

} // namespace forms
