#pragma once

#include "forms/form.h"

namespace app {

// `frmOrvoMedia`, the hub: a picture under a menu bar whose File menu opens the four players,
// each modally, and ends the program.
class MainMenuWindow : public forms::Form {
    Q_OBJECT
public:
    static constexpr const char* kName = "frmOrvoMedia";
    MainMenuWindow();

private:
    void buildMenu();
};

} // namespace app
