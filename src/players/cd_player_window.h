#pragma once

#include "forms/form.h"

namespace controls {
class MultimediaControl;
class SwitchControl;
} // namespace controls

namespace forms {
class CommandButton;
}

namespace players {

// `frmCD`, the CD player: "&Load" opens the disc in the drive and the multimedia control's own
// strip plays it. The window reports nothing and handles none of the control's events.
class CdPlayerWindow : public forms::Form {
    Q_OBJECT
public:
    static constexpr const char* kName = "frmCD";
    CdPlayerWindow();

private:
    void buildControls();
    void buildMenu();
    void loadDisc();

    forms::CommandButton* load_;
    controls::MultimediaControl* media_;
    controls::SwitchControl* exitSwitch_;
};

} // namespace players
