/*
 * Starts the program by showing the main menu form modelessly.
 */
#include "start_up.h"

#include "forms/registry.h"
#include "main_menu_window.h"

namespace app {

void startUp() {
    forms::load<MainMenuWindow>()->showModeless();
}

} // namespace app
