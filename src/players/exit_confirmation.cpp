/*
 * Asks a player's exit question and either unloads the window or resets its exit switch; the
 * binding routes both the switch's click and File > Exit into the same question.
 */
#include "exit_confirmation.h"

#include "controls/switch_control.h"
#include "forms/form.h"
#include "forms/message_box.h"

#include <QAction>

namespace players {

void confirmExit(forms::Form* window, controls::SwitchControl* exitSwitch,
                 const QString& question) {
    const int answer = forms::messageBox(window, question, forms::IconQuestion | forms::YesNo,
                                         QStringLiteral("Exit"));
    // Only the Yes answer unloads; No, or any other value the box returns, sets the switch back to
    // true.
    if (answer == forms::AnswerYes)
        window->unload();
    else
        exitSwitch->setValue(true);
}

void bindExitConfirmation(forms::Form* window, controls::SwitchControl* exitSwitch,
                          QAction* fileExit, const QString& question) {
    // Captures by value, so the lambda keeps its own copy of the question and the two pointers;
    // with window as context, both connections end when the window is destroyed.
    const auto confirm = [=] { confirmExit(window, exitSwitch, question); };
    QObject::connect(exitSwitch, &controls::SwitchControl::clicked, window, confirm);
    QObject::connect(fileExit, &QAction::triggered, window, confirm);
}

} // namespace players
