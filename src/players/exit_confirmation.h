#pragma once

#include <QString>

class QAction;

namespace controls {
class SwitchControl;
}

namespace forms {
class Form;
}

namespace players {

// The question each player asks before it closes.
inline const QString kExitQuestion = QStringLiteral("Are you sure you want to exit?");
inline const QString kCdExitQuestion = QStringLiteral("Are you sure you want to Exit?");
inline const QString kAviExitQuestion = QStringLiteral("Are you sure you want to quit?");

// Asks `question` (Yes/No, titled "Exit"); Yes unloads the window, any other answer puts the
// exit switch back (its value to true) and leaves everything else as it was.
void confirmExit(forms::Form* window, controls::SwitchControl* exitSwitch, const QString& question);

// The exit switch's click and File > Exit both run the confirmation.
void bindExitConfirmation(forms::Form* window, controls::SwitchControl* exitSwitch,
                          QAction* fileExit, const QString& question);

} // namespace players
