#include "registry.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>

namespace forms {
namespace {

QHash<QString, QPointer<Form>>& loadedForms() {
    static QHash<QString, QPointer<Form>> forms;
    return forms;
}

} // namespace

Form* find(const QString& name) {
    return loadedForms().value(name);
}

void registerForm(Form* form) {
    loadedForms().insert(form->objectName(), form);
}

void unregisterForm(Form* form) {
    auto& forms = loadedForms();
    auto it = forms.find(form->objectName());
    if (it != forms.end() && (it->isNull() || it->data() == form))
        forms.erase(it);
}

void destroyAll() {
    const auto forms = loadedForms().values();
    loadedForms().clear();
    for (const QPointer<Form>& form : forms)
        delete form.data();
}

void endProgram() {
    // Called from a menu of a window about to go: hide now, destroy once the loop has let go.
    for (const QPointer<Form>& form : loadedForms())
        if (form)
            form->hide();
    QCoreApplication::exit(0);
}

} // namespace forms
