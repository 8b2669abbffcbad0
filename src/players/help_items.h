#pragma once

#include "help/help_windows.h"

#include <QString>

namespace forms {
class Form;
}

namespace players {

// Binds a player's Help menu: `helpItem` shows the help window of `topic` modally, and
// "mnuAbout" shows the About message under `aboutTitle`. GUI thread; call once the menu exists.
void bindHelpItems(forms::Form* window, const char* helpItem, help::Topic topic,
                   const QString& aboutTitle);

} // namespace players
