/*
 * Wires a player's help item and About item to the help module's windows.
 */
#include "help_items.h"

#include "forms/form.h"
#include "help/about_message.h"

#include <QAction>

namespace players {

void bindHelpItems(forms::Form* window, const char* helpItem, help::Topic topic,
                   const QString& aboutTitle) {
    // Both entries must already exist under those object names, since menuEntry is called at bind
    // time.
    QObject::connect(window->menuEntry(helpItem), &QAction::triggered, window,
                     [topic] { help::showHelp(topic); });
    QObject::connect(window->menuEntry("mnuAbout"), &QAction::triggered, window,
                     [window, aboutTitle] { help::showAbout(window, aboutTitle); });
}

} // namespace players
