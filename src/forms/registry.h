#pragma once

#include "form.h"

#include <QString>

namespace forms {

// Windows are single instances addressed by name: created on first show, forgotten on unload.
// GUI thread only.

// The loaded window of that name, or nullptr.
Form* find(const QString& name);

void registerForm(Form* form);   // by its objectName(); called by Form's constructor
void unregisterForm(Form* form); // called by unload and destruction

// The loaded instance of T, created from its definition (and its load handler run) if none.
template <class T> T* load() {
    if (auto* existing = qobject_cast<T*>(find(QString::fromLatin1(T::kName))))
        return existing;
    auto* form = new T;
    form->runLoad();
    return form;
}

// Ends the program at once: every loaded window goes without any of its handlers running, and
// every event loop is left; main() then destroys what is still loaded (destroyAll()).
void endProgram();

// Destroys every window still loaded; for the end of main() and of tests.
void destroyAll();

} // namespace forms
